#include "ShellDragDrop.h"

#include "platform/ClipboardFormats.h"
#include "platform/DropEffects.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QRubberBand>
#include <QScrollBar>
#include <QTimer>

namespace {
constexpr int sideMargin = 26;
constexpr int endMargin = 20;

struct DropChoice
{
    ClipboardFormats::Files files;
    QByteArray folder;
    int effect = DropEffect::None;
};
} // namespace

void TPTShellIconView::startDrag(Qt::DropActions supportedActions)
{
    if (OnStartDrag)
        OnStartDrag(supportedActions);
    else
        QListView::startDrag(supportedActions);
}

QPoint DragScrollStep(const QRect& viewport, const QPoint& point)
{
    const int dx = point.x() < viewport.left() + sideMargin    ? -1
                   : point.x() > viewport.right() - sideMargin ? 1
                                                               : 0;
    const int dy = point.y() < viewport.top() + endMargin      ? -1
                   : point.y() > viewport.bottom() - endMargin ? 1
                                                               : 0;
    return {dx, dy};
}

TShellDragDrop::TShellDragDrop(QAbstractItemView* view, TargetAt targetAt,
                               std::function<void()> afterDrop)
    : QObject(view), m_view(view), m_targetAt(std::move(targetAt)),
      m_afterDrop(std::move(afterDrop)), m_viewport(view->viewport()),
      m_highlight(new QRubberBand(QRubberBand::Rectangle, view->viewport()))
{
    m_highlight->setObjectName(QStringLiteral("dropHighlight"));
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_viewport->installEventFilter(this);
}

void TShellDragDrop::setDropEnabled(bool enabled)
{
    m_viewport->setAcceptDrops(enabled);
}

bool TShellDragDrop::startDrag(QMimeData* data, int allowedEffects)
{
    auto* drag = new QDrag(m_view);
    drag->setMimeData(data);
    m_dragging = true;
    const Qt::DropAction action = drag->exec(ToDropActions(allowedEffects));
    m_dragging = false;
    drag->deleteLater();
    return action != Qt::IgnoreAction;
}

bool TShellDragDrop::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the viewport remembered at the start: events still reach the filter
    // while the view is being destroyed.
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
        return dragMoved(static_cast<QDropEvent*>(event), true);
    case QEvent::DragMove:
        return dragMoved(static_cast<QDropEvent*>(event), false);
    case QEvent::DragLeave:
        setHighlight({});
        return true;
    case QEvent::Drop:
        dropped(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

namespace {
DropChoice chooseDrop(QDropEvent* event, const TShellDropTarget& target)
{
    DropChoice choice;
    if (!ClipboardFormats::readFiles(event->mimeData(), choice.files) || target.folder.isEmpty())
        return choice;
    // A folder dropped on itself goes nowhere.
    if (choice.files.paths.contains(target.folder))
        return choice;
    choice.folder = target.folder;
    const int allowed =
        AllowedEffects(event->mimeData()) & FromDropActions(event->possibleActions());
    choice.effect = ChooseDropEffect(allowed, event->modifiers(),
                                     OnSameVolume(choice.files.paths, target.folder));
    return choice;
}
} // namespace

bool TShellDragDrop::dragMoved(QDropEvent* event, bool entering)
{
    const QPoint point = event->position().toPoint();
    const TShellDropTarget target = m_targetAt(point, m_dragging);
    const DropChoice choice = chooseDrop(event, target);
    if (choice.files.paths.isEmpty()) {
        event->ignore();
        return true;
    }
    setHighlight(choice.effect != DropEffect::None ? target.highlight : QModelIndex());
    if (!entering)
        autoScroll(point);
    // An entered drag is taken even where nothing can be dropped, so that moves follow.
    if (choice.effect != DropEffect::None) {
        event->setDropAction(Qt::DropAction(int(ToDropActions(choice.effect))));
        event->accept();
    } else if (entering) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    } else {
        event->ignore();
    }
    return true;
}

void TShellDragDrop::dropped(QDropEvent* event)
{
    setHighlight({});
    const DropChoice choice =
        chooseDrop(event, m_targetAt(event->position().toPoint(), m_dragging));
    if (choice.effect == DropEffect::None) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::DropAction(int(ToDropActions(choice.effect))));
    event->accept();
    // The work runs once the drag has ended, so that the other program is not kept waiting.
    QTimer::singleShot(0, this, [this, choice] {
        DropFiles(choice.files.paths, choice.folder, choice.effect, m_view->window());
        if (m_afterDrop)
            m_afterDrop();
    });
}

void TShellDragDrop::setHighlight(const QModelIndex& index)
{
    if (QModelIndex(m_highlighted) == index)
        return;
    m_highlighted = index;
    if (index.isValid()) {
        m_highlight->setGeometry(m_view->visualRect(index));
        m_highlight->show();
    } else {
        m_highlight->hide();
    }
}

void TShellDragDrop::autoScroll(const QPoint& point)
{
    if (m_lastScroll.isValid() && m_lastScroll.elapsed() < ScrollIntervalMs)
        return;
    const QPoint step = DragScrollStep(m_view->viewport()->rect(), point);
    bool scrolled = false;
    for (const auto& [bar, direction] : {std::pair{m_view->horizontalScrollBar(), step.x()},
                                         std::pair{m_view->verticalScrollBar(), step.y()}}) {
        if (direction == 0 || bar->maximum() <= bar->minimum())
            continue;
        bar->setValue(bar->value() + direction * bar->singleStep());
        scrolled = true;
    }
    if (scrolled)
        m_lastScroll.restart();
}
