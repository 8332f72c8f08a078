#pragma once
// Integer and float parameter row panels: name, drag edit, up-down control and keyframe
// buttons.
#include "ui/ParameterDialog.h"

struct SIntParam;
struct SFloatParam;

namespace ui {
class CIntEdit;
class CFloatEdit;
class CUpDownControl;

class CIntValueParameterDialog : public CParameterDialog {
    Q_OBJECT
public:
    CIntValueParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel,
                             const SParamDefinition& definition, SIntParam* param, QWidget* column);
    SIntParam* Param() const { return param_; }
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

    SIntParam* param_;
    std::int32_t minimum_, maximum_, default_;
    CIntEdit* edit_;
    CUpDownControl* spin_;
    // Set while a change of the edit's own text is applied to the parameter's keys.
    bool typing_ = false;
};
} // namespace ui
