#pragma once
// Integer and float parameter row panels: name, drag edit, up-down control and keyframe
// buttons. The two differ only in the number type, its text and its step, given by a row kind.
#include "ui/ParameterDialog.h"

#include <QString>

#include <cstdint>

struct SIntParam;
struct SFloatParam;

namespace ui {
class CIntEdit;
class CFloatEdit;
class CUpDownControl;

struct SIntRowKind {
    using ParamType = SIntParam;
    using Value = std::int32_t;
    using Edit = CIntEdit;
    static const int kTemplateId, kEditId, kSpinId, kSpinRange;
    static Value FromDefinition(float v);
    static Value Unset();
    static QString Text(Value v);
    static Value ReadClamped(const QString& text, Value minimum, Value maximum, bool* inLimits);
    static QString StepText(const QString& text, int delta, Value minimum, Value maximum);
};

struct SFloatRowKind {
    using ParamType = SFloatParam;
    using Value = float;
    using Edit = CFloatEdit;
    static const int kTemplateId, kEditId, kSpinId, kSpinRange;
    static Value FromDefinition(float v);
    static Value Unset();
    static QString Text(Value v);
    static Value ReadClamped(const QString& text, Value minimum, Value maximum, bool* inLimits);
    static QString StepText(const QString& text, int delta, Value minimum, Value maximum);
};

template <class Kind> class CNumberValueParameterDialog : public CParameterDialog {
public:
    using ParamType = typename Kind::ParamType;
    using Value = typename Kind::Value;

    ParamType* Param() const { return param_; }
    void RefreshShownValue() override;
    void RebuildKeyFrames() override;
    bool HasKeyAt(std::int32_t frame) const override;
    void ApplyKeyButton(bool remove, bool top = true) override;

protected:
    CNumberValueParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel,
                                const SParamDefinition& definition, ParamType* param,
                                QWidget* column);
    void LayoutOwnControls(int keyButtonsLeft) override;
    QWidget* ValueEdit() const override;

private:
    void OnTextChanged();
    void OnEditLeft();
    void OnStep(int delta);
    // The typed text within the row's limits; unparsable text gives the default.
    Value ReadClamped(bool* inLimits = nullptr) const;

    ParamType* param_;
    Value minimum_, maximum_, default_;
    typename Kind::Edit* edit_;
    CUpDownControl* spin_;
    // Set while a change of the edit's own text is applied to the parameter's keys.
    bool typing_ = false;
};

extern template class CNumberValueParameterDialog<SIntRowKind>;
extern template class CNumberValueParameterDialog<SFloatRowKind>;
} // namespace ui
