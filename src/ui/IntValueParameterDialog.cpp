#include "ui/IntValueParameterDialog.h"

#include "model/KeyedParam.h"
#include "model/ParamDefinition.h"
#include "model/SaturatingConvert.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogTemplate.h"
#include "ui/IntEdit.h"
#include "ui/NumberText.h"
#include "ui/PanelHost.h"
#include "ui/UpDownControl.h"
#include "ui/VideoFilterDialog.h"

#include <QLabel>

#include <algorithm>
#include <limits>

namespace ui {
CIntValueParameterDialog::CIntValueParameterDialog(CVideoFilterDialog* dialog,
                                                   CGuiDialog* effectPanel,
                                                   const SParamDefinition& definition,
                                                   SIntParam* param, QWidget* column)
    : CParameterDialog(dialog, effectPanel, kIddIntValue, definition, column), param_(param),
      minimum_(SaturatingTruncate(definition.minimum)),
      maximum_(SaturatingTruncate(definition.maximum)),
      default_(SaturatingTruncate(definition.defaultValue)),
      edit_(Control<CIntEdit>(this, kIdIntEdit)), spin_(Control<CUpDownControl>(this, kIdIntSpin)) {
    setObjectName(QStringLiteral("CIntValueParameterDialog"));
    spin_->setProperty("templateY", spin_->y());
    if (param_->value == kUnsetInt)
        param_->value = default_;
    edit_->setText(IntText(param_->value));
    edit_->SetLimits(default_, minimum_, maximum_);
    RebuildKeyFrames();
    spin_->SetRange(0, 99999);
    spin_->SetPosition(50000);
    connect(edit_, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    connect(edit_, &CDragEdit::FocusEntered, this,
            [this] { Dialog()->SetParamEditFocus(!Dialog()->IsBusy()); });
    connect(edit_, &CDragEdit::FocusLeft, this, [this] { OnEditLeft(); });
    connect(spin_, &CUpDownControl::Stepped, this, [this](int delta) { OnStep(delta); });
}

QWidget* CIntValueParameterDialog::ValueEdit() const {
    return edit_;
}

namespace {
std::int32_t ReadClamped(const QString& text, std::int32_t minimum, std::int32_t maximum,
                         std::int32_t fallback, bool* inLimits = nullptr) {
    const std::int32_t v = ClampIntText(text, minimum, maximum, inLimits);
    return v == kUnsetInt ? fallback : v;
}
} // namespace

void CIntValueParameterDialog::RefreshShownValue() {
    // The edit being typed into keeps its text: writing the number back in its format on every
    // keystroke would turn "150" into "1.05...".
    if (edit_->hasFocus() && (typing_ || Dialog()->IsPreviewPlaying()))
        return;
    const QString text = IntText(param_->ValueAt(Dialog()->CurrentFrame()));
    if (edit_->text() != text)
        edit_->setText(text);
    edit_->update();
}

void CIntValueParameterDialog::RebuildKeyFrames() {
    KeyFrames().clear();
    if (!param_->keyed)
        return;
    for (const auto& key : param_->keys)
        AddKeyFrameUpwards(key.frame);
}

bool CIntValueParameterDialog::HasKeyAt(std::int32_t frame) const {
    if (!param_->keyed)
        return false;
    return std::any_of(param_->keys.begin(), param_->keys.end(),
                       [frame](const auto& k) { return k.frame == frame; });
}

void CIntValueParameterDialog::ApplyKeyButton(bool remove, bool top) {
    const std::int32_t frame = Dialog()->CurrentFrame();
    RemoveKeyFrameUpwards(frame);
    bool inLimits = false;
    const std::int32_t v = ReadClamped(edit_->text(), minimum_, maximum_, default_, &inLimits);
    if (inLimits)
        param_->SetKeyAt(frame, v, remove);
    if (top)
        Dialog()->PanelHost()->RefreshAllParameterPanels();
}

void CIntValueParameterDialog::OnTextChanged() {
    if (Dialog()->IsBusy())
        return;
    const std::int32_t v = ReadClamped(edit_->text(), minimum_, maximum_, default_);
    if (IntText(v) == IntText(param_->ValueAt(Dialog()->CurrentFrame())))
        return;
    {
        platform::CriticalSectionLock hold(Dialog()->Lock());
        if (param_->keyed) {
            typing_ = true;
            ApplyKeyButton(false);
            typing_ = false;
            Dialog()->PanelHost()->RepaintTimeline();
        } else {
            param_->value = v;
        }
    }
    Dialog()->NotifyParametersChanged();
}

void CIntValueParameterDialog::OnEditLeft() {
    Dialog()->SetParamEditFocus(false);
    if (Dialog()->IsBusy())
        return;
    if (Dialog()->IsPreviewPlaying()) {
        Dialog()->CommitChange(1);
        return;
    }
    if (!Node().IsVisible())
        return;
    const std::int32_t v = ReadClamped(edit_->text(), minimum_, maximum_, default_);
    edit_->setText(IntText(v));
    Dialog()->CommitChange(1);
}

void CIntValueParameterDialog::OnStep(int delta) {
    const long long v =
        static_cast<long long>(ClampIntText(edit_->text(), std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max())) +
        delta;
    edit_->setText(
        IntText(static_cast<std::int32_t>(std::clamp<long long>(v, minimum_, maximum_))));
}

void CIntValueParameterDialog::LayoutOwnControls(int keyButtonsLeft) {
    const int spinY = spin_->property("templateY").toInt() - 1;
    spin_->move(keyButtonsLeft - 5 - spin_->width(), spinY);
    edit_->move(spin_->x() - 1 - edit_->width(), edit_->y());
    name_->setGeometry(2, 2, std::max(0, edit_->x() - 7 - 2), name_->height());
}
} // namespace ui
