#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QWidget;

// Tells a right click from a right-button drag: a right press followed by a move of at
// least the drag distance with the button still down starts a drag; a release before that
// is a click, which opens the context menu. Pressing another button forgets the press; a
// move without the right button ends the wait for its release.
class TRightDragGesture
{
public:
    enum class Outcome { None, StartDrag, ContextMenu };

    explicit TRightDragGesture(int dragDistance) : m_dragDistance(dragDistance) {}

    void Press(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
    Outcome Move(Qt::MouseButtons buttons, QPoint pos);
    Outcome Release(Qt::MouseButton button);

    // A right press waits for its release or its drag.
    bool Pressed() const { return m_state == State::Pressed; }
    // A drag started by the right button has not seen the button's release yet.
    bool Dragging() const { return m_state == State::Dragging; }
    QPoint PressPos() const { return m_pressPos; }

private:
    enum class State { Idle, Pressed, Dragging };
    int m_dragDistance;
    State m_state = State::Idle;
    QPoint m_pressPos;
};

// Right-button drags for the viewport of an item view. Platforms that open context menus
// on the right press would never let such a drag start: the filter holds the context menu
// of a right press back, starts a drag when the mouse moves far enough with the button down
// and sends the held-back menu only when the button is released without a drag. Keyboard
// menus pass untouched.
class TRightDragFilter : public QObject
{
    Q_OBJECT
public:
    // startDrag: runs the drag of what was pressed at a viewport point.
    TRightDragFilter(QWidget* viewport, std::function<void(QPoint pressPos)> startDrag);

    void setEnabled(bool enabled) { m_enabled = enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_viewport;
    std::function<void(QPoint)> m_startDrag;
    TRightDragGesture m_gesture;
    bool m_enabled = true;
};
