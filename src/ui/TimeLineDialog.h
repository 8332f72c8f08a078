#pragma once
// CTimeLineDialog: the timeline panel right of the panel column. One row per row panel, aligned
// with it, showing the keys of that parameter, effect or layer; click, Ctrl+click and band
// selection, dragging keys in time, Delete, and the Linear/Bezier context menu.
#include "model/LayerList.h"
#include "ui/Ruler.h"
#include "ui/TimelineMouse.h"
#include "ui/TimelineRows.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QScrollBar;

namespace ui {
// What the timeline needs from the settings window.
class ITimelineOwner {
public:
    virtual bool IsBusy() const = 0;
    virtual void CommitChange(int record) = 0;
    // Unless busy: refresh the length field and tell the host, without a history entry.
    virtual void NotifyWithoutHistory() = 0;
    virtual void RefreshAllParameterPanels() = 0;
    virtual void TogglePlay() = 0;
    // Ctrl+Z and Ctrl+Y go to the window's own keyboard table (Undo, Redo).
    virtual void PostKeyToDialog(const QKeyEvent* key) = 0;
    // The horizontal scroll moved: the panels and the ruler follow.
    virtual void TimelineScrolledHorizontally() = 0;
    // The vertical scroll moved (endScroll: the user let go); the panel column follows.
    virtual void TimelineScrolledVertically(bool endScroll) = 0;
    // Whether the row's panel is the selected panel.
    virtual bool IsRowSelected(const STimelineRow& row) const = 0;

protected:
    ~ITimelineOwner() = default;
};

class CTimeLineDialog : public QWidget {
    Q_OBJECT
public:
    // Menu 12012 commands.
    static constexpr int kCommandDelete = 32792;
    static constexpr int kCommandLinear = 32796;
    static constexpr int kCommandBezier = 32797;

    CTimeLineDialog(ITimelineOwner* owner, SLayerList* layers, const CRuler* ruler,
                    QWidget* parent);
    ~CTimeLineDialog() override;

    // hScroll 0..100 (the ruler's p) and the bar's page (the zoom).
    int HorizontalScroll() const;
    void SetHorizontalPage(int page);
    void SetHorizontalScroll(int position);
    // Vertical pixel offset shared with the panel column.
    int VerticalOffset() const { return vOffset_; }
    int Overflow() const { return overflow_; }
    // x of the current-position line and where the drawn frames end (set by the ruler paint).
    void SetMarker(int markerX, int endX);

    // Paints the rows into the off-screen picture and shows it.
    void PaintTimeline();
    const QImage& Picture() const { return picture_; }
    const std::vector<STimelineRow>& Rows() const { return rows_; }
    const CKeyMarkMap& Marks() const { return marks_; }

    void ClearTimelineSelection();
    void DeleteSelectedKeys();
    // One page of rows up (wheel turned away from the user) or down, then end of scroll.
    void WheelPage(bool up);
    // The timeline's keyboard table; true when the key is consumed.
    bool HandleKey(QKeyEvent* key);

    // Fills menu 12012 for the current selection (texts in the interface language).
    void FillKeyMenu(QMenu& menu) const;
    // Runs the chosen command of menu 12012.
    void RunKeyCommand(int command);
    // Shows the menu and answers the chosen action; tests replace it.
    using MenuRunner = std::function<QAction*(QMenu&, const QPoint& globalPos)>;
    void SetMenuRunner(MenuRunner runner) { menuRunner_ = std::move(runner); }

    // The drawing area (without the scroll bars).
    QRect CanvasRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnHorizontalAction(int action);
    void OnVerticalAction(int action);
    void ApplyVertical(int position, bool endScroll);
    void ShowKeyMenu(const QPoint& globalPos);
    void Repaint();

    ITimelineOwner* owner_;
    SLayerList* layers_;
    const CRuler* ruler_;
    QScrollBar* hBar_;
    QScrollBar* vBar_;
    int hPage_ = 100;
    int vPage_ = 100;
    int vOffset_ = 0;
    int overflow_ = 0;
    int markerX_ = 0;
    int endX_ = 0;
    std::vector<STimelineRow> rows_;
    CKeyMarkMap marks_;
    CTimelineMouse mouse_;
    bool pressed_ = false;
    bool rightPressed_ = false;
    QImage picture_;
    MenuRunner menuRunner_;
};
} // namespace ui
