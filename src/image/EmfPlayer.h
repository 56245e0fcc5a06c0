#pragma once

#include "ImageLimits.h"

#include <QImage>

// Enhanced metafiles, played onto a white picture through QPainter. The common records are
// played (window and viewport, map modes, pens, brushes, fonts, lines, polylines, polygons
// and Bézier curves in 16- and 32-bit points, rectangles, ellipses, arcs, text, stretched
// bitmaps, saved states); every other record is skipped, never executed.
//
// The picture size comes from the header's frame (at 96 pixels an inch) or, without one,
// from its bounds in device pixels. Text needs a QGuiApplication for its fonts; without
// one, text records are skipped.
bool decodeEmf(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits = {});
