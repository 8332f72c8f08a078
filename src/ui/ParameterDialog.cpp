/*
 * Gives every parameter row its name label from the definition, spreads key frames from a row to
 * all rows above it, and decides which keys reach the row's value edit and which ones move the
 * current frame.
 */
#include "ui/ParameterDialog.h"

#include "model/ParamDefinition.h"
#include "ui/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/VideoFilterDialog.h"

#include <QKeyEvent>
#include <QLabel>

namespace ui {
CParameterDialog::CParameterDialog(CVideoFilterDialog* dialog, CGuiDialog* effectPanel,
                                   int templateId, const SParamDefinition& definition,
                                   QWidget* column)
    : CGuiDialog(dialog, effectPanel, templateId, column),
      name_(Control<QLabel>(this, kIdParamName)), definition_(&definition) {
    name_->setText(QString::fromUtf8(definition.Label()));
}

void CParameterDialog::AddKeyFrameUpwards(std::int32_t frame) {
    // Walking ParentPanel up to null makes the effect and layer rows show the union of their
    // parameters' keys.
    for (CGuiDialog* p = this; p; p = p->ParentPanel())
        p->KeyFrames().insert(frame);
}

PreTranslateResult CParameterDialog::PreTranslateKey(QWidget* target, QKeyEvent* key) {
    QWidget* edit = ValueEdit();
    const bool editFocused = edit && edit->hasFocus();
    const bool ctrlOnly = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Without an edit (on/off row) the arrows get the base handling. With the edit focused
        // they go to the edit's caret; otherwise they step one frame, and the edit never sees
        // them.
        if (!edit)
            return CGuiDialog::PreTranslateKey(target, key);
        if (editFocused)
            return PreTranslateResult::kDeliver;
        Dialog()->StepFrame(key->key() == Qt::Key_Left ? -1 : 1);
        return PreTranslateResult::kConsume;
    case Qt::Key_Z:
    case Qt::Key_Y:
        if (ctrlOnly && editFocused)
            return PreTranslateResult::kDeliver; // the edit's own undo
        return CGuiDialog::PreTranslateKey(target, key);
    // Delete always reaches its target and is not offered to the windows further up.
    case Qt::Key_Delete:
        return PreTranslateResult::kDeliver;
    default:
        return CGuiDialog::PreTranslateKey(target, key);
    }
}
} // namespace ui
