/*
 * Row panel of one layer: it owns its effect panels and deletes them with itself, keeps them and
 * its tree node's children in the layer's effect order, and mirrors the expand and enabled states
 * into the SLayer record. Expanding re-stacks the settings window; toggling enabled writes the
 * record under the dialog's lock and then commits. The context menu deletes the row through the
 * window's selection.
 */
#include "ui/LayerDialog.h"

#include <algorithm>

#include "model/Layer.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogTemplate.h"
#include "ui/EffectDialog.h"
#include "ui/PanelHost.h"
#include "ui/UiText.h"
#include "ui/VideoFilterDialog.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace ui;

// No parent panel: layer rows are the top of the panel tree.
CLayerDialog::CLayerDialog(ui::CVideoFilterDialog* dialog, SLayer* layer, QWidget* column)
    : CGuiDialog(dialog, nullptr, kIddLayer, column), layer_(layer), column_(column),
      expand_(Control<QPushButton>(this, kIdExpand)),
      enabled_(Control<QCheckBox>(this, kIdEnabled)),
      caption_(Control<QLabel>(this, kIdLayerCaption)) {
    setObjectName(QStringLiteral("CLayerDialog"));
    // NoFocus keeps a click on these buttons from taking keyboard focus away from the edit that
    // had it.
    expand_->setFocusPolicy(Qt::NoFocus);
    enabled_->setFocusPolicy(Qt::NoFocus);
    caption_->setText(UiText("Layer", "レイヤー"));
    enabled_->setChecked(layer_->enabled);
    // The tree node takes the record's expanded flag before ShowExpandState reads it.
    Node().expanded = layer_->expanded ? 1 : 0;
    ShowExpandState();
    connect(expand_, &QPushButton::clicked, this, [this] { ToggleExpanded(); });
    connect(enabled_, &QCheckBox::clicked, this, [this](bool checked) {
        {
            // The lock covers only the write; the scope closes before CommitChange runs.
            platform::CriticalSectionLock hold(Dialog()->Lock());
            layer_->enabled = checked;
        }
        Dialog()->CommitChange(1);
    });
}

CLayerDialog::~CLayerDialog() {
    // Effect panels are owned by this row and deleted with it.
    for (CEffectDialog* e : effects_)
        delete e;
    effects_.clear();
    // The record's back-pointer is cleared only while it still points at this panel, so a newer
    // panel for the same layer keeps its link.
    if (layer_ && layer_->panel == this)
        layer_->panel = nullptr;
}

void CLayerDialog::AddEffectPanel(CEffectDialog* panel) {
    effects_.push_back(panel);
}

void CLayerDialog::SortEffectPanels() {
    // Rank is the index of the panel's effect in the layer; a panel whose effect is no longer
    // there ranks effects.size() and sorts last, stable_sort keeping such panels in their old
    // order. E.g. effects [A, B] with panels [pB, pA] ranks 1, 0 and gives [pA, pB].
    auto rank = [this](const CEffectDialog* panel) {
        const auto& effects = layer_->effects;
        for (std::size_t i = 0; i < effects.size(); ++i)
            if (effects[i].get() == panel->Effect())
                return i;
        return effects.size();
    };
    std::stable_sort(
        effects_.begin(), effects_.end(),
        [&](const CEffectDialog* a, const CEffectDialog* b) { return rank(a) < rank(b); });
    // The node's children are rebuilt to follow the sorted panels.
    Node().children.clear();
    for (CEffectDialog* panel : effects_)
        Node().children.push_back(&panel->Node());
}

std::vector<CGuiDialog*> CLayerDialog::ChildPanels() const {
    return {effects_.begin(), effects_.end()};
}

void CLayerDialog::ShowExpandState() {
    // Full-width minus for an expanded row, full-width plus for a collapsed one.
    expand_->setText(Node().expanded ? QStringLiteral("－") : QStringLiteral("＋"));
}

void CLayerDialog::ToggleExpanded() {
    Node().expanded = Node().expanded ? 0 : 1;
    ShowExpandState();
    layer_->expanded = Node().expanded;
    // The record keeps the flag; InvalidateDialog then re-stacks the column so the effect rows
    // show or hide.
    Dialog()->InvalidateDialog();
}

void CLayerDialog::LayoutOwnControls(int keyButtonsLeft) {
    // Controls go left to right: expand at x 2, the enabled box 7 px past the expand button's
    // width, the caption 5 px past the box, ending 5 px before the key buttons. E.g. widths 20 and
    // 16 put the box at 27 and the caption at 48; keyButtonsLeft 200 gives it width 147, never
    // below 0.
    expand_->move(2, 0);
    enabled_->move(expand_->width() + 7, 0);
    const int labelX = enabled_->x() + enabled_->width() + 5;
    caption_->setGeometry(labelX, 2, std::max(0, keyButtonsLeft - 5 - labelX), caption_->height());
}

void CLayerDialog::contextMenuEvent(QContextMenuEvent* event) {
    // Delete is offered only while more than one layer exists, so the last layer cannot be removed
    // from here.
    const bool deletable = Dialog()->WorkingRecord().layers.Size() > 1;
    QMenu* menu = Dialog()->MakePanelMenu(this, deletable);
    QAction* chosen = menu->exec(event->globalPos());
    delete menu;
    if (chosen && chosen->property("commandId").toInt() == kIdDeleteCommand) {
        // DeleteSelected works on the selection: an unselected row first replaces the selection
        // with itself, while a selected row deletes the whole current selection.
        if (!Node().selected) {
            Dialog()->PanelHost()->ClearSelection();
            SetSelected(true);
            Dialog()->SetSelectedPanel(this);
        }
        Dialog()->DeleteSelected();
    }
}
