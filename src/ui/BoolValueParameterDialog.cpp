/*
 * Shows one integer parameter as a check box in a parameter row. Any non-zero value shows as
 * checked, and a click writes 0 or 1 back. An unkeyed value is written directly under the dialog
 * lock. A keyed parameter goes through ApplyKeyButton and a dialog redraw instead, and
 * CommitChange runs after the lock is released.
 */
#include "ui/BoolValueParameterDialog.h"

#include "model/KeyedParam.h"
#include "model/ParamDefinition.h"
#include "model/SaturatingConvert.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogTemplate.h"
#include "ui/VideoFilterDialog.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

namespace ui {
CBoolValueParameterDialog::CBoolValueParameterDialog(CVideoFilterDialog* dialog,
                                                     CGuiDialog* effectPanel,
                                                     const SParamDefinition& definition,
                                                     SIntParam* param, QWidget* column)
    : CParameterDialog(dialog, effectPanel, kIddBoolValue, definition, column), param_(param),
      box_(Control<QCheckBox>(this, kIdBoolValue)) {
    setObjectName(QStringLiteral("CBoolValueParameterDialog"));
    // The template position is stored in a property so LayoutOwnControls can add its 3-pixel
    // offset to it on every layout without the offset piling up.
    box_->setProperty("templateY", box_->y());
    box_->setFocusPolicy(Qt::NoFocus);
    // An unset value takes the definition's default, truncated to an integer with saturation,
    // before the box is first shown.
    if (param_->value == kUnsetInt)
        param_->value = SaturatingTruncate(definition.defaultValue);
    box_->setChecked(param_->value != 0);
    RebuildKeyFrames();
    connect(box_, &QCheckBox::clicked, this, [this] { OnClicked(); });
}

void CBoolValueParameterDialog::RefreshShownValue() {
    box_->setChecked(param_->ValueAt(Dialog()->CurrentFrame()) != 0);
}

void CBoolValueParameterDialog::RebuildKeyFrames() {
    KeyFrames().clear();
    // An unkeyed parameter shows no key marks even when its key list is not empty, and HasKeyAt
    // follows the same rule.
    if (!param_->keyed)
        return;
    for (const auto& key : param_->keys)
        AddKeyFrameUpwards(key.frame);
}

bool CBoolValueParameterDialog::HasKeyAt(std::int32_t frame) const {
    if (!param_->keyed)
        return false;
    return std::any_of(param_->keys.begin(), param_->keys.end(),
                       [frame](const auto& k) { return k.frame == frame; });
}

void CBoolValueParameterDialog::OnClicked() {
    {
        platform::CriticalSectionLock hold(Dialog()->Lock());
        if (param_->keyed) {
            // A keyed switch keeps its keys; the box shows the value at the current frame.
            ApplyKeyButton(false, true);
            Dialog()->InvalidateDialog();
        } else {
            param_->value = box_->isChecked() ? 1 : 0;
        }
    }
    Dialog()->CommitChange(1);
}

void CBoolValueParameterDialog::LayoutOwnControls(int keyButtonsLeft) {
    const int boxY = box_->property("templateY").toInt() + 3;
    // Example: with keyButtonsLeft 300 and a 20-pixel box, the box goes to x 235. The name label
    // then gets a width of 235 - 9 = 226, and never less than 0.
    box_->move(keyButtonsLeft - 45 - box_->width(), boxY);
    name_->setGeometry(2, 2, std::max(0, box_->x() - 7 - 2), name_->height());
}
} // namespace ui
