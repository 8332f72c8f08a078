/*
 * Shared body of the int and float parameter rows, parameterised by a kind that supplies template
 * and control ids, text format, parsing and stepping. Typing writes the parameter live: into a key
 * at the current frame when the parameter is keyed, else into its plain value; leaving the edit
 * reformats and commits. The typing_ flag links OnTextChanged and RefreshShownValue so the refresh
 * that keying triggers leaves the typed text alone. Only the two kinds instantiated at the end
 * exist.
 */
#include "ui/NumberValueParameterDialog.h"

#include "model/KeyedParam.h"
#include "model/ParamDefinition.h"
#include "model/SaturatingConvert.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/DialogTemplate.h"
#include "ui/FloatEdit.h"
#include "ui/IntEdit.h"
#include "ui/NumberText.h"
#include "ui/PanelHost.h"
#include "ui/UpDownControl.h"
#include "ui/VideoFilterDialog.h"

#include <QLabel>

#include <algorithm>
#include <limits>

namespace ui {
const int SIntRowKind::kTemplateId = kIddIntValue;
const int SIntRowKind::kEditId = kIdIntEdit;
const int SIntRowKind::kSpinId = kIdIntSpin;
// Spinner positions run 0 .. kSpinRange; only the step deltas it reports are used.
const int SIntRowKind::kSpinRange = 99999;

SIntRowKind::Value SIntRowKind::FromDefinition(float v) {
    // Definition limits and default are floats; the int row truncates them to int32.
    return SaturatingTruncate(v);
}

SIntRowKind::Value SIntRowKind::Unset() {
    // Sentinel stored in a parameter that has no value yet; the constructor replaces it with the
    // default.
    return kUnsetInt;
}

QString SIntRowKind::Text(Value v) {
    return IntText(v);
}

SIntRowKind::Value SIntRowKind::ReadClamped(const QString& text, Value minimum, Value maximum,
                                            bool* inLimits) {
    return ClampIntText(text, minimum, maximum, inLimits);
}

QString SIntRowKind::StepText(const QString& text, int delta, Value minimum, Value maximum) {
    // The current text is read over the whole int32 range and the step added in long long, then
    // clamped to the row's limits; e.g. "5" with delta 1 and limits 0 .. 10 gives "6", "abc" reads
    // as 0.
    const long long v =
        static_cast<long long>(ClampIntText(text, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max())) +
        delta;
    return IntText(static_cast<std::int32_t>(std::clamp<long long>(v, minimum, maximum)));
}

const int SFloatRowKind::kTemplateId = kIddFloatValue;
const int SFloatRowKind::kEditId = kIdFloatEdit;
const int SFloatRowKind::kSpinId = kIdFloatSpin;
const int SFloatRowKind::kSpinRange = 999999;

SFloatRowKind::Value SFloatRowKind::FromDefinition(float v) {
    return v;
}

SFloatRowKind::Value SFloatRowKind::Unset() {
    return kUnsetFloat;
}

QString SFloatRowKind::Text(Value v) {
    return FloatText(v);
}

SFloatRowKind::Value SFloatRowKind::ReadClamped(const QString& text, Value minimum, Value maximum,
                                                bool* inLimits) {
    return ClampFloatText(text, minimum, maximum, inLimits);
}

QString SFloatRowKind::StepText(const QString& text, int delta, Value minimum, Value maximum) {
    constexpr float kFloatLimit = std::numeric_limits<float>::max();
    // Each step unit is 0.1, e.g. "1.5" with delta 1 gives "1.6"; reading clamps to the finite
    // float range first.
    const double v =
        static_cast<double>(ClampFloatText(text, -kFloatLimit, kFloatLimit)) + delta / 10.0;
    return FloatText(static_cast<float>(
        std::clamp(v, static_cast<double>(minimum), static_cast<double>(maximum))));
}

template <class Kind>
CNumberValueParameterDialog<Kind>::CNumberValueParameterDialog(CVideoFilterDialog* dialog,
                                                               CGuiDialog* effectPanel,
                                                               const SParamDefinition& definition,
                                                               ParamType* param, QWidget* column)
    : CParameterDialog(dialog, effectPanel, Kind::kTemplateId, definition, column), param_(param),
      minimum_(Kind::FromDefinition(definition.minimum)),
      maximum_(Kind::FromDefinition(definition.maximum)),
      default_(Kind::FromDefinition(definition.defaultValue)),
      edit_(Control<typename Kind::Edit>(this, Kind::kEditId)),
      spin_(Control<CUpDownControl>(this, Kind::kSpinId)) {
    // The template's y is kept so each layout positions the spinner from it rather than from its
    // already moved position.
    spin_->setProperty("templateY", spin_->y());
    // An unset value becomes the definition's default before the first display.
    if (param_->value == Kind::Unset())
        param_->value = default_;
    edit_->setText(Kind::Text(param_->value));
    // The drag start is the default value; the limits are the definition's.
    edit_->SetLimits(default_, minimum_, maximum_);
    RebuildKeyFrames();
    spin_->SetRange(0, Kind::kSpinRange);
    // Starts at the middle, 50000 for the int row, leaving room to step both ways.
    spin_->SetPosition((Kind::kSpinRange + 1) / 2);
    connect(edit_, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    connect(edit_, &CDragEdit::FocusEntered, this,
            [this] { Dialog()->SetParamEditFocus(!Dialog()->IsBusy()); });
    connect(edit_, &CDragEdit::FocusLeft, this, [this] { OnEditLeft(); });
    connect(spin_, &CUpDownControl::Stepped, this, [this](int delta) { OnStep(delta); });
}

template <class Kind> QWidget* CNumberValueParameterDialog<Kind>::ValueEdit() const {
    return edit_;
}

template <class Kind>
typename Kind::Value CNumberValueParameterDialog<Kind>::ReadClamped(bool* inLimits) const {
    const Value v = Kind::ReadClamped(edit_->text(), minimum_, maximum_, inLimits);
    // A read that yields the unset sentinel is shown and stored as the default instead.
    return v == Kind::Unset() ? default_ : v;
}

template <class Kind> void CNumberValueParameterDialog<Kind>::RefreshShownValue() {
    // The edit being typed into keeps its text: writing the number back in its format on every
    // keystroke would turn "150" into "1.05...".
    if (edit_->hasFocus() && (typing_ || Dialog()->IsPreviewPlaying()))
        return;
    const QString text = Kind::Text(param_->ValueAt(Dialog()->CurrentFrame()));
    // setText only on a real difference, since every setText fires textChanged and so
    // OnTextChanged.
    if (edit_->text() != text)
        edit_->setText(text);
    edit_->update();
}

template <class Kind> void CNumberValueParameterDialog<Kind>::RebuildKeyFrames() {
    // Clears this panel's own set, then passes each key's frame to AddKeyFrameUpwards; unkeyed
    // parameters contribute no frames.
    KeyFrames().clear();
    if (!param_->keyed)
        return;
    for (const auto& key : param_->keys)
        AddKeyFrameUpwards(key.frame);
}

template <class Kind> bool CNumberValueParameterDialog<Kind>::HasKeyAt(std::int32_t frame) const {
    // A parameter that is not keyed never reports a key, whatever keys it holds.
    if (!param_->keyed)
        return false;
    return std::any_of(param_->keys.begin(), param_->keys.end(),
                       [frame](const auto& k) { return k.frame == frame; });
}

template <class Kind>
void CNumberValueParameterDialog<Kind>::ApplyKeyButton(bool remove, bool top) {
    const std::int32_t frame = Dialog()->CurrentFrame();
    // The frame leaves the panels' key sets first; SetKeyAt gets the value only when the text was
    // within the limits, otherwise the parameter's keys stay as they were.
    RemoveKeyFrameUpwards(frame);
    bool inLimits = false;
    const Value v = ReadClamped(&inLimits);
    if (inLimits)
        param_->SetKeyAt(frame, v, remove);
    // Callers passing top false leave the refresh to whoever called them.
    if (top)
        Dialog()->PanelHost()->RefreshAllParameterPanels();
}

template <class Kind> void CNumberValueParameterDialog<Kind>::OnTextChanged() {
    // While the dialog reports busy, text changes are not written back.
    if (Dialog()->IsBusy())
        return;
    const Value v = ReadClamped();
    // Compared as formatted text, so "5.00" on a float row whose value is 5.0 changes nothing and
    // sets no key.
    if (Kind::Text(v) == Kind::Text(param_->ValueAt(Dialog()->CurrentFrame())))
        return;
    {
        platform::CriticalSectionLock hold(Dialog()->Lock());
        if (param_->keyed) {
            // ApplyKeyButton refreshes every parameter panel; typing_ makes this panel's
            // RefreshShownValue keep the text being typed.
            typing_ = true;
            ApplyKeyButton(false);
            typing_ = false;
            Dialog()->PanelHost()->RepaintTimeline();
        } else {
            param_->value = v;
        }
    }
    // Notified after the lock is released.
    Dialog()->NotifyParametersChanged();
}

template <class Kind> void CNumberValueParameterDialog<Kind>::OnEditLeft() {
    Dialog()->SetParamEditFocus(false);
    if (Dialog()->IsBusy())
        return;
    // During preview the value is committed as typed, without reformatting.
    if (Dialog()->IsPreviewPlaying()) {
        Dialog()->CommitChange(1);
        return;
    }
    if (!Node().IsVisible())
        return;
    // The text is rewritten in the row's format with the clamped value, which fires OnTextChanged
    // if it differs, and then committed.
    edit_->setText(Kind::Text(ReadClamped()));
    Dialog()->CommitChange(1);
}

template <class Kind> void CNumberValueParameterDialog<Kind>::OnStep(int delta) {
    edit_->setText(Kind::StepText(edit_->text(), delta, minimum_, maximum_));
}

template <class Kind>
void CNumberValueParameterDialog<Kind>::LayoutOwnControls(int keyButtonsLeft) {
    // Placed right to left: the spinner 5 px left of the key buttons and 1 px above its template
    // y, the edit 1 px left of the spinner, the name from x 2 up to 7 px before the edit. E.g.
    // keyButtonsLeft 300, spinner 16 and edit 60 wide give 279, 218 and a name width of 209.
    const int spinY = spin_->property("templateY").toInt() - 1;
    spin_->move(keyButtonsLeft - 5 - spin_->width(), spinY);
    edit_->move(spin_->x() - 1 - edit_->width(), edit_->y());
    name_->setGeometry(2, 2, std::max(0, edit_->x() - 7 - 2), name_->height());
}

// The template is defined only in this file, so these two kinds are the only ones that link.
template class CNumberValueParameterDialog<SIntRowKind>;
template class CNumberValueParameterDialog<SFloatRowKind>;
} // namespace ui
