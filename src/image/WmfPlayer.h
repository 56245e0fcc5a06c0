#pragma once

#include "ImageLimits.h"

#include <QImage>

// Windows metafiles, played onto a white picture through QPainter. The common drawing
// records are played (window, pens, brushes, fonts, lines, polygons, rectangles, ellipses,
// arcs, text, bitmaps); every other record is skipped, never executed.
//
// The picture size comes from the placeable header (at 96 pixels an inch) or, without
// one, from the window extent in logical units. Text needs a QGuiApplication for its
// fonts; without one, text records are skipped.
bool decodeWmf(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits = {});
