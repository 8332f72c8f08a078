/*
 * Declares the check-box row for an on/off integer parameter. The check box is looked up by
 * kIdBoolValue within the row's own panel.
 */
#pragma once
// On/off parameter row panel: name and a check box; no keyframe buttons.
#include "ui/ParameterDialog.h"

class QCheckBox;
struct SIntParam;

namespace ui {
class CBoolValueParameterDialog : public CParameterDialog {
    Q_OBJECT
public:
    CBoolValueParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel,
                              const SParamDefinition& definition, SIntParam* param,
                              QWidget* column);
    SIntParam* Param() const { return param_; }
    void RefreshShownValue() override;
    void RebuildKeyFrames() override;
    bool HasKeyAt(std::int32_t frame) const override;
    // The row has no key buttons, so this override has an empty body.
    void ApplyKeyButton(bool, bool) override {}

protected:
    void LayoutOwnControls(int keyButtonsLeft) override;

private:
    void OnClicked();

    SIntParam* param_;
    QCheckBox* box_;
};
} // namespace ui
