// The commands that change how the active explorer window shows its folder, and its
// navigation history.
#include "MainForm.h"

#include "app/FileFilters.h"
#include "app/TarnwickApplication.h"
#include "explorer/Child.h"
#include "explorer/StatusPanels.h"
#include "platform/Volumes.h"
#include "shell/ShellList.h"
#include "shell/ShellTree.h"
#include "shell/ShellTreeModel.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {
// While a long expansion keeps events flowing, Escape ends it and other input is dropped, so
// that no command runs half-way through. Closing the main window ends the expansion and
// closes it right after.
class ExpansionInputFilter : public QObject
{
public:
    // Installed on the application object, so it sees events for every object until the destructor
    // removes it at the end of the expansion's scope.
    explicit ExpansionInputFilter(TfrmMain* main) : m_main(main)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ExpansionInputFilter() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        // The close is posted with a zero timer, so it happens only after expandSubtree has
        // returned and the tree is usable again.
        if (m_closeRequested)
            QTimer::singleShot(0, m_main, &QWidget::close);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Every key press is swallowed; Escape is the only one with an effect.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_main->cancelExpansion();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Close:
            if (watched == m_main || watched == m_main->windowHandle()) {
                m_closeRequested = true;
                m_main->cancelExpansion();
            }
            // Refused, so that nothing is torn down while the expansion runs.
            event->ignore();
            // Returning true drops the event for every object, not only the main window.
            return true;
        default:
            // Timers, paints and the rest still pass, so the window keeps drawing while
            // processEvents runs.
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TfrmMain* m_main;
    bool m_closeRequested = false;
};

// Shown in status panel 2, first alone when a drive expansion starts, then followed by the folder
// count.
const QString ExpandingText = QStringLiteral(" Expanding drive");
// Progress is shown and input looked at after this many expanded folders.
constexpr int ExpansionStep = 25;
} // namespace

void TfrmMain::setViewStyle(int style)
{
    if (List1)
        List1->SetViewStyle(TPTCustomShellList::TViewStyle(style));
    // The style value indexes the action group, so the group's action order must match the
    // TViewStyle values; the action is checked even when List1 is null.
    m_viewStyles->actions().at(style)->setChecked(true);
}

void TfrmMain::actLargeIconsExecute()
{
    setViewStyle(TPTCustomShellList::vsIcon);
}

void TfrmMain::actSmallIconsExecute()
{
    setViewStyle(TPTCustomShellList::vsSmallIcon);
}

void TfrmMain::actListExecute()
{
    setViewStyle(TPTCustomShellList::vsList);
}

void TfrmMain::actDetailsExecute()
{
    setViewStyle(TPTCustomShellList::vsReport);
}

void TfrmMain::ArrangeIcons(int key)
{
    if (List1)
        List1->SetSort(key);
}

void TfrmMain::expandSubtree(const QModelIndex& node, bool showProgress)
{
    // Guards against a second expansion started from within processEvents, and against an invalid
    // node.
    if (m_expanding || !node.isValid())
        return;
    // processEvents can delete the tree or the status panels, so each later use checks these
    // guarded pointers.
    const QPointer<TPTShellTree> tree = Tree1;
    const QPointer<TStatusPanels> status = Status1;
    m_expanding = true;
    m_expansionCancelled = false;
    // Painting stays off for the whole expansion and is turned on again only if the tree still
    // exists.
    tree->setUpdatesEnabled(false);
    {
        ExpansionInputFilter filter(this);
        // Persistent indexes follow model changes made during processEvents; those whose rows
        // vanish turn invalid and are skipped below.
        QList<QPersistentModelIndex> level{QPersistentModelIndex(node)};
        int expanded = 0;
        // Level by level, so that an ended expansion leaves the upper levels complete.
        while (!level.isEmpty() && tree && !m_expansionCancelled) {
            QList<QPersistentModelIndex> next;
            for (const QPersistentModelIndex& folder : std::as_const(level)) {
                if (!tree || m_expansionCancelled)
                    break;
                if (!folder.isValid())
                    continue;
                tree->ExpandNode(folder);
                // The row count is read after ExpandNode, so children it has just loaded are
                // queued for the next level.
                for (int row = 0; row < tree->Model()->rowCount(folder); ++row)
                    next.append(QPersistentModelIndex(tree->Model()->index(row, 0, folder)));
                // Example: with a step of 25, events are processed after folders 25, 50, 75 and so
                // on, and at 50 the panel reads " Expanding drive: 50 folders".
                if (++expanded % ExpansionStep == 0) {
                    if (showProgress && status) {
                        status->SetPanelText(2, ExpandingText +
                                                    QStringLiteral(": %1 folders").arg(expanded));
                        // Painted at once, because the queued update would otherwise wait for the
                        // next processEvents.
                        status->repaint();
                    }
                    QCoreApplication::processEvents();
                }
            }
            level = next;
        }
    }
    if (tree)
        tree->setUpdatesEnabled(true);
    m_expanding = false;
}

void TfrmMain::collapseSubtree(const QModelIndex& node)
{
    if (!node.isValid())
        return;
    // Children first, so that every level below is found closed when opened again.
    QList<QModelIndex> pending{node};
    // Filled parents before their descendants, so walking it backwards below collapses the deepest
    // folders first.
    QList<QModelIndex> expanded;
    while (!pending.isEmpty()) {
        const QModelIndex folder = pending.takeLast();
        // A closed folder is skipped with everything under it.
        if (!Tree1->isExpanded(folder))
            continue;
        expanded.append(folder);
        for (int row = 0; row < Tree1->Model()->rowCount(folder); ++row)
            pending.append(Tree1->Model()->index(row, 0, folder));
    }
    for (auto it = expanded.crbegin(); it != expanded.crend(); ++it)
        Tree1->collapse(*it);
}

void TfrmMain::actExpandFolderExecute()
{
    if (Tree1)
        expandSubtree(Tree1->SelectedNode(), false);
}

void TfrmMain::actCollapseFolderExecute()
{
    if (Tree1)
        collapseSubtree(Tree1->SelectedNode());
}

void TfrmMain::moveToDriveRoot()
{
    // A folder outside the file system has no drive: the tree gets the lone root.
    const QString root = driveOfPath(Tree1->SelectedPath());
    // Example: a path with a drive root moves the tree there; an empty root sends it to "/".
    Tree1->SetCurrentPath(root.isEmpty() ? QStringLiteral("/") : root);
}

void TfrmMain::actExpandDriveExecute()
{
    if (!Tree1 || m_expanding)
        return;
    const QPointer<TStatusPanels> status = Status1;
    // The text is set before the move to the root, since moving and expanding can both take a
    // while; it is cleared once the expansion ends.
    status->SetPanelText(2, ExpandingText);
    status->repaint();
    moveToDriveRoot();
    expandSubtree(Tree1->SelectedNode(), true);
    // Checked again because the expansion processed events that may have deleted the panels.
    if (status)
        status->SetPanelText(2, QString());
}

void TfrmMain::actCollapseDriveExecute()
{
    if (!Tree1)
        return;
    moveToDriveRoot();
    collapseSubtree(Tree1->SelectedNode());
}

void TfrmMain::actRefreshExecute()
{
    for (TfrmChild* child : explorerWindows()) {
        // Every explorer window is refreshed, not only the active one.
        child->Tree1->RefreshTree();
        child->List1->RefreshList();
    }
}

void TfrmMain::actNoFilterExecute()
{
    if (!activeChild)
        return;
    if (frmFileFilters)
        frmFileFilters->clearTexts();
    activeChild->ApplyFileFilters(QString(), QString());
}

void TfrmMain::HelpContentsClick()
{
    // Nothing happens unless the application object is a TarnwickApplication; the help file opens
    // with the desktop's handler for local files.
    if (auto* app = qobject_cast<TarnwickApplication*>(QCoreApplication::instance()))
        QDesktopServices::openUrl(QUrl::fromLocalFile(app->helpFile()));
}

void TfrmMain::showHistoryEntry(const QString& path)
{
    // The history's own moves are not recorded.
    activeChild->chkUserTreeChange->setChecked(false);
    Tree1->SetCurrentPath(path);
    // Turned on again right after the move, so the user's own later moves are recorded again.
    activeChild->chkUserTreeChange->setChecked(true);
    // Both buttons follow the history's new position.
    actBack->setEnabled(lstHistory->canGoBack());
    actForward->setEnabled(lstHistory->canGoForward());
}

void TfrmMain::actBackExecute()
{
    if (!activeChild)
        return;
    // An empty result, at the start of the history, leaves the view unchanged.
    if (const std::optional<QString> path = lstHistory->back())
        showHistoryEntry(*path);
}

void TfrmMain::actForwardExecute()
{
    if (!activeChild)
        return;
    if (const std::optional<QString> path = lstHistory->forward())
        showHistoryEntry(*path);
}

void TfrmMain::actUpExecute()
{
    if (Tree1)
        Tree1->GoUp(1);
}

void TfrmMain::fillHistoryMenu(QMenu* menu, const QList<NavigationHistory::MenuItem>& items)
{
    menu->clear();
    // Each action carries its history index in its data; HistoryMenuClick reads it back together
    // with the caption.
    for (const NavigationHistory::MenuItem& item : items)
        menu->addAction(item.caption)->setData(item.index);
}

void TfrmMain::mnuBackPopup()
{
    // With no active explorer window the menu is only emptied.
    fillHistoryMenu(mnuBack, activeChild ? lstHistory->backMenu(Tree1->SelectedPath())
                                         : QList<NavigationHistory::MenuItem>());
}

void TfrmMain::mnuForwardPopup()
{
    fillHistoryMenu(mnuForward, activeChild ? lstHistory->forwardMenu(Tree1->SelectedPath())
                                            : QList<NavigationHistory::MenuItem>());
}

void TfrmMain::HistoryMenuClick(QAction* item)
{
    // choose takes the caption and index of the picked item and returns the path to show.
    if (activeChild)
        showHistoryEntry(lstHistory->choose({item->text(), item->data().toInt()}));
}
