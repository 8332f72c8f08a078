#pragma once
#include "ui/ParameterDialog.h"

struct SFloatParam;

namespace ui {
class CFloatEdit;
class CUpDownControl;

class CFloatValueParameterDialog : public CParameterDialog {
    Q_OBJECT
public:
    CFloatValueParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel,
                               const SParamDefinition& definition, SFloatParam* param,
                               QWidget* column);
    SFloatParam* Param() const { return param_; }
    void RefreshShownValue() override;
    void RebuildKeyFrames() override;
    bool HasKeyAt(std::int32_t frame) const override;
    void ApplyKeyButton(bool remove, bool top = true) override;

protected:
    void LayoutOwnControls(int keyButtonsLeft) override;
    QWidget* ValueEdit() const override;

private:
    void OnTextChanged();
    void OnEditLeft();
    void OnStep(int delta);

    SFloatParam* param_;
    float minimum_, maximum_, default_;
    CFloatEdit* edit_;
    CUpDownControl* spin_;
    // Set while a change of the edit's own text is applied to the parameter's keys.
    bool typing_ = false;
};
} // namespace ui
