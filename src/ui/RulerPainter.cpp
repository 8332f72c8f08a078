/*
 * Draws the ruler's ticks, labels and marker into an off-screen image and shows it in the strip
 * through an event filter. Paint lays the ruler out for the strip's size, redraws the image and
 * reports the marker and end x; the strip's own paint events only copy the image.
 */
#include "ui/RulerPainter.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

namespace ui {
namespace {
const QColor kRulerColour(160, 170, 180);
const QColor kMarkerLineColour(153, 0, 0);
const QColor kMarkerFill(71, 71, 71);
} // namespace

void DrawRuler(QImage& picture, const CRuler& ruler) {
    picture.fill(kRulerColour);
    const int h = picture.height();
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const SRulerTick& tick : ruler.Ticks()) {
        // Labelled ticks are long (from h - 5 up to h - 18), others short (to h - 7); labels show
        // the ruler time scale's timecode.
        painter.drawLine(tick.x, h - 5, tick.x, tick.labelled ? h - 18 : h - 7);
        if (tick.labelled)
            painter.drawText(QPoint(tick.x + 3, h - 20),
                             QString::fromStdString(ruler.TimeScale().Timecode(tick.display)));
    }
    const int x = ruler.MarkerX();
    painter.setPen(kMarkerLineColour);
    painter.drawLine(x, 2, x, h);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setBrush(kMarkerFill);
    // The triangle matches the ruler's marker hit rectangle.
    painter.drawPolygon(QPolygon({QPoint(x - 13, 2), QPoint(x + 13, 2), QPoint(x, h - 15)}));
}

CRulerPainter::CRulerPainter(QWidget* strip, CRuler* ruler, std::function<SRulerInput()> inputs,
                             std::function<void(int, int)> painted)
    : QObject(strip), strip_(strip), ruler_(ruler), inputs_(std::move(inputs)),
      painted_(std::move(painted)) {
    // Parented to the strip so it is destroyed with it; the filter takes over the strip's
    // painting.
    strip_->installEventFilter(this);
}

void CRulerPainter::Paint() {
    SRulerInput in = inputs_();
    // The size fields from the inputs are replaced by the strip size less 20 and 4, at least 2
    // each.
    in.width = std::max(strip_->width() - 20, 2);
    in.height = std::max(strip_->height() - 4, 2);
    ruler_->Layout(in);
    const QSize size(in.width, in.height);
    // The image is reallocated only when the size changes.
    if (picture_.size() != size)
        picture_ = QImage(size, QImage::Format_RGB32);
    DrawRuler(picture_, *ruler_);
    strip_->update();
    if (painted_)
        painted_(ruler_->MarkerX(), ruler_->EndX());
}

bool CRulerPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strip_ && event->type() == QEvent::Paint) {
        QPainter painter(strip_);
        painter.fillRect(strip_->rect(), Qt::black);
        // Returning true keeps the strip's own paint handler from running.
        painter.drawImage(Offset(), picture_);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
} // namespace ui
