#pragma once
// Shows the rendered frame over a checkerboard or a chosen colour (so that alpha shows),
// scaled to fit the view or at 100 % (centred, the middle of a larger frame shown).
#include <QColor>
#include <QImage>
#include <QWidget>

namespace studio {
class PreviewView : public QWidget {
    Q_OBJECT
public:
    enum class Zoom { Fit, Actual };

    explicit PreviewView(QWidget* parent = nullptr);

    // A premultiplied image; the view keeps it until the next one.
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    void SetZoom(Zoom zoom);
    Zoom GetZoom() const { return zoom_; }
    // An invalid colour selects the checkerboard.
    void SetBackground(const QColor& colour);
    QColor Background() const { return background_; }
    // Where the frame is drawn in the view.
    QRect FrameRect() const;

    QSize sizeHint() const override { return {640, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    Zoom zoom_ = Zoom::Fit;
    QColor background_;
    QImage checker_;
};
} // namespace studio
