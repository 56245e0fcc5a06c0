#include "TransImage.h"

#include <QPainter>

QRegion opaqueRegion(const QImage& source, QColor transparent, int tolerance)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    auto within = [tolerance](int value, int base) { return value >= base && value <= base + tolerance; };
    // Rows come top to bottom and runs left to right, so the rectangles are already in the
    // banded order setRects wants; adding them one by one would merge regions each time.
    QList<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            auto isTransparent = [&](int at) {
                return within(qRed(row[at]), transparent.red()) &&
                       within(qGreen(row[at]), transparent.green()) &&
                       within(qBlue(row[at]), transparent.blue());
            };
            while (x < image.width() && isTransparent(x))
                ++x;
            const int start = x;
            while (x < image.width() && !isTransparent(x))
                ++x;
            if (x > start)
                runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

TTransImage::TTransImage(const QImage& picture, QWidget* parent, QColor transparent, int tolerance)
    : QWidget(parent), m_picture(picture), m_shape(opaqueRegion(picture, transparent, tolerance))
{
    setFixedSize(picture.size());
    QWidget* frame = window();
    frame->setWindowFlags(frame->windowFlags() | Qt::FramelessWindowHint);
    frame->setFixedSize(picture.size());
    frame->setMask(m_shape);
}

void TTransImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}
