/*
 * Builds the export form in the constructor; the accessors read its widgets afterwards. Ok closes
 * the dialog only when a target is entered and the last frame is not before the first. A dialog
 * accepted with Ok therefore always holds both. Browse fills the target from a file or folder
 * chooser that matches the chosen export kind.
 */
#include "ExportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>

namespace studio {
ExportDialog::ExportDialog(std::int32_t first, std::int32_t last, std::int32_t frames,
                           bool haveFfmpeg, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Export"));
    auto* form = new QFormLayout(this);
    first_ = new QSpinBox;
    // Both spin boxes accept only frames of the project; QSpinBox clamps the given first and last
    // into 0 to frames - 1.
    first_->setRange(0, frames - 1);
    first_->setValue(first);
    last_ = new QSpinBox;
    last_->setRange(0, frames - 1);
    last_->setValue(last);
    auto* range = new QHBoxLayout;
    range->addWidget(first_);
    range->addWidget(last_);
    form->addRow(tr("Frames (first, last):"), range);

    kind_ = new QComboBox;
    kind_->addItem(tr("PNG sequence (frame_0000.png ...) into a folder"));
    kind_->addItem(haveFfmpeg ? tr("Video file (.mp4, .mov keeps alpha, .webm keeps alpha)")
                              : tr("Video file (needs ffmpeg, which is not installed)"));
    // Without ffmpeg the video item stays in the list but is disabled, so index 1, which IsVideo
    // tests, cannot be chosen.
    if (!haveFfmpeg)
        if (auto* model = qobject_cast<QStandardItemModel*>(kind_->model()))
            model->item(1)->setEnabled(false);
    form->addRow(tr("Export as:"), kind_);

    target_ = new QLineEdit;
    auto* browse = new QPushButton(tr("Browse…"));
    connect(browse, &QPushButton::clicked, this, &ExportDialog::Browse);
    auto* where = new QHBoxLayout;
    where->addWidget(target_);
    where->addWidget(browse);
    form->addRow(tr("To:"), where);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // When the check fails, Ok does nothing and the dialog stays open without a message.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!target_->text().isEmpty() && Last() >= First())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void ExportDialog::Browse() {
    // For a video it asks for a file name to save; for PNG frames it asks for an existing folder.
    // Either chooser starts from the current text, and cancelling keeps that text.
    const QString chosen =
        IsVideo() ? QFileDialog::getSaveFileName(this, tr("Export video"), target_->text(),
                                                 tr("Video (*.mp4 *.mov *.webm)"))
                  : QFileDialog::getExistingDirectory(this, tr("Export PNG frames into"),
                                                      target_->text());
    if (!chosen.isEmpty())
        target_->setText(chosen);
}

std::int32_t ExportDialog::First() const {
    return first_->value();
}
std::int32_t ExportDialog::Last() const {
    return last_->value();
}
bool ExportDialog::IsVideo() const {
    // Index 1 is the video item, the second one the constructor added.
    return kind_->currentIndex() == 1;
}
QString ExportDialog::Target() const {
    return target_->text();
}
} // namespace studio
