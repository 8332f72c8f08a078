#pragma once
// The row panel of a layer: expand button, on/off, "Layer" and the keyframe buttons.
#include "ui/GuiDialog.h"

#include <vector>

class QCheckBox;
class QLabel;
struct SLayer;

namespace ui {
class CPanelHost;
}
class CEffectDialog;

// Global, as the parameter record links its layers to their panels.
class CLayerDialog : public ui::CGuiDialog {
    Q_OBJECT
public:
    CLayerDialog(ui::CVideoFilterDialog* dialog, SLayer* layer, QWidget* column);
    ~CLayerDialog() override;

    SLayer* Layer() const { return layer_; }
    const std::vector<CEffectDialog*>& EffectPanels() const { return effects_; }
    void AddEffectPanel(CEffectDialog* panel);
    // Puts the effect panels (and their tree nodes) in the layer's effect order, after an
    // effect was inserted or moved.
    void SortEffectPanels();
    std::vector<ui::CGuiDialog*> ChildPanels() const override;
    void ToggleExpanded();

protected:
    void LayoutOwnControls(int keyButtonsLeft) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowExpandState();

    SLayer* layer_;
    QWidget* column_;
    std::vector<CEffectDialog*> effects_;
    QPushButton* expand_;
    QCheckBox* enabled_;
    QLabel* caption_;
};
namespace ui {
using ::CLayerDialog;
} // namespace ui
