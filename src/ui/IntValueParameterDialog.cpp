/*
 * Int parameter row: reading, stepping, keying and layout all come from
 * CNumberValueParameterDialog with SIntRowKind; the constructor only names the widget.
 */
#include "ui/IntValueParameterDialog.h"

namespace ui {
CIntValueParameterDialog::CIntValueParameterDialog(CVideoFilterDialog* dialog,
                                                   CGuiDialog* effectPanel,
                                                   const SParamDefinition& definition,
                                                   SIntParam* param, QWidget* column)
    : CNumberValueParameterDialog(dialog, effectPanel, definition, param, column) {
    setObjectName(QStringLiteral("CIntValueParameterDialog"));
}
} // namespace ui
