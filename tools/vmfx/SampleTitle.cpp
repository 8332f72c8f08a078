/*
 * Draws the built-in sample title with QPainter onto a premultiplied RGBA canvas. Every length is
 * scaled by height / 1080, so the layout keeps its proportions at any size. The result is
 * converted to straight alpha and copied row by row into an RgbaImage.
 */
#include "SampleTitle.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace vmfx {
hostkit::RgbaImage DrawSampleTitle(std::int32_t width, std::int32_t height) {
    // The canvas is painted in premultiplied form and converted to straight alpha only once the
    // painting is finished.
    QImage canvas(width, height, QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter lives only inside this block, so it has finished before the canvas is
        // converted below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // One unit is one pixel at 1080 rows; at 540 rows the 190-pixel title font becomes 95
        // pixels.
        const double unit = height / 1080.0;

        // A rounded bar behind the title, blue to violet.
        const QRectF bar(width * 0.12, height * 0.56, width * 0.76, height * 0.12);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0.0, QColor(40, 120, 230));
        gradient.setColorAt(1.0, QColor(170, 60, 210));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(bar, 24 * unit, 24 * unit);

        // A half-transparent disc, so that alpha edges and partial alpha both show.
        painter.setBrush(QColor(255, 170, 30, 170));
        painter.drawEllipse(QPointF(width * 0.82, height * 0.30), 110 * unit, 110 * unit);

        QFont font("DejaVu Sans");
        font.setBold(true);
        font.setPixelSize(static_cast<int>(190 * unit));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, height * 0.22, width, height * 0.34), Qt::AlignCenter,
                         "MOTION FX");

        font.setBold(false);
        font.setPixelSize(static_cast<int>(56 * unit));
        painter.setFont(font);
        painter.drawText(bar, Qt::AlignCenter, "Vantorel sample title");
    }
    const QImage straight = canvas.convertToFormat(QImage::Format_RGBA8888);
    hostkit::RgbaImage image(width, height);
    // Each row of the straight-alpha image is width × 4 bytes of RGBA, copied one row at a time
    // because each image's row start is reached through its own accessor.
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(image.Row(y), straight.constScanLine(y), std::size_t(width) * 4);
    return image;
}
} // namespace vmfx
