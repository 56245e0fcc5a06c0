/*
 * Cancels a running Qt drag on Escape or on a press of any mouse button other than the one that
 * started it. Exec makes the source the active one and installs it as an application-wide event
 * filter for the length of QDrag::exec. It keeps the source it replaces in m_outer, so nested
 * drags restore it afterwards, and the destructor restores it too while the source is still
 * active.
 */
#include "ShellDropSource.h"

#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
TDropSource_shlvtv*& activeSource()
{
    static TDropSource_shlvtv* source = nullptr;
    return source;
}
} // namespace

TDragContinue QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons,
                                Qt::MouseButton dragButton)
{
    // Example: dragging with the left button while the right one is also held gives Cancel; with
    // only the left held, Continue; with none, Drop.
    if (escapePressed || (buttons & ~Qt::MouseButtons(dragButton)))
        return TDragContinue::Cancel;
    return buttons & dragButton ? TDragContinue::Continue : TDragContinue::Drop;
}

TDropSource_shlvtv::TDropSource_shlvtv(Qt::MouseButton button) : m_button(button) {}

TDropSource_shlvtv::~TDropSource_shlvtv()
{
    if (activeSource() == this)
        activeSource() = m_outer;
}

TDropSource_shlvtv* TDropSource_shlvtv::Active()
{
    return activeSource();
}

Qt::DropAction TDropSource_shlvtv::Exec(QDrag& drag, Qt::DropActions actions)
{
    m_outer = activeSource();
    activeSource() = this;
    qApp->installEventFilter(this);
    const Qt::DropAction action = drag.exec(actions);
    qApp->removeEventFilter(this);
    activeSource() = m_outer;
    return action;
}

bool TDropSource_shlvtv::eventFilter(QObject* watched, QEvent* event)
{
    bool escape = false;
    Qt::MouseButtons buttons;
    switch (event->type()) {
    case QEvent::KeyPress:
        escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        // A key press carries no button state, so the dragging button is counted as held; a key
        // alone never reads as a release.
        buttons = QGuiApplication::mouseButtons() | m_button;
        break;
    case QEvent::MouseButtonPress:
        buttons = static_cast<QMouseEvent*>(event)->buttons() | m_button;
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // Releases end the drag in the platform's own handling; only cancels are added here.
    if (QueryContinueDrag(escape, buttons, m_button) != TDragContinue::Cancel)
        return QObject::eventFilter(watched, event);
    QDrag::cancel();
    return true;
}
