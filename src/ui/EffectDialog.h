#pragma once
// The row panel of an effect: expand button, on/off, the effect's name and the keyframe
// buttons; its parameter panels stack below it.
#include "ui/GuiDialog.h"

#include <vector>

class CEffect;
class QCheckBox;
class QLabel;

namespace ui {
class CParameterDialog;
}

// Global, as the parameter record links its effects to their panels.
class CEffectDialog : public ui::CGuiDialog {
    Q_OBJECT
public:
    CEffectDialog(ui::CVideoFilterDialog* dialog, ui::CGuiDialog* layerPanel, CEffect* effect,
                  QWidget* column);
    ~CEffectDialog() override;

    CEffect* Effect() const { return effect_; }
    const std::vector<ui::CParameterDialog*>& ParameterPanels() const { return parameters_; }
    std::vector<ui::CGuiDialog*> ChildPanels() const override;
    void ToggleExpanded();

protected:
    void LayoutOwnControls(int keyButtonsLeft) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateParameterPanels();

    CEffect* effect_;
    QWidget* column_;
    std::vector<ui::CParameterDialog*> parameters_;
    QPushButton* expand_;
    QCheckBox* enabled_;
    QLabel* name_;
};
namespace ui {
using ::CEffectDialog;
} // namespace ui
