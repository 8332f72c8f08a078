/*
 * Binds the number row panel to SIntRowKind, so an int parameter gets integer text, truncated
 * limits and whole-number steps.
 */
#pragma once
// The int parameter row panel.
#include "ui/NumberValueParameterDialog.h"

namespace ui {
class CIntValueParameterDialog : public CNumberValueParameterDialog<SIntRowKind> {
    Q_OBJECT
public:
    CIntValueParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel,
                             const SParamDefinition& definition, SIntParam* param, QWidget* column);
};
} // namespace ui
