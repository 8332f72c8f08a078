#pragma once
// The float parameter row panel.
#include "ui/NumberValueParameterDialog.h"

namespace ui {
class CFloatValueParameterDialog : public CNumberValueParameterDialog<SFloatRowKind> {
    Q_OBJECT
public:
    CFloatValueParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel,
                               const SParamDefinition& definition, SFloatParam* param,
                               QWidget* column);
};
} // namespace ui
