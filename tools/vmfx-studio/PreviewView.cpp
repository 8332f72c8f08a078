/*
 * Paints the current image centred in the widget, at its own size or scaled by FrameRect in fit
 * mode. Under it goes a solid colour or a tiled checkerboard, filled only where the frame lies.
 */
#include "PreviewView.h"

#include <QPainter>

namespace studio {
PreviewView::PreviewView(QWidget* parent)
    : QWidget(parent), checker_(16, 16, QImage::Format_RGB32) {
    // Allowed because paintEvent fills the whole widget before drawing anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 90);
    // One tile of the checkerboard, two 8-pixel squares of each grey.
    QPainter p(&checker_);
    // A light grey base with dark squares at top left and bottom right; the brush repeats this
    // tile.
    p.fillRect(0, 0, 16, 16, QColor(204, 204, 204));
    p.fillRect(0, 0, 8, 8, QColor(153, 153, 153));
    p.fillRect(8, 8, 8, 8, QColor(153, 153, 153));
}

void PreviewView::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void PreviewView::SetZoom(Zoom zoom) {
    zoom_ = zoom;
    update();
}

void PreviewView::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

QRect PreviewView::FrameRect() const {
    if (image_.isNull())
        return {};
    QSize size = image_.size();
    if (zoom_ == Zoom::Fit)
        size.scale(this->size(), Qt::KeepAspectRatio);
    // Centring can give negative offsets: a 1920-wide frame at 100 % in a 1000-wide view starts at
    // x = -460.
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 40));
    const QRect target = FrameRect();
    if (target.isEmpty())
        return;
    // Clipped to the widget, so the background is filled only under the visible part of the frame.
    const QRect visible = target.intersected(rect());
    if (background_.isValid())
        p.fillRect(visible, background_);
    else
        p.fillRect(visible, QBrush(checker_));
    // Smoothing is used only when the frame is scaled; at 100 % pixels are drawn as they are.
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ == Zoom::Fit);
    p.drawImage(target, image_);
}
} // namespace studio
