#include "ui/FloatValueParameterDialog.h"

#include "model/KeyedParam.h"
#include "model/ParamDefinition.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogTemplate.h"
#include "ui/FloatEdit.h"
#include "ui/NumberText.h"
#include "ui/PanelHost.h"
#include "ui/UpDownControl.h"
#include "ui/VideoFilterDialog.h"

#include <QLabel>

#include <algorithm>
#include <limits>

namespace ui {
namespace {
constexpr float kFloatLimit = std::numeric_limits<float>::max();

float ReadClamped(const QString& text, float minimum, float maximum, float fallback,
                  bool* inLimits = nullptr) {
    const float v = ClampFloatText(text, minimum, maximum, inLimits);
    return v == kUnsetFloat ? fallback : v;
}
} // namespace

CFloatValueParameterDialog::CFloatValueParameterDialog(CVideoFilterDialog* dialog,
                                                       CGuiDialog* effectPanel,
                                                       const SParamDefinition& definition,
                                                       SFloatParam* param, QWidget* column)
    : CParameterDialog(dialog, effectPanel, kIddFloatValue, definition, column), param_(param),
      minimum_(definition.minimum), maximum_(definition.maximum), default_(definition.defaultValue),
      edit_(Control<CFloatEdit>(this, kIdFloatEdit)),
      spin_(Control<CUpDownControl>(this, kIdFloatSpin)) {
    setObjectName(QStringLiteral("CFloatValueParameterDialog"));
    spin_->setProperty("templateY", spin_->y());
    if (param_->value == kUnsetFloat)
        param_->value = default_;
    edit_->setText(FloatText(param_->value));
    edit_->SetLimits(default_, minimum_, maximum_);
    RebuildKeyFrames();
    spin_->SetRange(0, 999999);
    spin_->SetPosition(500000);
    connect(edit_, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    connect(edit_, &CDragEdit::FocusEntered, this,
            [this] { Dialog()->SetParamEditFocus(!Dialog()->IsBusy()); });
    connect(edit_, &CDragEdit::FocusLeft, this, [this] { OnEditLeft(); });
    connect(spin_, &CUpDownControl::Stepped, this, [this](int delta) { OnStep(delta); });
}

QWidget* CFloatValueParameterDialog::ValueEdit() const {
    return edit_;
}

void CFloatValueParameterDialog::RefreshShownValue() {
    // The edit being typed into keeps its text: writing the number back in its format on every
    // keystroke would turn "150" into "1.05...".
    if (edit_->hasFocus() && (typing_ || Dialog()->IsPreviewPlaying()))
        return;
    const QString text = FloatText(param_->ValueAt(Dialog()->CurrentFrame()));
    if (edit_->text() != text)
        edit_->setText(text);
    edit_->update();
}

void CFloatValueParameterDialog::RebuildKeyFrames() {
    KeyFrames().clear();
    if (!param_->keyed)
        return;
    for (const auto& key : param_->keys)
        AddKeyFrameUpwards(key.frame);
}

bool CFloatValueParameterDialog::HasKeyAt(std::int32_t frame) const {
    if (!param_->keyed)
        return false;
    return std::any_of(param_->keys.begin(), param_->keys.end(),
                       [frame](const auto& k) { return k.frame == frame; });
}

void CFloatValueParameterDialog::ApplyKeyButton(bool remove, bool top) {
    const std::int32_t frame = Dialog()->CurrentFrame();
    RemoveKeyFrameUpwards(frame);
    bool inLimits = false;
    const float v = ReadClamped(edit_->text(), minimum_, maximum_, default_, &inLimits);
    if (inLimits)
        param_->SetKeyAt(frame, v, remove);
    if (top)
        Dialog()->PanelHost()->RefreshAllParameterPanels();
}

void CFloatValueParameterDialog::OnTextChanged() {
    if (Dialog()->IsBusy())
        return;
    const float v = ReadClamped(edit_->text(), minimum_, maximum_, default_);
    if (FloatText(v) == FloatText(param_->ValueAt(Dialog()->CurrentFrame())))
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

void CFloatValueParameterDialog::OnEditLeft() {
    Dialog()->SetParamEditFocus(false);
    if (Dialog()->IsBusy())
        return;
    if (Dialog()->IsPreviewPlaying()) {
        Dialog()->CommitChange(1);
        return;
    }
    if (!Node().IsVisible())
        return;
    const float v = ReadClamped(edit_->text(), minimum_, maximum_, default_);
    edit_->setText(FloatText(v));
    Dialog()->CommitChange(1);
}

void CFloatValueParameterDialog::OnStep(int delta) {
    const double v = static_cast<double>(ClampFloatText(edit_->text(), -kFloatLimit, kFloatLimit)) +
                     delta / 10.0;
    const float clamped = static_cast<float>(
        std::clamp(v, static_cast<double>(minimum_), static_cast<double>(maximum_)));
    edit_->setText(FloatText(clamped));
}

void CFloatValueParameterDialog::LayoutOwnControls(int keyButtonsLeft) {
    const int spinY = spin_->property("templateY").toInt() - 1;
    spin_->move(keyButtonsLeft - 5 - spin_->width(), spinY);
    edit_->move(spin_->x() - 1 - edit_->width(), edit_->y());
    name_->setGeometry(2, 2, std::max(0, edit_->x() - 7 - 2), name_->height());
}
} // namespace ui
