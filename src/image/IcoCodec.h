#pragma once

#include "ImageLimits.h"

#include <QImage>

// Windows icons and cursors: the largest entry (then the deepest), as a bitmap with its
// AND mask or as an embedded PNG.
bool decodeIco(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits = {});
