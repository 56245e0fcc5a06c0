// The shell tree's verbs, shell menus, new folders and in-place renaming.
#include "ShellTree.h"

#include "ShellContextMenu.h"
#include "ShellControlUtils.h"
#include "ShellErrors.h"
#include "ShellGuard.h"
#include "ShellList.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {
// Nodes with data below the root: the root (the desktop or the base folder) has no parent
// folder to ask for a menu.
bool hasParentFolder(TPTShTreeNode* node)
{
    // The absolute-list count excludes a node whose list is empty, even when it has a parent, so
    // every node that passes has a last id for its parent folder to act on.
    return node && node->data && node->data->Parent() && node->data->ParentShellFolder() &&
           IdListCount(node->data->AbsIdList()) > 0;
}

// Depth first, this clears the cached absolute list and bound folder of every node below the given
// one, but not the node itself. Their absolute lists contain the node's old id, so they must be
// rebuilt after a rename.
void resetDescendants(TPTShTreeNode* node)
{
    for (const auto& child : node->children) {
        if (child->data)
            child->data->ResetCache();
        resetDescendants(child.get());
    }
}
} // namespace

void TPTCustomShellTree::setupCommands()
{
    // A name typed into the editor reaches the model's setData, which calls Edited; the rename
    // then runs inside Guarded.
    m_model->Edited = [this](TPTShTreeNode* node, const QString& text) {
        Guarded([&] { renameNode(node, text); });
    };
    // This clears the flag that EditNode raises, whether the editor closed with a commit or a
    // cancel.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { m_editing = false; });
}

InvokeCommandInfo TPTCustomShellTree::commandInfo(bool shift)
{
    InvokeCommandInfo info;
    info.owner = GetOwnerFormHandle(this);
    info.shift = shift;
    // A command that asks to explore an absolute list raises m_immediate first and only then moves
    // the current folder to that list.
    info.explore = [this](PCItemIDList absIdList) {
        m_immediate = true;
        m_currentFolder.SetIdList(absIdList);
    };
    return info;
}

HRESULT TPTCustomShellTree::InvokeNodeCommand(const QModelIndex& index, const QString& verb,
                                              bool shift)
{
    TPTShTreeNode* node = m_model->nodeOf(index);
    // For an invalid index, nodeOf returns the invisible top node, which has no data, so both
    // checks end in S_FALSE without asking any folder.
    if (!index.isValid() || !hasParentFolder(node))
        return S_FALSE;
    std::shared_ptr<UiObject> object;
    const HRESULT hr = node->data->ParentShellFolder()->GetUIObjectOf(
        {node->data->RelIdList()}, UiObjectKind::ContextMenu, object);
    auto menu = std::dynamic_pointer_cast<ContextMenu>(object);
    // A failed call reports its own HRESULT. A result that is no ContextMenu reports
    // E_NOINTERFACE. Both throw EShellError instead of returning a failure code.
    if (FAILED(hr) || !menu)
        throw EShellError(SysErrorMessage(FAILED(hr) ? hr : E_NOINTERFACE));
    // The tree is refreshed after every invoked command, whatever its result, because the verb may
    // have changed items on disk.
    const HRESULT result = InvokeContextCommand(*menu, verb, commandInfo(shift));
    RefreshTree();
    return result;
}

void TPTCustomShellTree::DoNodeContextMenu(const QModelIndex& node, QPoint& pos, QMenu*& menu)
{
    // Setting menu to nullptr keeps the base class from showing its own menu for this node. For an
    // invalid index, or with the option off, the base class decides.
    if ((m_options & ptstoContextMenus) && node.isValid()) {
        menu = nullptr;
        Guarded([&] { ShowNodeContextMenu(node, pos); });
        return;
    }
    TPTCustomTreeView::DoNodeContextMenu(node, pos, menu);
}

bool TPTCustomShellTree::ShowNodeContextMenu(const QModelIndex& index, QPoint viewportPos)
{
    TPTShTreeNode* node = m_model->nodeOf(index);
    if (!index.isValid() || !hasParentFolder(node))
        return false;
    const std::uint32_t flags = CMF::EXPLORE | CMF::CANRENAME;
    std::shared_ptr<ContextMenu> menu;
    std::unique_ptr<QMenu> popup;
    if (FAILED(BuildContextMenu(GetOwnerFormHandle(this), node->data->ParentShellFolder(),
                                {node->data->RelIdList()}, flags, FirstShellCommandId, menu,
                                popup)))
        return false;
    // The node may go in a refresh while the menu is open.
    const QPersistentModelIndex kept(index);
    const int id = TrackShellMenu(*popup, menu.get(), viewport()->mapToGlobal(viewportPos),
                                  [this](const QString& hint) {
                                      if (OnPopupHint)
                                          OnPopupHint(this, hint);
                                  });
    // The rename id is tested first, so it is taken even if it lies in the shell command range. An
    // id between 1 and FirstShellCommandId-1 is a send-to item (for example id 3 is item 2). Zero
    // or less does nothing.
    if (id == ShellRenameId) {
        if (kept.isValid())
            EditNode(kept);
    } else if (id >= FirstShellCommandId) {
        InvokeContextCommand(*menu, id - FirstShellCommandId,
                             commandInfo(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
        RefreshTree();
    } else if (id > 0) {
        SendToItem(id - 1, menu->nativePaths(), GetOwnerFormHandle(this));
    }
    return true;
}

bool TPTCustomShellTree::EditNode(const QModelIndex& index)
{
    TPTShTreeNode* node = m_model->nodeOf(index);
    // The index check comes first, because nodeOf maps an invalid index to the top node.
    if (!index.isValid() || !node->data || !node->data->CanRename())
        return false;
    m_editing = true;
    edit(index);
    return true;
}

void TPTCustomShellTree::renameNode(TPTShTreeNode* node, const QString& text)
{
    const QModelIndex index = m_model->indexOf(node);
    QString name = text;
    // OnEdited may change the name. The comparison and the rename below use the changed name.
    if (OnEdited)
        OnEdited(this, index, name);
    // An unchanged text is no rename; names that are not valid UTF-8 show altered and must
    // not be written back that way.
    if (name == node->text || !hasParentFolder(node))
        return;
    WaitCursor wait;
    // Raised so the change notice caused by this rename is skipped. A failed rename lowers it
    // again, since no notice will arrive.
    m_ignoreNextNotification = true;
    {
        CounterRaise raise(m_changeCount);
        PItemIDList newId = nullptr;
        if (FAILED(node->data->ParentShellFolder()->SetNameOf(node->data->RelIdList(), name,
                                                              &newId))) {
            // No change arrives for a rename that did not happen.
            m_ignoreNextNotification = false;
            return;
        }
        // owned frees newId at the end of this block. SetRelIdList keeps its own copy.
        IdListPtr owned(newId);
        // The descendants are reset before the node's own id changes. SetRelIdList then resets and
        // rebuilds the node's cache.
        resetDescendants(node);
        node->data->SetRelIdList(owned.get());
        m_model->setText(node, name);
        // The current folder moved when it is this node or lies below it.
        for (TPTShTreeNode* at = m_model->nodeOf(currentIndex()); at; at = at->parent)
            if (at == node) {
                passOn(currentIndex());
                break;
            }
    }
    // This runs after the counter block has closed.
    FlushPending(false);
}

bool TPTCustomShellTree::NewFolder()
{
    const QString path = SelectedPath();
    m_ignoreNextNotification = true;
    QString name;
    // CreateNewFolder returns the name it chose through name. On failure the notification flag is
    // lowered again, since nothing changed.
    if (!CreateNewFolder(path, name)) {
        m_ignoreNextNotification = false;
        return false;
    }
    RefreshTree();
    const QModelIndex selected = currentIndex();
    ExpandNode(selected);
    // The selected node is expanded after the refresh so that its children include the new folder.
    // The first child whose text equals name exactly is scrolled to and opened for renaming. If
    // none matches, nothing is edited, and the result is still true.
    TPTShTreeNode* parent = m_model->nodeOf(selected);
    for (const auto& child : parent->children)
        if (child->text == name) {
            const QModelIndex created = m_model->indexOf(child.get());
            scrollTo(created);
            EditNode(created);
            break;
        }
    return true;
}

bool TPTCustomShellTree::handleVerbKey(QKeyEvent* event)
{
    // Zero means the event maps to no shortcut.
    const quint16 shortcut = ShortCutFromKeyEvent(*event);
    if (!shortcut)
        return false;
    const TPTShellControlDefKeyRec* keys = DefaultKeys();
    const QModelIndex node = currentIndex();
    // The keys are matched against the default key table. Rename opens the editor rather than
    // invoking a verb. Shift plus the delete key passes shift=true to the delete verb.
    if (shortcut == keys[dkCopy].shortcut)
        InvokeNodeCommand(node, QStringLiteral("copy"));
    else if (shortcut == keys[dkCut].shortcut)
        InvokeNodeCommand(node, QStringLiteral("cut"));
    else if (shortcut == keys[dkPaste].shortcut)
        InvokeNodeCommand(node, QStringLiteral("paste"));
    else if (shortcut == keys[dkRename].shortcut)
        EditNode(node);
    else if (shortcut == keys[dkDelete].shortcut)
        InvokeNodeCommand(node, QStringLiteral("delete"));
    else if (shortcut == (keys[dkDelete].shortcut | scShift))
        InvokeNodeCommand(node, QStringLiteral("delete"), true);
    else
        return false;
    // Any key that matched is reported as handled, even when InvokeNodeCommand returned S_FALSE
    // for a node without a parent folder.
    return true;
}
