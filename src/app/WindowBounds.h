#pragma once

#include <QRect>

class QMdiSubWindow;

// The bounds an MDI child has while neither minimized nor maximized, kept up to date as it
// moves, so that a minimized or maximized window can be stored with the size it returns to.
void trackNormalBounds(QMdiSubWindow* window);
QRect normalBounds(const QMdiSubWindow* window);
