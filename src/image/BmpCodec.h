#pragma once

#include "ImageLimits.h"
#include "SaveOptions.h"

#include <QByteArray>
#include <QImage>

// Windows bitmap files.
bool decodeBmp(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits = {});

// Writes 24-bit colour, or a palette of 4 bits (16 colours or fewer) or 8 bits.
QByteArray encodeBmp(const QImage& image, const SaveOptions& options);
