#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

// The visible region of a picture: every maximal run of non-transparent pixels of a row
// becomes a one-pixel-high rectangle. A pixel is transparent when each of its red, green and
// blue values lies between the transparent colour's value and that value plus the tolerance.
QRegion opaqueRegion(const QImage& image, QColor transparent, int tolerance = 0);

// A picture made ready for a shaped window: its visible region, and the picture in the format
// the window paints without converting it each time. Making one needs no widgets, so it may be
// done on another thread.
struct ShapedPicture
{
    QImage picture;
    QRegion shape;
};
ShapedPicture shapePicture(const QImage& picture, QColor transparent = Qt::white,
                           int tolerance = 0);

// A picture that makes its top-level window borderless, sized to the picture and shaped so
// that its transparent colour (white by default) lets the desktop show through. The shape is
// given to the window (its native window is created for it), so that the picture is painted
// unclipped, in one piece.
class TTransImage : public QWidget
{
    Q_OBJECT
public:
    explicit TTransImage(const QImage& picture, QWidget* parent = nullptr,
                         QColor transparent = Qt::white, int tolerance = 0);
    explicit TTransImage(const ShapedPicture& shaped, QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    QRegion shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QRegion m_shape;
};
