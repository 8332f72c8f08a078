#pragma once
// Asks what to export: the frame range, and a folder of PNG frames or a video file (offered
// when ffmpeg is installed).
#include <QDialog>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace studio {
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(std::int32_t first, std::int32_t last, std::int32_t frames, bool haveFfmpeg,
                 QWidget* parent = nullptr);
    std::int32_t First() const;
    std::int32_t Last() const;
    bool IsVideo() const;
    // The folder for PNG frames, or the video file.
    QString Target() const;

private:
    void Browse();

    QSpinBox* first_;
    QSpinBox* last_;
    QComboBox* kind_;
    QLineEdit* target_;
};
} // namespace studio
