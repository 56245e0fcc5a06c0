#include "TransImage.h"

#include <QPainter>
#include <QWindow>

QRegion opaqueRegion(const QImage& source, QColor transparent, int tolerance)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    auto within = [tolerance](int value, int base) {
        return unsigned(value - base) <= unsigned(tolerance);
    };
    const int red = transparent.red(), green = transparent.green(), blue = transparent.blue();
    auto isTransparent = [&](QRgb pixel) {
        return within(qRed(pixel), red) && within(qGreen(pixel), green) &&
               within(qBlue(pixel), blue);
    };
    // Rows come top to bottom and runs left to right, so the rectangles are already in the
    // banded order setRects wants; adding them one by one would merge regions each time.
    QList<QRect> runs;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && isTransparent(row[x]))
                ++x;
            const int start = x;
            while (x < width && !isTransparent(row[x]))
                ++x;
            if (x > start)
                runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

ShapedPicture shapePicture(const QImage& picture, QColor transparent, int tolerance)
{
    // The formats the backing store takes as they are; any other one, such as a colour map,
    // would be converted on every paint.
    return {picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32),
            opaqueRegion(picture, transparent, tolerance)};
}

TTransImage::TTransImage(const QImage& picture, QWidget* parent, QColor transparent, int tolerance)
    : TTransImage(shapePicture(picture, transparent, tolerance), parent)
{}

TTransImage::TTransImage(const ShapedPicture& shaped, QWidget* parent)
    : QWidget(parent), m_picture(shaped.picture), m_shape(shaped.shape)
{
    setFixedSize(m_picture.size());
    QWidget* frame = window();
    frame->setWindowFlags(frame->windowFlags() | Qt::FramelessWindowHint);
    frame->setFixedSize(m_picture.size());
    // The shape goes to the window only, not to painting: a widget mask would clip the picture
    // to hundreds of runs, which Qt paints run by run on worker threads, waiting for them,
    // instead of copying the picture in one piece.
    frame->winId();
    frame->windowHandle()->setMask(m_shape);
}

void TTransImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}
