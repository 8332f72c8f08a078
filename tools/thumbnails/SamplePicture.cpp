/*
 * Converts between the host kit's RGBA images and Qt images, and uses Qt painting for the tool's
 * three pictures: the sample picture the presets animate, the opaque thumbnail made from a render,
 * and a review sheet of thumbnails. Each picture is painted in a Qt format and leaves through
 * FromQImage, which converts it to straight RGBA8888 and copies it row by row into a host-kit
 * image.
 */
#include "SamplePicture.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstring>

namespace thumbnails {
namespace {
// Copies row by row through each image's own row pointer, width times 4 bytes, so the two images'
// row strides need not match.
QImage ToQImage(const hostkit::RgbaImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGBA8888);
    for (std::int32_t y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.Row(y), std::size_t(image.width) * 4);
    return out;
}

hostkit::RgbaImage FromQImage(const QImage& picture) {
    // The premultiplied canvas and the ARGB32 images of this file all become straight RGBA8888
    // here, so the bytes copied below are straight alpha.
    const QImage straight = picture.convertToFormat(QImage::Format_RGBA8888);
    hostkit::RgbaImage image(straight.width(), straight.height());
    for (std::int32_t y = 0; y < image.height; ++y)
        std::memcpy(image.Row(y), straight.constScanLine(y), std::size_t(image.width) * 4);
    return image;
}
} // namespace

hostkit::RgbaImage DrawSamplePicture(std::int32_t size) {
    QImage canvas(size, size, QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // At size 384 the bar spans x 69.1 to 314.9 and y 268.8 to 307.2; the letter's box runs
        // from y 23.0 to 276.5, so the letter overlaps the bar's top slightly.
        const QRectF bar(size * 0.18, size * 0.70, size * 0.64, size * 0.10);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0.0, QColor(255, 150, 30));
        gradient.setColorAt(1.0, QColor(230, 60, 120));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(bar, size * 0.03, size * 0.03);

        QFont font("DejaVu Sans");
        font.setBold(true);
        font.setPixelSize(static_cast<int>(size * 0.62));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, size * 0.06, size, size * 0.66), Qt::AlignCenter, "A");
    }
    return FromQImage(canvas);
}

hostkit::RgbaImage ComposeThumbnail(const hostkit::RgbaImage& rendered, std::int32_t side) {
    // The RGB32 backdrop is opaque, so the render's transparent parts show the gradient and the
    // thumbnail carries no transparency.
    QImage backdrop(rendered.width, rendered.height, QImage::Format_RGB32);
    {
        QPainter painter(&backdrop);
        QLinearGradient gradient(0, 0, 0, rendered.height);
        gradient.setColorAt(0.0, QColor(78, 84, 96));
        gradient.setColorAt(1.0, QColor(28, 30, 36));
        painter.fillRect(backdrop.rect(), gradient);
        painter.drawImage(0, 0, ToQImage(rendered));
    }
    const QImage small =
        backdrop.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Converted to ARGB32 before FromQImage; every alpha value is 255 because the backdrop was
    // opaque.
    return FromQImage(small.convertToFormat(QImage::Format_ARGB32));
}

hostkit::RgbaImage ReviewSheet(const std::vector<hostkit::RgbaImage>& thumbnails, int factor) {
    constexpr int kPerRow = 5;
    constexpr int kGap = 8;
    // Every thumbnail is taken to be as wide as the first. An empty list gives side 0 and rows 0,
    // a sheet only the gap high. With 15 thumbnails of 48 at factor 4: side 192, rows 3, sheet
    // 1008 by 608.
    const int side = thumbnails.empty() ? 0 : thumbnails.front().width * factor;
    const int rows = (static_cast<int>(thumbnails.size()) + kPerRow - 1) / kPerRow;
    QImage sheet(kGap + kPerRow * (side + kGap), kGap + rows * (side + kGap),
                 QImage::Format_ARGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        // scaled with Qt's default fast transformation, so each pixel becomes a sharp factor by
        // factor block.
        const QImage big = ToQImage(thumbnails[i]).scaled(side, side);
        painter.drawImage(kGap + static_cast<int>(i % kPerRow) * (side + kGap),
                          kGap + static_cast<int>(i / kPerRow) * (side + kGap), big);
    }
    // The painter is ended before the sheet is read back.
    painter.end();
    return FromQImage(sheet);
}
} // namespace thumbnails
