/*
 * Builds a contact sheet in a single QImage. The constructor fixes the sampling step, the tile
 * size and the grid. Add paints each wanted frame into its slot and records its number. Write
 * draws the labels only at that point and saves the sheet as a PNG through an atomic write. Wants
 * and Add both map a render index to a slot by dividing by the same step_, so only multiples of
 * step_ land on tiles.
 */
#include "ContactSheet.h"

#include "hostkit/AtomicFile.h"

#include "hostkit/Png.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace vmfx {
namespace {
constexpr int kGap = 8;
constexpr int kLabel = 22;

QImage ToQImage(const hostkit::RgbaImage& image) {
    // A view of the picture's rows; the image does not outlive the call that scales it.
    return QImage(image.pixels.data(), image.width, image.height, image.width * 4,
                  QImage::Format_RGBA8888);
}
} // namespace

ContactSheet::ContactSheet(std::int64_t frames, std::int32_t step, std::int32_t tileWidth,
                           std::int32_t frameWidth, std::int32_t frameHeight) {
    // Any non-positive input leaves step_ at 0 and sheet_ null, so Wants is false, Add does
    // nothing and Write reports that no frame was taken.
    if (step <= 0 || frames <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return;
    // The smallest multiple of step that keeps the tile count within kMaxTiles.
    const std::int64_t wanted = (frames + step - 1) / step;
    // For 1000 frames at step 1 there are 1000 wanted tiles, which gives 34 times the step, so
    // step_ is 34 and slots_ is ceil(1000/34) = 30.
    step_ = std::int64_t(step) * ((wanted + kMaxTiles - 1) / kMaxTiles);
    slots_ = (frames + step_ - 1) / step_;
    tileW_ = std::min(tileWidth, frameWidth);
    // Tile height follows the frame's shape and is never below 1: a 1920x1080 frame at tile width
    // 320 gives 180.
    tileH_ = std::max(1, int(std::int64_t(frameHeight) * tileW_ / frameWidth));
    const int columns = int(std::min<std::int64_t>(kColumns, slots_));
    const int rows = int((slots_ + columns - 1) / columns);
    // Each grid row is a label strip, a tile and a gap; there are at most kColumns columns, with
    // an outer margin of kGap.
    sheet_ = QImage(columns * (tileW_ + kGap) + kGap, rows * (tileH_ + kLabel + kGap) + kGap,
                    QImage::Format_RGBA8888);
    sheet_.fill(QColor(32, 32, 32));
    labels_.assign(std::size_t(slots_), -1);
}

QRect ContactSheet::TileRect(std::int64_t slot) const {
    const int columns = int(std::min<std::int64_t>(kColumns, slots_));
    const int x = kGap + int(slot % columns) * (tileW_ + kGap);
    const int y = kGap + int(slot / columns) * (tileH_ + kLabel + kGap);
    // The rectangle leaves out the label strip above it, where Write places the frame number.
    return QRect(x, y + kLabel, tileW_, tileH_);
}

void ContactSheet::Add(std::int64_t index, std::int64_t frame, const hostkit::RgbaImage& image) {
    const std::int64_t slot = step_ > 0 ? index / step_ : -1;
    if (slot < 0 || slot >= slots_ || sheet_.isNull())
        return;
    const QImage tile =
        ToQImage(image).scaled(tileW_, tileH_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect r = TileRect(slot);
    // Checkerboard cells are 16 pixels, and the last cells in each row and column are cut to fit
    // the tile.
    QPainter painter(&sheet_);
    // Checkerboard under the frame so transparent parts read as such.
    for (int cy = 0; cy < r.height(); cy += 16)
        for (int cx = 0; cx < r.width(); cx += 16)
            painter.fillRect(r.x() + cx, r.y() + cy, std::min(16, r.width() - cx),
                             std::min(16, r.height() - cy),
                             ((cx / 16 + cy / 16) % 2) ? QColor(90, 90, 90) : QColor(60, 60, 60));
    painter.drawImage(r.topLeft(), tile);
    labels_[std::size_t(slot)] = frame;
}

bool ContactSheet::Write(const std::string& path, std::string& error) {
    if (sheet_.isNull() ||
        std::none_of(labels_.begin(), labels_.end(), [](std::int64_t f) { return f >= 0; })) {
        error = "no frame for the contact sheet";
        return false;
    }
    {
        // The painter lives in its own block so that it has finished with sheet_ before the scan
        // lines are copied out below.
        QPainter painter(&sheet_);
        QFont font("DejaVu Sans");
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (std::size_t slot = 0; slot < labels_.size(); ++slot)
            if (labels_[slot] >= 0) {
                const QRect r = TileRect(std::int64_t(slot));
                painter.drawText(r.x(), r.y() - kLabel, r.width(), kLabel,
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 QString("frame %1").arg(labels_[slot]));
            }
    }
    hostkit::RgbaImage out(sheet_.width(), sheet_.height());
    // Each scan line's width·4 bytes go into the matching row of the RGBA buffer that the PNG
    // writer takes.
    for (std::int32_t y = 0; y < out.height; ++y)
        std::memcpy(out.Row(y), sheet_.constScanLine(y), std::size_t(out.width) * 4);
    return hostkit::WriteAtomically(
        path,
        [&](const std::string& temporary, std::string& e) {
            if (hostkit::WritePng(temporary, out, e))
                return true;
            // Name the real file, not the temporary one.
            if (const std::size_t at = e.find(temporary); at != std::string::npos)
                e.replace(at, temporary.size(), path);
            return false;
        },
        error);
}
} // namespace vmfx
