#include "ContactSheet.h"

#include "hostkit/Png.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vmfx {
namespace {
QImage ToQImage(const hostkit::RgbaImage& image) {
    QImage q(image.width, image.height, QImage::Format_RGBA8888);
    for (std::int32_t y = 0; y < image.height; ++y)
        std::memcpy(q.scanLine(y), image.Row(y), std::size_t(image.width) * 4);
    return q;
}
} // namespace

void ContactSheet::Add(std::int32_t frame, const hostkit::RgbaImage& image) {
    const QImage scaled =
        ToQImage(image)
            .scaledToWidth(std::min(tileWidth_, image.width), Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGBA8888);
    hostkit::RgbaImage tile(scaled.width(), scaled.height());
    for (std::int32_t y = 0; y < tile.height; ++y)
        std::memcpy(tile.Row(y), scaled.constScanLine(y), std::size_t(tile.width) * 4);
    tiles_.push_back({frame, std::move(tile)});
}

bool ContactSheet::Write(const std::string& path, std::string& error) const {
    if (tiles_.empty()) {
        error = "no frame for the contact sheet";
        return false;
    }
    const int tileW = tiles_.front().image.width;
    const int tileH = tiles_.front().image.height;
    const int columns = std::min<int>(6, static_cast<int>(tiles_.size()));
    const int rows = static_cast<int>((tiles_.size() + columns - 1) / columns);
    const int gap = 8, label = 22;
    QImage sheet(columns * (tileW + gap) + gap, rows * (tileH + label + gap) + gap,
                 QImage::Format_RGBA8888);
    sheet.fill(QColor(32, 32, 32));
    QPainter painter(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    painter.setFont(font);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int x = gap + static_cast<int>(i % columns) * (tileW + gap);
        const int y = gap + static_cast<int>(i / columns) * (tileH + label + gap);
        // Checkerboard under the frame so transparent parts read as such.
        for (int cy = 0; cy < tileH; cy += 16)
            for (int cx = 0; cx < tileW; cx += 16)
                painter.fillRect(
                    x + cx, y + label + cy, std::min(16, tileW - cx), std::min(16, tileH - cy),
                    ((cx / 16 + cy / 16) % 2) ? QColor(90, 90, 90) : QColor(60, 60, 60));
        painter.drawImage(x, y + label, ToQImage(tiles_[i].image));
        painter.setPen(Qt::white);
        painter.drawText(x, y, tileW, label, Qt::AlignLeft | Qt::AlignVCenter,
                         QString("frame %1").arg(tiles_[i].frame));
    }
    painter.end();
    const QImage rgba = sheet.convertToFormat(QImage::Format_RGBA8888);
    hostkit::RgbaImage out(rgba.width(), rgba.height());
    for (std::int32_t y = 0; y < out.height; ++y)
        std::memcpy(out.Row(y), rgba.constScanLine(y), std::size_t(out.width) * 4);
    return hostkit::WritePng(path, out, error);
}
} // namespace vmfx
