// The shell list's verbs, shell menus, default command and in-place renaming.
#include "ShellList.h"

#include "ShellContextMenu.h"
#include "ShellControlUtils.h"
#include "ShellErrors.h"
#include "ShellGuard.h"
#include "ShellListView.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>

TPTCustomListView* TPTCustomShellList::DetailsView() const
{
    return m_details;
}

// Every handler runs its work through Guarded. ShellMenu returns false without showing anything
// when context menus are off or a drag has begun, and returns true once it has taken the event.
void TPTCustomShellList::setupCommands()
{
    m_model->Edited = [this](int row, const QString& text) {
        Guarded([&] { renameItem(row, text); });
    };
    m_details->ShellMenu = [this](QPoint pos) {
        if (!(m_options & ptsloContextMenus) || m_details->DragStarted())
            return false;
        Guarded([&] { ShowSelectionContextMenu(pos); });
        return true;
    };
    // m_editing, set by EditItem, is cleared whenever either view's delegate closes its editor,
    // whether the edit was committed or cancelled.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)})
        connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this] { m_editing = false; });
    m_icons->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_icons, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The icon view opens a menu only over an item; a click on empty space shows nothing.
        if ((m_options & ptsloContextMenus) && m_icons->indexAt(pos).isValid())
            Guarded([&] { ShowSelectionContextMenu(pos); });
    });
}

// Collects in SelectedRows order. The pointers stay owned by the items, so they are valid only
// until the model is refilled.
std::vector<PCItemIDList> TPTCustomShellList::selectedRelIdLists() const
{
    std::vector<PCItemIDList> items;
    for (int row : SelectedRows())
        items.push_back(m_model->item(row)->RelIdList());
    return items;
}

// The shared context for every invocation in this list. It carries the Shift state, and a command
// that explores a folder is routed to enterFolder on this list.
InvokeCommandInfo TPTCustomShellList::commandInfo(bool shift)
{
    InvokeCommandInfo info;
    info.owner = GetOwnerFormHandle(this);
    info.shift = shift;
    info.explore = [this](PCItemIDList absIdList) {
        enterFolder(absIdList);
    };
    return info;
}

// Runs a verb such as "copy" on the whole selection. It returns E_FAIL when nothing is selected or
// no folder is loaded, the folder's error when no object is given, and E_NOINTERFACE when the
// object is not a context menu.
HRESULT TPTCustomShellList::InvokeSelectionCommand(const QString& verb, bool shift)
{
    const std::vector<PCItemIDList> items = selectedRelIdLists();
    if (items.empty() || !m_shellFolder)
        return E_FAIL;
    // The selection goes on refill: the menu keeps copies of what it needs.
    std::shared_ptr<UiObject> object;
    HRESULT hr = m_shellFolder->GetUIObjectOf(items, UiObjectKind::ContextMenu, object);
    auto menu = std::dynamic_pointer_cast<ContextMenu>(object);
    if (FAILED(hr) || !menu)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    hr = InvokeContextCommand(*menu, verb, commandInfo(shift));
    if (IsNetworkFolder())
        RefreshList();
    return hr;
}

// Applies the verb to the list's own folder, as paste needs. Unlike the selection path, a failure
// before the invocation throws EShellError instead of returning.
HRESULT TPTCustomShellList::InvokeFolderCommand(const QString& verb)
{
    std::shared_ptr<UiObject> object;
    HRESULT hr = GetUIObjectOfIdList(m_folderIdList, UiObjectKind::ContextMenu, object);
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    auto menu = std::dynamic_pointer_cast<ContextMenu>(object);
    if (!menu)
        throw EShellError(SysErrorMessage(E_NOINTERFACE));
    return InvokeContextCommand(*menu, verb, commandInfo(false));
}

// Builds the selection's menu only to find its default entry. Menu ids are offsets from
// FirstShellCommandId: an action carrying FirstShellCommandId+3 invokes command 3, while 0 (no
// default) or lower ids do nothing.
void TPTCustomShellList::runDefaultCommand(const std::vector<PCItemIDList>& items)
{
    std::shared_ptr<ContextMenu> menu;
    std::unique_ptr<QMenu> popup;
    const HRESULT hr = BuildContextMenu(GetOwnerFormHandle(this), m_shellFolder.get(), items,
                                        CMF::EXPLORE, FirstShellCommandId, menu, popup);
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    QAction* defaultItem = popup->defaultAction();
    const int id = defaultItem ? defaultItem->data().toInt() : 0;
    if (id >= FirstShellCommandId)
        InvokeContextCommand(*menu, id - FirstShellCommandId,
                             commandInfo(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
}

bool TPTCustomShellList::ShowSelectionContextMenu(QPoint viewportPos)
{
    const std::vector<PCItemIDList> items = selectedRelIdLists();
    if (items.empty() || !m_shellFolder)
        return false;
    std::uint32_t flags = CMF::EXPLORE;
    const int focused = FocusedRow();
    // Rename is offered only when the focused item has a file-system path.
    if (focused >= 0 && !m_model->item(focused)->Path().isEmpty())
        flags |= CMF::CANRENAME;
    std::shared_ptr<ContextMenu> menu;
    std::unique_ptr<QMenu> popup;
    // A menu that cannot be built still counts as handled, so the caller shows nothing else.
    if (FAILED(BuildContextMenu(GetOwnerFormHandle(this), m_shellFolder.get(), items, flags,
                                FirstShellCommandId, menu, popup)))
        return true;
    const int id =
        TrackShellMenu(*popup, menu.get(), CurrentView()->viewport()->mapToGlobal(viewportPos),
                       [this](const QString& hint) {
                           if (OnPopupHint)
                               OnPopupHint(this, hint);
                       });
    // ShellRenameId is tested first and starts in-place editing. Ids from FirstShellCommandId up
    // are shell commands, other positive ids are Send To entries numbered from 1, and 0 does
    // nothing.
    if (id == ShellRenameId) {
        EditItem(FocusedRow());
    } else if (id >= FirstShellCommandId) {
        InvokeContextCommand(*menu, id - FirstShellCommandId,
                             commandInfo(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
        if (IsNetworkFolder())
            RefreshList();
    } else if (id > 0) {
        SendToItem(id - 1, menu->nativePaths(), GetOwnerFormHandle(this));
    }
    return true;
}

bool TPTCustomShellList::EditItem(int row)
{
    // CanRename asks the folder afresh, so the answer follows the item's current state.
    if (row < 0 || row >= m_model->count() || !m_model->item(row)->CanRename())
        return false;
    QAbstractItemView* view = CurrentView();
    const QModelIndex index = m_model->index(row, 0);
    // Focus the item without touching the selection.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_editing = true;
    view->edit(index);
    return true;
}

void TPTCustomShellList::renameItem(int row, const QString& text)
{
    if (row < 0 || row >= m_model->count())
        return;
    TPTShListData* data = m_model->item(row);
    QString name = text;
    if (OnEdited)
        OnEdited(this, row, name);
    // An unchanged text is no rename; names that are not valid UTF-8 show altered and must
    // not be written back that way.
    if (name == data->DisplayName())
        return;
    WaitCursor wait;
    // Set before SetNameOf so the change notice caused by this rename is skipped. replaceId
    // already gives the row its new id.
    m_ignoreNextNotification = true;
    PItemIDList newId = nullptr;
    if (SUCCEEDED(m_shellFolder->SetNameOf(data->RelIdList(), name, &newId))) {
        m_model->replaceId(row, newId, data->AcceptedAttributes());
    } else {
        // No change arrives for a rename that did not happen.
        m_ignoreNextNotification = false;
    }
    FlushPending(false);
}

bool TPTCustomShellList::handleVerbKey(QKeyEvent* event)
{
    // A key with no shortcut, or one not in the table, returns false so the caller can handle it.
    // Paste goes to the folder, the other verbs to the selection, and Shift+Delete passes
    // shift=true.
    const quint16 shortcut = ShortCutFromKeyEvent(*event);
    if (!shortcut)
        return false;
    const TPTShellControlDefKeyRec* keys = DefaultKeys();
    if (shortcut == keys[dkCopy].shortcut)
        InvokeSelectionCommand(QStringLiteral("copy"));
    else if (shortcut == keys[dkCut].shortcut)
        InvokeSelectionCommand(QStringLiteral("cut"));
    else if (shortcut == keys[dkPaste].shortcut)
        InvokeFolderCommand(QStringLiteral("paste"));
    else if (shortcut == keys[dkRename].shortcut)
        EditItem(FocusedRow());
    else if (shortcut == keys[dkDelete].shortcut)
        InvokeSelectionCommand(QStringLiteral("delete"));
    else if (shortcut == (keys[dkDelete].shortcut | scShift))
        InvokeSelectionCommand(QStringLiteral("delete"), true);
    else
        return false;
    return true;
}
