#pragma once

#include <QApplication>
#include <QScreen>
#include <QSize>

// Forms are designed at 120 pixels per inch; sizes scale with the screen's logical DPI.
inline int designScaled(int designPixels)
{
    const QScreen* screen = QApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return qRound(designPixels * dpi / 120.0);
}

inline QSize designScaled(int width, int height)
{
    return {designScaled(width), designScaled(height)};
}
