/*
 * Keeps the last normal geometry of an MDI child in a dynamic property. An event filter owned by
 * the window copies the geometry after each move or resize, and normalBounds reads it back,
 * falling back to the current geometry when nothing was stored.
 */
#include "WindowBounds.h"

#include <QEvent>
#include <QMdiSubWindow>

namespace {
const char* const NormalBoundsProperty = "normalBounds";

class NormalBoundsTracker : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            auto* window = static_cast<QMdiSubWindow*>(watched);
            // Moves and resizes made while minimized or maximized are ignored, so the property
            // keeps the bounds the window returns to.
            if (!(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
                window->setProperty(NormalBoundsProperty, window->geometry());
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void trackNormalBounds(QMdiSubWindow* window)
{
    window->installEventFilter(new NormalBoundsTracker(window));
}

QRect normalBounds(const QMdiSubWindow* window)
{
    const QVariant stored = window->property(NormalBoundsProperty);
    return stored.isValid() ? stored.toRect() : window->geometry();
}
