/*
 * Builds an effect's row panel from the kIddEffect template via the CGuiDialog base. It then shows
 * the effect's name, on/off state and expansion, and creates one parameter panel per accepted row
 * of the effect. The expand and enable clicks write back into the CEffect record; the enable
 * change is made under the window's lock and then committed. The effect panel owns its parameter
 * panels and deletes them when it is destroyed.
 */
#include "ui/EffectDialog.h"

#include "model/Effect.h"
#include "model/EffectCatalogue.h"
#include "model/ParamLists.h"
#include "ui/BoolValueParameterDialog.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogTemplate.h"
#include "ui/FloatValueParameterDialog.h"
#include "ui/IntValueParameterDialog.h"
#include "ui/PanelHost.h"
#include "ui/VideoFilterDialog.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace ui;

CEffectDialog::CEffectDialog(ui::CVideoFilterDialog* dialog, CGuiDialog* layerPanel,
                             CEffect* effect, QWidget* column)
    : CGuiDialog(dialog, layerPanel, kIddEffect, column), effect_(effect), column_(column),
      expand_(Control<QPushButton>(this, kIdExpand)),
      enabled_(Control<QCheckBox>(this, kIdEnabled)), name_(Control<QLabel>(this, kIdEffectName)) {
    setObjectName(QStringLiteral("CEffectDialog"));
    expand_->setFocusPolicy(Qt::NoFocus);
    enabled_->setFocusPolicy(Qt::NoFocus);
    name_->setText(QString::fromUtf8(EffectName(effect_->effectId)));
    enabled_->setChecked(effect_->enabled);
    // The tree node's expansion starts from the record, so the stacking hides or shows the
    // parameter rows from the first layout.
    Node().expanded = effect_->expanded ? 1 : 0;
    ShowExpandButton(expand_);
    connect(expand_, &QPushButton::clicked, this, [this] { ToggleExpanded(); });
    connect(enabled_, &QCheckBox::clicked, this, [this](bool checked) {
        {
            // The lock covers only the write to the record; CommitChange runs after it is
            // released.
            platform::CriticalSectionLock hold(Dialog()->Lock());
            effect_->enabled = checked;
        }
        Dialog()->CommitChange(1);
    });
    // Runs last, because each parameter panel's base constructor links its node under this panel's
    // node.
    CreateParameterPanels();
}

CEffectDialog::~CEffectDialog() {
    // Each child's ~CGuiDialog removes its own node from this node's children, so the children go
    // before the base destructor runs.
    for (CParameterDialog* p : parameters_)
        delete p;
    parameters_.clear();
    // Clears the record's back pointer only if it still names this panel.
    if (effect_ && effect_->panel == this)
        effect_->panel = nullptr;
}

void CEffectDialog::CreateParameterPanels() {
    SParamMembers rows;
    effect_->GetRows(rows);
    for (const SParamMember& m : rows.All()) {
        const SParamDefinition& d = *m.definition;
        // A row with inconsistent limits ends the rows of this effect.
        if (d.minimum > d.maximum || !d.IsAccepted())
            break;
        CParameterDialog* panel = nullptr;
        switch (d.kind) {
        case ParamKind::Int:
            if (m.intParam)
                panel = new CIntValueParameterDialog(Dialog(), this, d, m.intParam, column_);
            break;
        case ParamKind::Float:
            if (m.floatParam)
                panel = new CFloatValueParameterDialog(Dialog(), this, d, m.floatParam, column_);
            break;
        case ParamKind::Bool:
            // Bool rows use the int storage, shown as a check box.
            if (m.intParam)
                panel = new CBoolValueParameterDialog(Dialog(), this, d, m.intParam, column_);
            break;
        }
        // A row whose kind lacks its matching storage pointer also ends panel creation for this
        // effect.
        if (!panel)
            break;
        parameters_.push_back(panel);
    }
}

std::vector<CGuiDialog*> CEffectDialog::ChildPanels() const {
    // Widens the stored CParameterDialog pointers to the base type that the tree walks expect.
    return {parameters_.begin(), parameters_.end()};
}

void CEffectDialog::ToggleExpanded() {
    ToggleExpandFlag(expand_, effect_->expanded);
}

void CEffectDialog::LayoutOwnControls(int keyButtonsLeft) {
    LayoutExpandableRow(expand_, enabled_, name_, keyButtonsLeft);
}

void CEffectDialog::contextMenuEvent(QContextMenuEvent* event) {
    RunRowMenu(event, true);
}
