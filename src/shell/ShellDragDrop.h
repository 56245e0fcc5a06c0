#pragma once

#include "platform/DropEffects.h"

#include <QElapsedTimer>
#include <QListView>
#include <QModelIndex>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QDropEvent;
class QMimeData;
class QRubberBand;

// The icon views of the shell list: a QListView whose drags the list starts itself.
class TPTShellIconView : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;
    std::function<void(Qt::DropActions)> OnStartDrag;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

// Where the point of a drag is in one view: the folder a drop there goes into (empty: none),
// the entry to highlight and the effects a drop there may have.
struct TShellDropTarget
{
    QByteArray folder;
    QModelIndex highlight;
    int effects = DropEffect::All;
};

// The menu of a drop made with the right button: Copy Here, Move Here, Link Here (those the
// drop allows enabled, the default one marked) and Cancel. The effect chosen, None for
// Cancel or no choice.
int AskDropEffect(int allowed, int defaultEffect, QWidget* parent, const QPoint& globalPos);

// One step of automatic scrolling while dragging: -1, 0 or 1 each way when the point is
// within 26 pixels of the left or right edge or 20 pixels of the top or bottom.
QPoint DragScrollStep(const QRect& viewport, const QPoint& point);

// Drag and drop of files for one view of the shell tree or list: starts drags of its items
// (data object of the items, effects their folder allows) and accepts drops of files from
// anywhere, choosing copy, move or link by the keys and volumes, highlighting the target
// entry and scrolling near the edges. Drops run through the file-operation engine.
class TShellDragDrop : public QObject
{
    Q_OBJECT
public:
    // targetAt: the target under a viewport point; fromSelf tells whether the drag came from
    // this control, rightButton whether the right button drags. afterDrop runs once a drop's
    // operation has ended.
    using TargetAt =
        std::function<TShellDropTarget(const QPoint& point, bool fromSelf, bool rightButton)>;
    TShellDragDrop(QAbstractItemView* view, TargetAt targetAt, std::function<void()> afterDrop);

    void setDropEnabled(bool enabled);

    // Runs a drag of the data (owned by the drag) with the button that started it; true when
    // it was dropped somewhere.
    bool startDrag(QMimeData* data, int allowedEffects, Qt::MouseButton button);

    // At most one scroll step per this many milliseconds.
    static constexpr int ScrollIntervalMs = 100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dragMoved(QDropEvent* event, bool entering);
    void dropped(QDropEvent* event);
    void setHighlight(const QModelIndex& index);
    void autoScroll(const QPoint& point);

    QAbstractItemView* m_view;
    TargetAt m_targetAt;
    std::function<void()> m_afterDrop;
    QWidget* m_viewport;
    QRubberBand* m_highlight;
    QPersistentModelIndex m_highlighted;
    QElapsedTimer m_lastScroll;
    bool m_dragging = false;
    // The buttons of the drag that entered last.
    Qt::MouseButtons m_enterButtons;
};
