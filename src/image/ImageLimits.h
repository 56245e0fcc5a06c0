#pragma once

#include <QImage>
#include <QString>

// Bounds every decoder enforces before it allocates a picture, so that a lying header
// cannot make us allocate gigabytes or loop for minutes.
struct ImageLimits
{
    int maxSide = 32768;
    qint64 maxBytes = qint64(512) << 20; // decoded size at 4 bytes a pixel
};

// Checks a picture's size against the limits; false with a message when it does not fit.
bool checkImageSize(qint64 width, qint64 height, const ImageLimits& limits, QString& error);

// A new picture of the given size, or a null picture with a message when the size is
// refused or memory runs out.
QImage newImage(qint64 width, qint64 height, QImage::Format format, const ImageLimits& limits,
                QString& error);
