/*
 * Builds a form of spin boxes and combo boxes seeded from the given settings and reads them back
 * into new ProjectSettings when asked. The dialog does no validation of its own: Settings returns
 * whatever the controls hold. The spin box ranges match the bounds that ProjectSettings::Check
 * enforces.
 */
#include "ProjectDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace studio {
namespace {
// Made without a parent; the form row it is added to hands it to the dialog.
QSpinBox* SpinBox(int low, int high, int value, int step = 1) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}
} // namespace

ProjectDialog::ProjectDialog(const ProjectSettings& s, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Project Settings"));
    auto* form = new QFormLayout(this);

    // Steps by 2 because Check requires an even width.
    width_ = SpinBox(2, 16384, s.width, 2);
    height_ = SpinBox(1, 16384, s.height);
    auto* size = new QHBoxLayout;
    size->addWidget(width_);
    size->addWidget(new QLabel(QStringLiteral("×")));
    size->addWidget(height_);
    form->addRow(tr("Frame size:"), size);

    rate_ = new QComboBox;
    // Rows are added in FrameRates order, so a row's index is the same number as rateIndex.
    for (const FrameRate& r : FrameRates())
        rate_->addItem(QStringLiteral("%1 (%2/%3)")
                           .arg(QString::fromUtf8(r.label))
                           .arg(r.numerator)
                           .arg(r.denominator));
    rate_->setCurrentIndex(s.rateIndex);
    form->addRow(tr("Frame rate:"), rate_);

    scan_ = new QComboBox;
    // Each row's data is the videoType value, and the row is looked up by that data, not by its
    // position.
    scan_->addItem(tr("Interlaced, even rows (upper field) first"), 0);
    scan_->addItem(tr("Interlaced, odd rows (lower field) first"), 1);
    scan_->addItem(tr("Progressive"), 2);
    // A videoType that matches no row gives -1, which leaves no row selected.
    scan_->setCurrentIndex(scan_->findData(s.videoType));
    form->addRow(tr("Scan:"), scan_);

    aspectNumerator_ = SpinBox(1, 100000, s.aspectNumerator);
    aspectDenominator_ = SpinBox(1, 100000, s.aspectDenominator);
    auto* aspect = new QHBoxLayout;
    aspect->addWidget(aspectNumerator_);
    aspect->addWidget(new QLabel(QStringLiteral(":")));
    aspect->addWidget(aspectDenominator_);
    form->addRow(tr("Pixel aspect:"), aspect);

    frames_ = SpinBox(1, 1000000, s.clipFrames);
    form->addRow(tr("Clip length (frames):"), frames_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Reads every control into fresh settings; running Check is left to the caller.
ProjectSettings ProjectDialog::Settings() const {
    ProjectSettings s;
    s.width = width_->value();
    s.height = height_->value();
    s.rateIndex = rate_->currentIndex();
    // With no row selected the data is invalid, and toInt gives 0.
    s.videoType = scan_->currentData().toInt();
    s.aspectNumerator = aspectNumerator_->value();
    s.aspectDenominator = aspectDenominator_->value();
    s.clipFrames = frames_->value();
    return s;
}
} // namespace studio
