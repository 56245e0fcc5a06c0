#pragma once

#include <QRect>
#include <QString>

// The stored position and size of a form (-1 where not stored) and the screen resolution
// text it was saved on.
struct StoredFormBounds
{
    int left = -1;
    int top = -1;
    int width = -1;
    int height = -1;
    QString screenRes;
};

// "%dx%d" of a screen size, e.g. "1024x768".
QString ScreenResText(const QSize& screen);

// Where a form goes on restore. With nothing stored a centred form is centred at its size
// and any other form pushed back inside the screen; a form saved on another resolution is
// pushed inside where its size allows, one saved on this resolution keeps at least 20
// pixels on the screen.
QRect RestoredFormBounds(const StoredFormBounds& stored, const QSize& screen, const QRect& current,
                         bool centered);
