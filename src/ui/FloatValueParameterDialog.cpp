#include "ui/FloatValueParameterDialog.h"

namespace ui {
CFloatValueParameterDialog::CFloatValueParameterDialog(CVideoFilterDialog* dialog,
                                                       CGuiDialog* effectPanel,
                                                       const SParamDefinition& definition,
                                                       SFloatParam* param, QWidget* column)
    : CNumberValueParameterDialog(dialog, effectPanel, definition, param, column) {
    setObjectName(QStringLiteral("CFloatValueParameterDialog"));
}
} // namespace ui
