#include "RightButtonDrag.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

void TRightDragGesture::Press(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos)
{
    if (button == Qt::RightButton && buttons == Qt::RightButton) {
        m_state = State::Pressed;
        m_pressPos = pos;
    } else {
        m_state = State::Idle;
    }
}

TRightDragGesture::Outcome TRightDragGesture::Move(Qt::MouseButtons buttons, QPoint pos)
{
    if (m_state == State::Idle)
        return Outcome::None;
    // The release went elsewhere (another window took the mouse, or the drop).
    if (!(buttons & Qt::RightButton)) {
        m_state = State::Idle;
        return Outcome::None;
    }
    if (m_state == State::Dragging || (pos - m_pressPos).manhattanLength() < m_dragDistance)
        return Outcome::None;
    m_state = State::Dragging;
    return Outcome::StartDrag;
}

TRightDragGesture::Outcome TRightDragGesture::Release(Qt::MouseButton button)
{
    if (button != Qt::RightButton || m_state == State::Idle)
        return Outcome::None;
    const bool click = m_state == State::Pressed;
    m_state = State::Idle;
    return click ? Outcome::ContextMenu : Outcome::None;
}

TRightDragFilter::TRightDragFilter(QWidget* viewport, std::function<void(QPoint)> startDrag)
    : QObject(viewport), m_viewport(viewport), m_startDrag(std::move(startDrag)),
      m_gesture(QApplication::startDragDistance())
{
    viewport->installEventFilter(this);
}

bool TRightDragFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport || !m_enabled)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_gesture.Press(mouse->button(), mouse->buttons(), mouse->position().toPoint());
        return false; // the view selects what was pressed
    }
    case QEvent::ContextMenu:
        // The menu of a right press waits for the release.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse &&
               m_gesture.Pressed();
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_gesture.Move(mouse->buttons(), mouse->position().toPoint()) ==
            TRightDragGesture::Outcome::StartDrag)
            m_startDrag(m_gesture.PressPos());
        // Neither a rubber band nor the view's own drag follows a right press, also after
        // its drag has ended and until the button comes up.
        return m_gesture.Pressed() || m_gesture.Dragging();
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_gesture.Release(mouse->button()) == TRightDragGesture::Outcome::ContextMenu)
            // After the view has seen the release, as a click's menu would come.
            QCoreApplication::postEvent(
                m_viewport,
                new QContextMenuEvent(QContextMenuEvent::Mouse, mouse->position().toPoint(),
                                      mouse->globalPosition().toPoint(), mouse->modifiers()));
        return false;
    }
    default:
        return false;
    }
}
