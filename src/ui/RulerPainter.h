#pragma once
// Paints the time ruler into the ruler strip above the timeline: ticks, timecode labels and the
// current-position marker, drawn off screen and copied to the strip on every paint.
#include "ui/Ruler.h"

#include <QImage>
#include <QObject>

#include <functional>

class QWidget;

namespace ui {
// Draws the laid-out ruler into picture (its size is the layout's width and height).
void DrawRuler(QImage& picture, const CRuler& ruler);

class CRulerPainter : public QObject {
    Q_OBJECT
public:
    // inputs: zoom, scroll, clip length and current frame at paint time; painted: called after
    // each paint with the marker x and the end of the drawn frames (the timeline paints next).
    CRulerPainter(QWidget* strip, CRuler* ruler, std::function<SRulerInput()> inputs,
                  std::function<void(int markerX, int endX)> painted);

    // Lays the ruler out for the strip's size and paints it now.
    void Paint();
    const QImage& Picture() const { return picture_; }
    // Where the picture sits in the strip: pixel-table index = strip x - Offset().x().
    static QPoint Offset() { return QPoint(0, 2); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* strip_;
    CRuler* ruler_;
    std::function<SRulerInput()> inputs_;
    std::function<void(int, int)> painted_;
    QImage picture_;
};
} // namespace ui
