#pragma once
// Edits the project: frame size, rate, scan (progressive or interlaced with either field
// first), pixel aspect and clip length.
#include "ProjectSettings.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace studio {
class ProjectDialog : public QDialog {
    Q_OBJECT
public:
    ProjectDialog(const ProjectSettings& settings, QWidget* parent = nullptr);
    ProjectSettings Settings() const;

private:
    QSpinBox* width_;
    QSpinBox* height_;
    QComboBox* rate_;
    QComboBox* scan_;
    QSpinBox* aspectNumerator_;
    QSpinBox* aspectDenominator_;
    QSpinBox* frames_;
};
} // namespace studio
