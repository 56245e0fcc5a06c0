/*
 * Enforces ImageLimits. checkImageSize tests the sides and then the size at 4 bytes a pixel, and
 * newImage allocates only once that check passes.
 */
#include "ImageLimits.h"

bool checkImageSize(qint64 width, qint64 height, const ImageLimits& limits, QString& error)
{
    if (width <= 0 || height <= 0) {
        error = QStringLiteral("the picture has no pixels (%1 x %2)").arg(width).arg(height);
        return false;
    }
    if (width > limits.maxSide || height > limits.maxSide) {
        error = QStringLiteral("the picture is larger than %1 pixels on a side (%2 x %3)")
                    .arg(limits.maxSide)
                    .arg(width)
                    .arg(height);
        return false;
    }
    // With the defaults, 20000 x 10000 needs 800,000,000 bytes, which is above 536,870,912, so it
    // is refused as more than 512 MiB.
    if (width * height * 4 > limits.maxBytes) {
        error = QStringLiteral("the picture would take more than %1 MiB (%2 x %3)")
                    .arg(limits.maxBytes >> 20)
                    .arg(width)
                    .arg(height);
        return false;
    }
    return true;
}

QImage newImage(qint64 width, qint64 height, QImage::Format format, const ImageLimits& limits,
                QString& error)
{
    if (!checkImageSize(width, height, limits, error))
        return {};
    // The int casts lose nothing, because both sides have passed the check against maxSide, which
    // is an int.
    QImage image(int(width), int(height), format);
    if (image.isNull())
        error = QStringLiteral("out of memory for a %1 x %2 picture").arg(width).arg(height);
    return image;
}
