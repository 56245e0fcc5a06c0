/*
 * Drag and drop for one view, done by an event filter on its viewport: each enter and move asks
 * the TargetAt callback what lies under the point, chooseDrop intersects the effects that the
 * data, the source and the target allow and picks one by keys and volume, and that choice sets the
 * drop action, the rubber-band highlight and edge scrolling. A drop is accepted at once, while the
 * optional effect menu and DropFiles run later from a zero timer. startDrag runs outgoing drags
 * and flags them, so the callback can tell drags from this control.
 */
#include "ShellDragDrop.h"

#include "ShellContextMenu.h"
#include "ShellDropSource.h"

#include "platform/ClipboardFormats.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QRubberBand>
#include <QScrollBar>
#include <QTimer>

namespace {
constexpr int sideMargin = 26;
constexpr int endMargin = 20;

// What a drop at one point would do; effect None means nothing can be dropped there, while files
// read from the data stay filled even then.
struct DropChoice
{
    ClipboardFormats::Files files;
    QByteArray folder;
    int allowed = DropEffect::None;
    int effect = DropEffect::None;
};
} // namespace

// Each action carries its effect as data, Cancel carries None; masking the tracked result with
// allowed keeps only effects the drop permits.
int AskDropEffect(int allowed, int defaultEffect, QWidget* parent, const QPoint& globalPos)
{
    QMenu menu(parent);
    for (const auto& [effect, text] :
         {std::pair{DropEffect::Copy, "&Copy Here"}, std::pair{DropEffect::Move, "&Move Here"},
          std::pair{DropEffect::Link, "&Link Here"}}) {
        QAction* action = menu.addAction(QLatin1String(text));
        action->setData(effect);
        action->setEnabled(allowed & effect);
        if (effect == defaultEffect)
            menu.setDefaultAction(action);
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Cancel"))->setData(DropEffect::None);
    const int chosen = TrackPopupMenu(menu, globalPos);
    return chosen & allowed;
}

void TPTShellIconView::startDrag(Qt::DropActions supportedActions)
{
    // When set, OnStartDrag replaces Qt's own drag completely.
    if (OnStartDrag)
        OnStartDrag(supportedActions);
    else
        QListView::startDrag(supportedActions);
}

QPoint DragScrollStep(const QRect& viewport, const QPoint& point)
{
    // Example: a viewport with left 0 and right 199 gives -1 for x = 10 (below 26) and 1 for x =
    // 180 (above 173).
    const int dx = point.x() < viewport.left() + sideMargin    ? -1
                   : point.x() > viewport.right() - sideMargin ? 1
                                                               : 0;
    const int dy = point.y() < viewport.top() + endMargin      ? -1
                   : point.y() > viewport.bottom() - endMargin ? 1
                                                               : 0;
    return {dx, dy};
}

// Parented to the view, so the filter lives as long as it; the band is a child of the viewport to
// overlay entries, and the filter sits on the viewport because drag events arrive there.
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

bool TShellDragDrop::startDrag(QMimeData* data, int allowedEffects, Qt::MouseButton button)
{
    auto* drag = new QDrag(m_view);
    drag->setMimeData(data);
    // True only while Exec runs, so target lookups during this drag get fromSelf true; the drag
    // owns the data and is deleted later.
    m_dragging = true;
    TDropSource_shlvtv source(button);
    const Qt::DropAction action = source.Exec(*drag, ToDropActions(allowedEffects));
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
    // Drag events are consumed so the view's own drag handling never runs; all other events pass
    // on.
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
DropChoice chooseDrop(QDropEvent* event, const TShellDropTarget& target, bool rightButton)
{
    // No files in the data, or no target folder, leaves the effect None.
    DropChoice choice;
    if (!ClipboardFormats::readFiles(event->mimeData(), choice.files) || target.folder.isEmpty())
        return choice;
    // A folder dropped on itself goes nowhere.
    if (choice.files.paths.contains(target.folder))
        return choice;
    choice.folder = target.folder;
    // The allowed mask is the intersection of what the data, the source and the target each
    // permit.
    choice.allowed = AllowedEffects(event->mimeData()) & FromDropActions(event->possibleActions()) &
                     target.effects;
    // A right-button drop asks; the keys choose only the menu's default.
    choice.effect =
        ChooseDropEffect(choice.allowed, rightButton ? Qt::NoModifier : event->modifiers(),
                         OnSameVolume(choice.files.paths, target.folder));
    return choice;
}
} // namespace

bool TShellDragDrop::dragMoved(QDropEvent* event, bool entering)
{
    if (entering) {
        // Buttons are recorded on enter only; every later move and the drop reuse them.
        m_enterButtons = event->buttons();
        // Platforms do not always tell the buttons of a drag; ours says which one drags.
        if (TDropSource_shlvtv* source = TDropSource_shlvtv::Active())
            m_enterButtons |= source->Button();
    }
    const bool rightButton = m_enterButtons & Qt::RightButton;
    const QPoint point = event->position().toPoint();
    const TShellDropTarget target = m_targetAt(point, m_dragging, rightButton);
    const DropChoice choice = chooseDrop(event, target, rightButton);
    // Data without files is refused outright.
    if (choice.files.paths.isEmpty()) {
        event->ignore();
        return true;
    }
    // The highlight shows only where a drop would do something.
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
    const bool rightButton = m_enterButtons & Qt::RightButton;
    const QPoint point = event->position().toPoint();
    // The target is looked up again at the drop point rather than taken from the last move.
    const DropChoice choice =
        chooseDrop(event, m_targetAt(point, m_dragging, rightButton), rightButton);
    if (choice.effect == DropEffect::None) {
        event->ignore();
        return;
    }
    // A drop whose menu is still to come tells the source "copy" where it can, so that no
    // source removes its files for a move that the user may yet cancel.
    const int reported =
        rightButton && (choice.allowed & DropEffect::Copy) ? DropEffect::Copy : choice.effect;
    event->setDropAction(Qt::DropAction(int(ToDropActions(reported))));
    event->accept();
    const QPoint globalPos = m_viewport->mapToGlobal(point);
    // The work runs once the drag has ended, so that the other program is not kept waiting.
    QTimer::singleShot(0, this, [this, choice, rightButton, globalPos] {
        const int effect =
            rightButton ? AskDropEffect(choice.allowed, choice.effect, m_view->window(), globalPos)
                        : choice.effect;
        if (effect == DropEffect::None)
            return;
        DropFiles(choice.files.paths, choice.folder, effect, m_view->window());
        if (m_afterDrop)
            m_afterDrop();
    });
}

void TShellDragDrop::setHighlight(const QModelIndex& index)
{
    // Returning early keeps repeated moves over one entry from resetting the band's geometry.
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
    // Throttled: the timer is invalid until the first scroll and restarts only after a scroll
    // actually happened.
    if (m_lastScroll.isValid() && m_lastScroll.elapsed() < ScrollIntervalMs)
        return;
    const QPoint step = DragScrollStep(m_view->viewport()->rect(), point);
    bool scrolled = false;
    for (const auto& [bar, direction] : {std::pair{m_view->horizontalScrollBar(), step.x()},
                                         std::pair{m_view->verticalScrollBar(), step.y()}}) {
        // A bar without range, or no step that way, is left alone.
        if (direction == 0 || bar->maximum() <= bar->minimum())
            continue;
        bar->setValue(bar->value() + direction * bar->singleStep());
        scrolled = true;
    }
    if (scrolled)
        m_lastScroll.restart();
}
