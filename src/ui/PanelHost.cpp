/*
 * Lays out and fills the settings window's edit area. The constructor finds the strips, zoom bar,
 * position label and five transport buttons in the client by control id, and builds the timeline
 * area; Setup then supplies the clip length, the rate and the layer list. BuildPanels creates row
 * panels for layers and effects whose panel mark is set or whose panel is missing, and
 * DestroyPanels deletes them and marks everything for rebuilding. FitPanels places the fixed
 * widgets from the edit area and the splitter, and StackPanels places the rows in the column. A
 * frame change goes through the timeline area, then every parameter panel refreshes.
 */
#include "ui/PanelHost.h"

#include "model/LayerList.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogTimelineOwner.h"
#include "ui/EffectDialog.h"
#include "ui/LayerDialog.h"
#include "ui/ParameterDialog.h"
#include "ui/TimelineArea.h"
#include "ui/VideoFilterDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace ui {
CPanelHost::CPanelHost(CVideoFilterDialog* dialog, QWidget* client)
    : dialog_(dialog), client_(client), column_(FindControl(client, kIdPanelColumn)),
      header_(FindControl(client, kIdHeaderStrip)), ruler_(FindControl(client, kIdRulerStrip)),
      zoom_(Control<QScrollBar>(client, kIdZoomBar)),
      position_(Control<QLabel>(client, kIdPositionLabel)),
      transport_{Control<QPushButton>(client, kIdPlay), Control<QPushButton>(client, kIdStop),
                 Control<QPushButton>(client, kIdLoop), Control<QPushButton>(client, kIdUndo),
                 Control<QPushButton>(client, kIdRedo)} {
    // The timeline area is given the owner and the working record's layers, so the owner is
    // created first; timeArea_ is declared after timelineOwner_, so it is also destroyed before
    // it.
    timelineOwner_ = std::make_unique<CDialogTimelineOwner>(dialog);
    timeArea_ = std::make_unique<CTimelineArea>(
        timelineOwner_.get(), &dialog->WorkingRecord().layers, client, ruler_, zoom_, position_);
    if (zoom_) {
        // The zoom bar starts at its maximum of 100.
        zoom_->setRange(0, 100);
        zoom_->setValue(100);
    }
}

CPanelHost::~CPanelHost() {
    // dialog_ must still be valid here, because DestroyPanels clears the dialog's selected panel.
    DestroyPanels();
}

void CPanelHost::Setup(std::int32_t totalFrames, const std::int32_t rate[2], std::int32_t dropFrame,
                       SLayerList* layers) {
    totalFrames_ = totalFrames;
    // A zero denominator gives 24 frames per second. Any rate strictly between 23 and 24 counts as
    // 24: 24000/1001 = 23.976 becomes 24.0, while 30000/1001 = 29.97 is kept.
    const double r = rate[1] != 0 ? static_cast<double>(rate[0]) / rate[1] : 24.0;
    frameRate_ = (r > 23.0 && r < 24.0) ? 24.0 : r;
    dropFrame_ = dropFrame;
    layers_ = layers;
    timeArea_->SetClip(totalFrames, frameRate_, dropFrame != 0);
}

QWidget* CPanelHost::Timeline() const {
    return timeArea_->Timeline();
}

int CPanelHost::TimelineScrollOffset() const {
    return timeArea_->Timeline()->VerticalOffset();
}

std::int32_t CPanelHost::CurrentFrame() const {
    return timeArea_->CurrentFrame();
}

bool CPanelHost::SetSplitter(int x) {
    // Both bounds are inclusive: 300 and 400 are stored, while 299 and 401 leave the splitter
    // unchanged.
    if (x < kSplitterMin || x > kSplitterMax)
        return false;
    splitter_ = x;
    return true;
}

void CPanelHost::BuildPanels() {
    // Without a layer list (Setup not yet called) or without the panel column there is nothing to
    // build.
    if (!layers_ || !column_)
        return;
    for (std::size_t i = 0; i < layers_->Size(); ++i) {
        SLayer& layer = (*layers_)[i];
        CLayerDialog* layerPanel = layer.panel;
        // A set mark or a missing panel gives the layer a new panel; otherwise the existing panel
        // is kept and only its effects are checked below.
        if (layer.panelMark || !layerPanel) {
            layerPanel = new CLayerDialog(dialog_, &layer, column_);
            // Layer panels follow the layer order of the list.
            layerPanels_.insert(layerPanels_.begin() +
                                    static_cast<std::ptrdiff_t>(std::min(i, layerPanels_.size())),
                                layerPanel);
            layer.panel = layerPanel;
            layer.panelMark = false;
        }
        for (auto& effect : layer.effects) {
            // Effect panels follow the same rule and are appended to their layer panel in the
            // order of the layer's effects.
            if (!effect->panelMark && effect->panel)
                continue;
            auto* effectPanel = new CEffectDialog(dialog_, layerPanel, effect.get(), column_);
            layerPanel->AddEffectPanel(effectPanel);
            effect->panel = effectPanel;
            effect->panelMark = false;
        }
    }
}

void CPanelHost::DestroyPanels() {
    for (CLayerDialog* panel : layerPanels_)
        delete panel;
    layerPanels_.clear();
    // The selection is cleared because the selected panel may be one of those just deleted.
    dialog_->SetSelectedPanel(nullptr);
    if (!layers_)
        return;
    // Every layer and effect loses its panel pointer and gets its mark set, so the next
    // BuildPanels creates all panels again.
    for (auto& layer : layers_->layers) {
        layer->panel = nullptr;
        layer->panelMark = true;
        for (auto& effect : layer->effects) {
            effect->panel = nullptr;
            effect->panelMark = true;
        }
    }
}

void CPanelHost::FitPanels() {
    // The ruler and header strips sit in the 35 pixels above the area's top, and the position
    // label takes 20 pixels at its bottom. Example: area (0,40)-(799,539) with splitter 350 gives
    // a column 349 wide and 478 high at x 0 and the label at y 518. The ruler and timeline start
    // at x 349 and are 449 wide.
    const int L = area_.left(), T = area_.top(), R = area_.right(), B = area_.bottom();
    const int S = splitter_;
    const int w = S - L - 1;
    const int h = B - T - 21;
    if (column_)
        column_->setGeometry(L, T, w, h);
    if (ruler_) {
        ruler_->setGeometry(S - 1, T - 35, R - S, 35);
        ruler_->raise();
    }
    Timeline()->setGeometry(S - 1, T, R - S, B - T - 1);
    // This keeps the ruler, or the column when there is no ruler, above the timeline in the
    // stacking order.
    if (column_)
        Timeline()->stackUnder(ruler_ ? ruler_ : column_);
    if (header_)
        header_->setGeometry(L, T - 35, w, 35);
    if (zoom_) {
        zoom_->setGeometry(L + 2, T - 33, 100, 15);
        zoom_->raise();
    }
    for (int i = 0; i < 5; ++i)
        if (transport_[i]) {
            // The buttons are 30 pixels wide at a 33-pixel pitch, starting 105 pixels right of the
            // area's left edge, just past the 100-pixel zoom bar at L + 2.
            transport_[i]->setGeometry(L + 105 + 33 * i, T - 31, 30, 25);
            transport_[i]->raise();
        }
    if (position_)
        position_->setGeometry(L, T + h, w, 20);
    // Widgets that were not found by id are null and are skipped.
    for (QWidget* wgt : {column_, ruler_, Timeline(), header_, static_cast<QWidget*>(zoom_),
                         static_cast<QWidget*>(position_)})
        if (wgt)
            wgt->show();
    for (QPushButton* b : transport_)
        if (b)
            b->show();
}

void CPanelHost::StackPanels() {
    if (!column_)
        return;
    const int L = area_.left();
    const int S = splitter_;
    // Rows start above the top by the timeline's vertical offset, so the panel column scrolls
    // together with the timeline rows.
    int y = -TimelineScrollOffset();
    auto place = [&](CGuiDialog* panel, int x, int width) {
        const bool visible = panel->Node().IsVisible();
        // A hidden node takes no row, so the rows below it move up into its place.
        if (!visible) {
            panel->hide();
            return;
        }
        panel->setGeometry(x, y, width, kRowHeight);
        // A panel that is not yet laid out, or any panel while the dialog is relaying out, is
        // hidden just before it is shown again.
        if (!panel->IsLaidOut() || dialog_->IsRelayout())
            panel->hide();
        panel->show();
        y += kRowHeight;
    };
    for (CLayerDialog* layerPanel : layerPanels_) {
        // Indents of 0, 20 and 40 pixels mark layer, effect and parameter rows, and the widths
        // shrink by the same amounts so every row ends at S - L - 1. For example, with L 0 and
        // splitter 350 a parameter row spans x 40 to 348.
        place(layerPanel, 0, S - L - 1);
        for (CEffectDialog* effectPanel : layerPanel->EffectPanels()) {
            place(effectPanel, 20, S - L - 21);
            for (CParameterDialog* param : effectPanel->ParameterPanels()) {
                place(param, 40, S - L - 41);
                // Only visible parameter rows refresh their shown value.
                if (param->Node().IsVisible())
                    param->RefreshShownValue();
            }
        }
    }
}

void CPanelHost::RepaintTimeline() {
    timeArea_->Repaint();
}

void CPanelHost::ClearSelection() {
    for (CGuiDialog* panel : AllPanels())
        if (panel->Node().selected)
            panel->SetSelected(false);
    dialog_->SetSelectedPanel(nullptr);
}

void CPanelHost::SetCurrentFrame(std::int32_t frame) {
    // Label, ruler and timeline follow; nothing when the frame is current already.
    if (!timeArea_->SetCurrentFrame(frame))
        return;
    // Every parameter panel then rebuilds its keys and shows its value at the new frame.
    RefreshAllParameterPanels();
}

std::vector<CParameterDialog*> CPanelHost::ParameterPanels() const {
    // The order is the same depth-first order as the stacked rows: each layer's effects, then each
    // effect's parameters.
    std::vector<CParameterDialog*> out;
    for (CLayerDialog* layerPanel : layerPanels_)
        for (CEffectDialog* effectPanel : layerPanel->EffectPanels())
            for (CParameterDialog* param : effectPanel->ParameterPanels())
                out.push_back(param);
    return out;
}

std::vector<CGuiDialog*> CPanelHost::AllPanels() const {
    // Like ParameterPanels, but each layer and effect panel comes before its children.
    std::vector<CGuiDialog*> out;
    for (CLayerDialog* layerPanel : layerPanels_) {
        out.push_back(layerPanel);
        for (CEffectDialog* effectPanel : layerPanel->EffectPanels()) {
            out.push_back(effectPanel);
            for (CParameterDialog* param : effectPanel->ParameterPanels())
                out.push_back(param);
        }
    }
    return out;
}

void CPanelHost::RefreshAllParameterPanels() {
    // All sets are emptied before any is refilled, because RebuildKeyFrames also adds to the
    // parent effect and layer panels. Clearing per panel inside the loop would wipe keys that a
    // sibling parameter had already added to those ancestors.
    for (CGuiDialog* panel : AllPanels())
        panel->KeyFrames().clear();
    for (CParameterDialog* param : ParameterPanels()) {
        param->RebuildKeyFrames();
        param->RefreshShownValue();
    }
}
} // namespace ui
