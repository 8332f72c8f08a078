#pragma once
// Common part of the three parameter row panels: the parameter's name and its value at the
// current frame, bound to one parameter of an effect.
#include "ui/GuiDialog.h"

#include <cstdint>

class QLabel;
struct SParamDefinition;

namespace ui {
class CParameterDialog : public CGuiDialog {
    Q_OBJECT
public:
    const SParamDefinition& Definition() const { return *definition_; }
    // Shows the parameter's value at the current frame.
    virtual void RefreshShownValue() = 0;
    // Adds the parameter's key frames to this panel's set and its ancestors'.
    virtual void RebuildKeyFrames() = 0;

protected:
    CParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel, int templateId,
                     const SParamDefinition& definition, QWidget* column);
    void AddKeyFrameUpwards(std::int32_t frame);
    PreTranslateResult PreTranslateKey(QWidget* target, QKeyEvent* key) override;
    // The edit of the panel, or null (on/off panel).
    virtual QWidget* ValueEdit() const { return nullptr; }

    QLabel* name_;

private:
    const SParamDefinition* definition_;
};
} // namespace ui
