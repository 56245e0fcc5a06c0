#pragma once

#include "ImageLimits.h"

#include <QByteArrayView>
#include <QImage>

// Decoding of device-independent bitmaps: the body of BMP files, icon entries and the
// bitmaps inside metafiles. Handles 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bit
// fields and top-down rows.
struct DibOptions
{
    // Where the pixels start, counted from the start of the header; -1 means right after
    // the header, masks and palette.
    qint64 pixelOffset = -1;
    // Icon entries store twice their height: the colour bitmap, then a 1-bit AND mask
    // that makes pixels transparent.
    bool icon = false;
};

// Decodes a DIB that starts with its info header. Gives RGB32, or ARGB32 when the
// bitmap carries alpha (bit fields with an alpha mask, icon masks).
bool decodeDib(QByteArrayView dib, const DibOptions& options, QImage& image, QString& error,
               const ImageLimits& limits = {});
