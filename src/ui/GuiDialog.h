#pragma once
// CGuiDialog: base of the row panels of the settings window's panel column. A panel is a small
// child window built from its template; it lays out its controls when shown, keeps the frames
// at which it or any panel below it has a key, and handles the keyframe buttons "<", "◆"
// and ">".
#include "ui/DispInfo.h"
#include "ui/PreTranslate.h"

#include <QFrame>

#include <cstdint>
#include <set>
#include <vector>

class QPushButton;
class QContextMenuEvent;

namespace ui {
class CVideoFilterDialog;

class CGuiDialog : public QFrame, public IPreTranslate {
    Q_OBJECT
public:
    ~CGuiDialog() override;

    CVideoFilterDialog* Dialog() const { return dialog_; }
    CGuiDialog* ParentPanel() const { return parentPanel_; }
    CDispInfo& Node() { return node_; }
    const CDispInfo& Node() const { return node_; }
    int PanelType() const { return panelType_; }
    bool IsLaidOut() const { return laidOut_ != 0; }
    std::set<std::int32_t>& KeyFrames() { return keyFrames_; }

    // Child panels in display order (effect panels of a layer, parameter panels of an effect).
    virtual std::vector<CGuiDialog*> ChildPanels() const { return {}; }
    // Whether this panel's parameter, or any parameter below it, has a key at frame.
    virtual bool HasKeyAt(std::int32_t frame) const;
    // The work of "◆": remove (true) or set (false) keys at the current frame. top: refresh
    // every parameter panel afterwards.
    virtual void ApplyKeyButton(bool remove, bool top = true);
    // "<" and ">".
    void GoToPreviousKey();
    void GoToNextKey();
    // "◆": set or remove keys at the current frame, then commit.
    void ToggleKey();

    void SetSelected(bool selected);
    // Places the controls for the current width.
    void LayoutControls();

    PreTranslateResult PreTranslate(QWidget* target, QEvent* event) override;

protected:
    CGuiDialog(CVideoFilterDialog* dialog, CGuiDialog* parentPanel, int templateId,
               QWidget* parentWindow);

    // Removes frame from this panel's key set and every ancestor's.
    void RemoveKeyFrameUpwards(std::int32_t frame);
    // Positions of the subclass's own controls; right is the x where "<" starts.
    virtual void LayoutOwnControls(int keyButtonsLeft) = 0;
    // Keyboard table of layer and effect panels (parameter panels override).
    virtual PreTranslateResult PreTranslateKey(QWidget* target, QKeyEvent* key);
    // Hands a key press to the settings window (Undo, Redo) after this event.
    void PostKeyToDialog(const QKeyEvent* key);

    // Layer and effect rows share their expand button, enabled box, label and context menu.
    void ShowExpandButton(QPushButton* expand);
    // Flips the node's expanded flag, copies it into the record and re-stacks the window.
    void ToggleExpandFlag(QPushButton* expand, std::int32_t& recordExpanded);
    void LayoutExpandableRow(QWidget* expand, QWidget* enabled, QWidget* label, int keyButtonsLeft);
    // The row's context menu; Delete deletes this row, selecting it first.
    void RunRowMenu(QContextMenuEvent* event, bool deletable);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QPushButton* previousKey_ = nullptr;
    QPushButton* setKey_ = nullptr;
    QPushButton* nextKey_ = nullptr;

private:
    CVideoFilterDialog* dialog_;
    CGuiDialog* parentPanel_;
    CDispInfo node_;
    int panelType_ = -1;
    int laidOut_ = 0;
    std::set<std::int32_t> keyFrames_;
};
} // namespace ui
