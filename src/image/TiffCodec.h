#pragma once

#include "ImageLimits.h"
#include "SaveOptions.h"

#include <QByteArray>
#include <QImage>

// TIFF pictures in strips, first page only: bilevel, grey, palette and RGB(A) at 1 to 16
// bits, uncompressed, LZW (with or without the horizontal predictor), PackBits or Deflate.
bool decodeTiff(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits = {});

// Writes 24-bit RGB, or a palette of 4 bits (16 colours or fewer) or 8 bits; LZW unless
// options.tiffLzw is false.
QByteArray encodeTiff(const QImage& image, const SaveOptions& options);
