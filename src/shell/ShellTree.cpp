/*
 * Builds a tree of shell folders below the base folder: FillTree makes one root node and lists its
 * children, and deeper levels are listed only when the model's OnPopulate asks for them on
 * expansion. A change of selection reaches currentChanged, which hands the node to passOn either
 * at once or after the keyboard rest timer; passOn updates m_currentFolder, the linked list and
 * the combo. While m_changeCount is raised, SelectFolder, SetCurrentPath and AssignCurrentFolder
 * do nothing, so the tree's own updates are not fed back into it. Drive watches post
 * PTM_CHANGENOTIFY events, and these restart the same timer to run RefreshTree, which compares
 * each listed level with a fresh enumeration.
 */
#include "ShellTree.h"

#include "ChangeHandlerThread.h"
#include "IdListContainers.h"
#include "ShellCombo.h"
#include "ShellControlUtils.h"
#include "ShellErrors.h"
#include "ShellGuard.h"
#include "ShellList.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"
#include "platform/Volumes.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {
// Event type that the constructor posts to itself, so the first fill runs from the event loop
// after construction has returned; event() fills only a tree that is still empty.
constexpr int PTM_AUTOFILL = 1127;

// Orders siblings by their parent folder's CompareIDs in column 0. It returns 0 (equal) when
// either node has no data, when there is no parent folder, or when the compare fails, so such
// nodes keep no defined order.
int compareNodes(TPTShTreeNode* a, TPTShTreeNode* b)
{
    if (!a->data || !b->data || !a->data->ParentShellFolder())
        return 0;
    const HRESULT hr =
        a->data->ParentShellFolder()->CompareIDs(0, a->data->RelIdList(), b->data->RelIdList());
    return FAILED(hr) ? 0 : ShortFromResult(hr);
}
} // namespace

TPTCustomShellTree::TPTCustomShellTree(QWidget* parent)
    : TPTCustomTreeView(parent), m_model(new TPTShellTreeModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Expansion of an unlisted node comes here from the model; Guarded keeps an enumeration error
    // from leaving the model's call.
    m_model->OnPopulate = [this](TPTShTreeNode* node) {
        Guarded([&] { PopulateNode(node); });
    };
    // Only nodes with data are reported, so the model's dataless top node never reaches
    // OnDeleteItem.
    m_model->OnDeleteNode = [this](TPTShTreeNode* node) {
        if (OnDeleteItem && node->data)
            OnDeleteItem(this, node, node->data.get());
    };
    setupCommands();
    // Watches cover only expanded folders, so each expand or collapse recomputes them along with
    // the open image.
    for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed})
        connect(this, signal, this, [this](const QModelIndex& node) {
            showOpenImage(node);
            updateWatchedFolders();
        });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { Guarded([this] { timerFired(); }); });
    // Clearing the current folder raises its OnChange, so a filled tree selects its root.
    // m_immediate makes the first selection of the refill pass on without waiting for the timer.
    m_baseFolder.OnChange = [this](TPTShellLocator&) {
        m_currentFolder.Clear();
        if (m_options & ptstoAutoFill) {
            m_immediate = true;
            FillTree();
        }
    };
    m_currentFolder.OnChange = [this](TPTShellLocator&) {
        currentFolderChanged();
    };
    SetupDragDrop();
    // Posted instead of filled here, so a base folder or options set right after construction
    // apply before the first fill.
    if (m_options & ptstoAutoFill)
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(PTM_AUTOFILL)));
}

TPTCustomShellTree::~TPTCustomShellTree()
{
    // A raised count makes currentChanged and SelectFolder stop passing changes on while nodes are
    // torn down.
    ++m_changeCount;
    // The change thread goes first, so no notification arrives while the model is being cleared.
    m_changeThread.reset();
    // Cleared so that clearing the model does not call OnDeleteItem on a tree that is being
    // destroyed.
    m_model->OnDeleteNode = nullptr;
    m_model->clear();
}

void TPTCustomShellTree::SetOptions(TPTShellTreeOptions options)
{
    // XOR keeps only the bits that differ. For example, dropping ptstoDynamicRefresh from options
    // that had it leaves that bit in changed, and the watches are removed.
    const TPTShellTreeOptions changed = TPTShellTreeOptions(m_options ^ options);
    m_options = options;
    if (changed & ptstoDynamicRefresh) {
        if (options & ptstoDynamicRefresh)
            WatchDrives();
        else if (m_changeThread)
            m_changeThread->RemoveAllWatches();
    }
    if (changed & (ptstoOleDrag | ptstoOleDrop))
        ApplyDragDropOptions();
}

void TPTCustomShellTree::SetShellList(TPTCustomShellList* list)
{
    // The previous list is unlinked first, so two lists are never linked to this tree at once.
    if (m_list)
        m_list->setLinkedTree(nullptr);
    m_list = list;
    if (m_list) {
        m_list->setLinkedTree(this);
        connect(m_list, &QObject::destroyed, this, [this] { m_list = nullptr; });
        // A newly linked list starts at the tree's current folder.
        m_list->Folder().SetIdList(m_currentFolder.IdList());
    }
}

TPTShTreeData* TPTCustomShellTree::NodeData(const QModelIndex& node) const
{
    // An invalid index yields nullptr; a valid one may still have no data.
    return node.isValid() ? m_model->nodeOf(node)->data.get() : nullptr;
}

QModelIndex TPTCustomShellTree::RootNode() const
{
    // The first top-level node with data is the root that FillNode created.
    for (const auto& node : m_model->top()->children)
        if (node->data)
            return m_model->indexOf(node.get());
    return {};
}

QModelIndex TPTCustomShellTree::SelectedNode() const
{
    return currentIndex();
}

QString TPTCustomShellTree::SelectedPath()
{
    TPTShTreeData* data = NodeData(currentIndex());
    return data ? data->Path() : QString();
}

void TPTCustomShellTree::SetCurrentPath(const QString& path)
{
    // Ignored while the tree itself is pushing a change.
    if (m_changeCount < 1)
        m_currentFolder.SetPath(path);
}

void TPTCustomShellTree::AssignCurrentFolder(TPTShellLocator& locator)
{
    // While the tree is pushing a change, the incoming locator is not taken; instead the list is
    // put back on the tree's own current folder.
    if (m_changeCount > 0) {
        if (m_list)
            m_list->Folder().SetIdList(m_currentFolder.IdList());
        return;
    }
    m_currentFolder.Assign(&locator);
}

void TPTCustomShellTree::currentFolderChanged()
{
    // An empty tree has nothing to select; FillTree later selects m_currentFolder itself.
    if (!m_model->top()->children.empty())
        SelectFolder(m_currentFolder.IdList());
}

void TPTCustomShellTree::FillTree()
{
    WaitCursor wait;
    {
        // Clearing under a raised count keeps the loss of the selection from reaching the list or
        // the current folder.
        CounterRaise raise(m_changeCount);
        setCurrentIndex({});
        m_model->clear();
    }
    std::shared_ptr<ShellFolder> folder;
    const HRESULT hr = GetShellFolder(m_baseFolder.IdList(), folder);
    // Failure to open the base folder is thrown as EShellError.
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    // A null node makes FillNode create the root node.
    FillNode(folder, nullptr);
    if (m_currentFolder.IdList())
        SelectFolder(m_currentFolder.IdList());
    else if (QModelIndex first = m_model->index(0, 0); first.isValid())
        setCurrentIndex(first);
    // Runs at once any pass-on that the selection above left waiting on the timer.
    FlushPending(false);
    if (m_options & ptstoDynamicRefresh)
        WatchDrives();
}

void TPTCustomShellTree::FillNode(const std::shared_ptr<ShellFolder>& folder, TPTShTreeNode* node)
{
    if (OnFillStart)
        OnFillStart(this);
    PItemIDList parentAbs = nullptr;
    if (node) {
        parentAbs = const_cast<PItemIDList>(node->data->AbsIdList());
    } else {
        // Root creation: the root's text comes from its parent folder when there is one. When the
        // base has no items, or the folder of ids.Ancestor(1) cannot be got, the base folder's own
        // normal name is used.
        auto root = std::make_unique<TPTShTreeNode>();
        PCItemIDList base = m_baseFolder.IdList();
        TPTIdListArray ids(base);
        std::shared_ptr<ShellFolder> parentFolder;
        if (IdListCount(base) == 0 || FAILED(GetShellFolder(ids.Ancestor(1), parentFolder)))
            root->text = GetDisplayName(folder.get(), nullptr, dnNormal);
        else
            root->text = GetDisplayName(parentFolder.get(), LastId(base), dnInFolder);
        // The root's data has no parent data and holds the base list itself, and the root always
        // starts with a button.
        root->data = std::make_unique<TPTShTreeData>(this, nullptr, base);
        root->data->SetShellFolder(folder);
        root->hasButton = true;
        node = m_model->append(m_model->top(), std::move(root));
        parentAbs = const_cast<PItemIDList>(node->data->AbsIdList());
        if (OnInsertItem)
            OnInsertItem(this, node);
    }
    std::uint32_t flags = SHCONTF::FOLDERS;
    if (m_options & ptstoIncludeNonFolders)
        flags |= SHCONTF::NONFOLDERS;
    if (m_options & ptstoShowHidden)
        flags |= SHCONTF::INCLUDEHIDDEN;
    std::unique_ptr<EnumIdList> items;
    // When enumeration fails, OnFillComplete still pairs with the OnFillStart above, and the fill
    // then ends through Abort().
    if (FAILED(folder->EnumObjects(flags, items))) {
        if (OnFillComplete)
            OnFillComplete(this);
        Abort();
    }
    // Marked before listing, so a later PopulateNode does not enumerate this node again.
    node->populated = true;
    PItemIDList item = nullptr;
    HRESULT hr;
    HRESULT added = S_OK;
    // The enumerator is drained to its end even after an AddNode failure, but no more nodes are
    // added once one fails. Each item is freed by owned on every pass.
    while ((hr = items->Next(item)) == S_OK) {
        IdListPtr owned(item);
        if (SUCCEEDED(added))
            added = AddNode(folder.get(), item, node, parentAbs);
    }
    // A folder with no listed children loses its expand button.
    if (node->children.empty())
        m_model->setHasButton(node, false);
    SortChildren(node);
    // Only the root directly under the model's top node is expanded by default.
    if (!node->parent->data && node == m_model->top()->children.front().get())
        expand(m_model->indexOf(node));
    if (OnFillComplete)
        OnFillComplete(this);
    // Errors are thrown only after OnFillComplete. An AddNode failure wins over the enumerator's
    // result, and any end other than S_FALSE counts as an error.
    if (FAILED(added))
        throw EShellError(SysErrorMessage(added));
    if (hr != S_FALSE)
        throw EShellError(SysErrorMessage(hr));
}

HRESULT TPTCustomShellTree::AddNode(ShellFolder* folder, PCItemIDList relIdList,
                                    TPTShTreeNode* parent, PCItemIDList parentAbsIdList)
{
    // attributes is in and out: GetAttributesOf replaces these requested bits with the item's
    // attributes.
    std::uint32_t attributes = 0xF20B0000;
    const HRESULT hr = folder->GetAttributesOf(1, &relIdList, attributes);
    if (FAILED(hr))
        return hr;
    // Without ptstoVirtualFolders, items that are neither in nor above the file system are
    // skipped. S_OK is returned so that enumeration goes on.
    if (!(m_options & ptstoVirtualFolders) &&
        !(attributes & (SFGAO::FILESYSTEM | SFGAO::FILESYSANCESTOR)))
        return S_OK;
    // A refused item also returns S_OK with no node added; callers tell the two cases apart by the
    // parent's child count.
    if (!DoAddItem(folder, parentAbsIdList, attributes, relIdList))
        return S_OK;
    auto node = std::make_unique<TPTShTreeNode>();
    node->text = GetDisplayName(folder, relIdList, dnInFolder);
    // With non-folders shown, any folder or item with subfolders gets a button; otherwise an item
    // needs both flags.
    if (m_options & ptstoIncludeNonFolders)
        node->hasButton = attributes & (SFGAO::FOLDER | SFGAO::HASSUBFOLDER);
    else
        node->hasButton = (attributes & SFGAO::FOLDER) && (attributes & SFGAO::HASSUBFOLDER);
    node->ghosted = attributes & SFGAO::GHOSTED;
    node->overlay = std::uint8_t(OverlayOfAttributes(attributes));
    // Child data is built from the parent's data and the relative list.
    node->data = std::make_unique<TPTShTreeData>(this, parent->data.get(), relIdList);
    TPTShTreeNode* added = m_model->append(parent, std::move(node));
    if (OnInsertItem)
        OnInsertItem(this, added);
    return S_OK;
}

bool TPTCustomShellTree::DoAddItem(ShellFolder* folder, PCItemIDList parentAbsIdList,
                                   std::uint32_t attributes, PCItemIDList relIdList)
{
    // Allowed unless OnAddItem clears allow; subclasses may override this.
    bool allow = true;
    if (OnAddItem)
        OnAddItem(this, folder, parentAbsIdList, relIdList, attributes, allow);
    return allow;
}

void TPTCustomShellTree::SortChildren(TPTShTreeNode* node)
{
    m_model->sortChildren(node, compareNodes);
}

void TPTCustomShellTree::PopulateNode(TPTShTreeNode* node)
{
    // Nodes without data and nodes already listed are left as they are.
    if (!node->data || node->populated)
        return;
    std::shared_ptr<ShellFolder> folder = node->data->ShellFolderPtr();
    if (!folder)
        return;
    WaitCursor wait;
    FillNode(folder, node);
}

void TPTCustomShellTree::ExpandNode(const QModelIndex& index)
{
    TPTShTreeNode* node = m_model->nodeOf(index);
    // Only a node that shows a button and has not been listed is enumerated before it expands.
    if (index.isValid() && node->hasButton && !node->populated)
        PopulateNode(node);
    expand(index);
}

TPTShTreeNode* TPTCustomShellTree::FindChildNode(TPTShTreeNode* node, PCItemIDList id)
{
    // Linear scan; a raw CompareIDs result of 0 means the IDs are equal.
    ShellFolder* folder = node->data->GetShellFolder();
    if (!folder)
        return nullptr;
    for (const auto& child : node->children)
        if (child->data && folder->CompareIDs(0, child->data->RelIdList(), id) == 0)
            return child.get();
    return nullptr;
}

void TPTCustomShellTree::selectNode(TPTShTreeNode* node)
{
    const QModelIndex index = m_model->indexOf(node);
    setCurrentIndex(index);
    scrollTo(index);
}

void TPTCustomShellTree::SelectFolder(PCItemIDList absIdList)
{
    // Ignored while the tree is pushing its own change; otherwise m_immediate makes the resulting
    // selection pass on at once.
    if (m_changeCount > 0)
        return;
    m_immediate = true;
    const QModelIndex rootIndex = RootNode();
    if (!rootIndex.isValid())
        return;
    TPTShTreeNode* root = m_model->nodeOf(rootIndex);
    const int b = IdListCount(m_baseFolder.IdList());
    const int t = IdListCount(absIdList);
    // An empty list is the desktop: the root is selected and not expanded.
    if (t == 0) {
        selectNode(root);
        return;
    }
    // A target no deeper than the base selects and expands the root.
    if (b >= t) {
        selectNode(root);
        ExpandNode(rootIndex);
        return;
    }
    ExpandNode(rootIndex);
    TPTIdListArray ids(absIdList);
    TPTShTreeNode* node = root;
    const bool hideFolders = m_list && (m_list->Options() & ptsloHideFoldersWhenLinkedToTree);
    // Walks the target's items below the base. For example, with b = 2 and t = 4 it looks up
    // ids.Items(2) under the root, then ids.Items(3) under that child. A child that is not yet
    // listed is added directly.
    for (int level = b; level < t; ++level) {
        PCItemIDList id = ids.Items(level);
        TPTShTreeNode* child = FindChildNode(node, id);
        if (!child) {
            ShellFolder* folder = node->data->GetShellFolder();
            const int before = int(node->children.size());
            if (!folder || FAILED(AddNode(folder, id, node, node->data->AbsIdList()))) {
                // An item that cannot be added is signalled with a beep, and the deepest node
                // reached so far is selected.
                QApplication::beep();
                break;
            }
            // A refused item makes no node: the walk stops at the deepest node reached.
            if (int(node->children.size()) == before)
                break;
            child = node->children.back().get();
        }
        // Every node on the way is expanded. The last one is expanded only when the list hides
        // folders, so that the tree itself shows its subfolders.
        const bool last = level == t - 1;
        if (!last || hideFolders)
            ExpandNode(m_model->indexOf(child));
        node = child;
    }
    selectNode(node);
}

void TPTCustomShellTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    TPTCustomTreeView::currentChanged(current, previous);
    // Both the old and the new node update their open image, since it depends on which node is
    // current.
    showOpenImage(previous);
    showOpenImage(current);
    TPTShTreeData* data = NodeData(current);
    // During the tree's own change, only the current folder is recorded; its OnChange reaches
    // SelectFolder, which returns at once.
    if (m_changeCount > 0) {
        if (data)
            m_currentFolder.SetIdList(data->AbsIdList());
        return;
    }
    if (OnChange)
        OnChange(this, current);
    if (!data)
        return;
    // Clicks, programmatic selections and a tree without a list pass on at once. Keyboard moves
    // restart the single-shot timer, so only the selection that rests for 500 ms is passed on.
    if (m_immediate || !m_list) {
        Guarded([&] {
            CounterRaise raise(m_changeCount);
            // The raised count keeps passOn's update of m_currentFolder from re-entering
            // SelectFolder.
            passOn(currentIndex());
        });
    } else {
        m_timerTag = tagPassOn;
        m_timer.start(KeyboardRestMs);
    }
}

void TPTCustomShellTree::showOpenImage(const QModelIndex& node)
{
    if (node.isValid())
        m_model->setOpen(m_model->nodeOf(node), isExpanded(node) || node == currentIndex());
}

void TPTCustomShellTree::CustomDraw(TPTCustomDraw& helper, const QModelIndex& index)
{
    TPTShTreeData* data = NodeData(index);
    // The Ex handler sees every stage, OnCustomDrawSh only the item pre-paint stage.
    if (OnCustomDrawShEx)
        OnCustomDrawShEx(this, helper, index, data);
    if (helper.Stage() == cdsItemPrePaint && OnCustomDrawSh)
        OnCustomDrawSh(this, helper, index, data);
}

// Hands the selected node to the list and the combo. A list that cannot read the folder
// ends with a silent abort: the combo then stays where it was.
void TPTCustomShellTree::passOn(const QModelIndex& node)
{
    TPTShTreeData* data = NodeData(node);
    if (!data)
        return;
    m_currentFolder.SetIdList(data->AbsIdList());
    if (m_list)
        m_list->SetFolderFromNode(data);
    if (m_combo)
        m_combo->SyncToNode(data);
    // Reset, so the next keyboard selection waits for the timer again.
    m_immediate = false;
}

void TPTCustomShellTree::timerFired()
{
    // The tag is taken and cleared before running, so a FlushPending during the work does not run
    // it a second time.
    m_timer.stop();
    const TimerTag tag = m_timerTag;
    m_timerTag = tagNone;
    // The pass-on happens only if the current node still has data when the timer fires.
    if (tag == tagPassOn && NodeData(currentIndex())) {
        CounterRaise raise(m_changeCount);
        passOn(currentIndex());
    } else if (tag == tagRefresh) {
        RefreshTree();
    }
}

void TPTCustomShellTree::FlushPending(bool runLinked)
{
    // Linked controls flush with false, so they do not flush back into this tree.
    if (runLinked) {
        if (m_list)
            m_list->FlushPending(false);
        if (m_combo)
            m_combo->FlushPending(false);
    }
    if (m_timer.isActive())
        timerFired();
}

void TPTCustomShellTree::GoUp(int levels)
{
    const QModelIndex selected = currentIndex();
    // Nothing happens when no node is selected or when a top-level node is selected.
    if (!selected.isValid() || !selected.parent().isValid())
        return;
    QModelIndex target = selected;
    // The walk stops at the top-level node. For example, levels = 3 from a child of the root
    // reaches only the root.
    for (int i = 0; i < levels && target.parent().isValid(); ++i)
        target = target.parent();
    m_immediate = true;
    setCurrentIndex(target);
}

void TPTCustomShellTree::RefreshTree()
{
    if (m_model->top()->children.empty()) {
        FillTree();
        return;
    }
    WaitCursor wait;
    if (OnFillStart)
        OnFillStart(this);
    // A node pointer is kept rather than an index; refreshNode moves it up to an ancestor when its
    // subtree disappears.
    TPTShTreeNode* remembered = m_model->nodeOf(currentIndex());
    if (!currentIndex().isValid())
        remembered = nullptr;
    {
        CounterRaise raise(m_changeCount);
        // The selection is dropped under a raised count, so removing nodes does not pass anything
        // on.
        setCurrentIndex({});
        refreshNode(m_model->top()->children.front().get(), remembered);
    }
    if (remembered) {
        // The remembered node is selected again and passed on at once.
        m_immediate = true;
        selectNode(remembered);
    }
    // The set of expanded folders may have changed, so the watches are recomputed.
    updateWatchedFolders();
    if (OnFillComplete)
        OnFillComplete(this);
}

void TPTCustomShellTree::refreshNode(TPTShTreeNode* node, TPTShTreeNode*& remembered)
{
    // Nodes with no children are not checked, except the remembered one.
    if (node->children.empty() && node != remembered)
        return;
    ShellFolder* folder = node->data ? node->data->GetShellFolder() : nullptr;
    if (!folder)
        return;
    std::vector<IdListPtr> known;
    // Runs backwards, so removing child i leaves the indexes still to be visited unchanged.
    for (std::size_t i = node->children.size(); i-- > 0;) {
        TPTShTreeNode* child = node->children[i].get();
        if (!child->data)
            continue;
        std::uint32_t attributes = 0xF3000000;
        PCItemIDList rel = child->data->RelIdList();
        // An item whose attributes can still be read is kept. One that can no longer be read is
        // treated as gone and removed.
        if (SUCCEEDED(folder->GetAttributesOf(1, &rel, attributes))) {
            known.emplace_back(CopyIdList(nullptr, rel));
            // A kept leaf that has gained subfolders is marked unlisted again, so the next
            // expansion enumerates it.
            if (child->children.empty() && (attributes & SFGAO::FOLDER) &&
                (attributes & SFGAO::HASSUBFOLDER)) {
                child->populated = false;
                m_model->setHasButton(child, true);
            }
            continue;
        }
        // When the remembered node lies in the removed subtree, it moves up to this node.
        for (TPTShTreeNode* up = remembered; up; up = up->parent)
            if (up == child) {
                remembered = node;
                break;
            }
        if (node->children.size() == 1) {
            m_model->removeChildren(node);
            m_model->setHasButton(node, false);
        } else {
            m_model->removeChild(node, int(i));
        }
    }
    // Known children in the folder's order, so that each listed one is looked up in log
    // time: a folder of many subfolders is compared item by item otherwise.
    const auto before = [folder](const IdListPtr& a, PCItemIDList b) {
        return ShortFromResult(folder->CompareIDs(0, a.get(), b)) < 0;
    };
    std::sort(known.begin(), known.end(),
              [&](const IdListPtr& a, const IdListPtr& b) { return before(a, b.get()); });
    std::unique_ptr<EnumIdList> items;
    // Only folders are enumerated here, so items that are not folders are not added by a refresh.
    if (SUCCEEDED(folder->EnumObjects(SHCONTF::FOLDERS, items))) {
        // Every child is known from here on; a later expansion must not add them again.
        node->populated = true;
        bool added = false;
        PItemIDList item = nullptr;
        while (items->Next(item) == S_OK) {
            IdListPtr owned(item);
            // Items already known are skipped. Each new item is inserted at its sorted place even
            // when it is refused, so a repeated item is not added twice.
            const auto at = std::lower_bound(known.begin(), known.end(), item, before);
            if (at != known.end() && folder->CompareIDs(0, at->get(), item) == 0)
                continue;
            const std::size_t before = node->children.size();
            if (SUCCEEDED(AddNode(folder, item, node, node->data->AbsIdList())) &&
                node->children.size() > before) {
                added = true;
                m_model->setHasButton(node, true);
            }
            known.insert(at, std::move(owned));
        }
        // A new node is appended at the end, so the children are sorted again only when something
        // was added.
        if (added)
            SortChildren(node);
    }
    // Recursion also reaches newly added children, which return at once because they have no
    // children.
    for (std::size_t i = 0; i < node->children.size(); ++i)
        refreshNode(node->children[i].get(), remembered);
}

void TPTCustomShellTree::WatchDrives()
{
    // The thread posts PTM_CHANGENOTIFY to this tree; an existing thread only drops its old
    // watches.
    if (!m_changeThread)
        m_changeThread = std::make_unique<TChangeHandlerThread>(this, PTM_CHANGENOTIFY);
    else
        m_changeThread->RemoveAllWatches();
    m_driveSlots.clear();
    // File name changes are watched only when non-folders are shown.
    const quint32 filter = (m_options & ptstoIncludeNonFolders)
                               ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME
                               : FILE_NOTIFY_CHANGE_DIR_NAME;
    for (const Volume& volume : currentVolumes()) {
        // Only fixed, remote and RAM-disk volumes are watched.
        if (volume.type != DriveType::Fixed && volume.type != DriveType::Remote &&
            volume.type != DriveType::RamDisk)
            continue;
        int slot = -1;
        // A slot is recorded only when its watch was added.
        if (m_changeThread->AddWatch(volume.root(), filter, slot, true))
            m_driveSlots[volume.root()] = slot;
    }
    updateWatchedFolders();
}

// A drive's watch covers the folders the tree has expanded on it, since inotify cannot
// watch a whole volume.
void TPTCustomShellTree::updateWatchedFolders()
{
    if (!m_changeThread || m_driveSlots.empty())
        return;
    std::map<QString, QStringList> folders;
    // Depth-first walk that descends only into expanded nodes, so the folders of collapsed
    // subtrees drop out.
    std::vector<TPTShTreeNode*> pending{m_model->top()};
    while (!pending.empty()) {
        TPTShTreeNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->children)
            if (isExpanded(m_model->indexOf(child.get()))) {
                pending.push_back(child.get());
                const QString path = child->data ? child->data->Path() : QString();
                const QString drive = path.isEmpty() ? QString() : driveOfPath(path);
                if (m_driveSlots.count(drive))
                    folders[drive].append(path);
            }
    }
    for (const auto& [drive, slot] : m_driveSlots)
        m_changeThread->SetSubtreeFolders(slot, folders[drive]);
}

void TPTCustomShellTree::mousePressEvent(QMouseEvent* event)
{
    // A click's selection is passed on without the keyboard delay.
    m_immediate = true;
    Guarded([&] { TPTCustomTreeView::mousePressEvent(event); });
}

void TPTCustomShellTree::keyPressEvent(QKeyEvent* event)
{
    // Keys the name editor passes on belong to the editing, not to the tree.
    if (m_editing)
        return;
    if (m_options & ptstoDefaultKeyHandling) {
        const quint16 shortcut = ShortCutFromKeyEvent(*event);
        // The refresh shortcut is handled here; other keys may be verb keys before the view gets
        // them.
        if (shortcut && shortcut == DefaultKeys()[dkRefresh].shortcut) {
            Guarded([this] { RefreshTree(); });
            return;
        }
        bool handled = false;
        Guarded([&] { handled = handleVerbKey(event); });
        if (handled)
            return;
    }
    Guarded([&] { TPTCustomTreeView::keyPressEvent(event); });
}

void TPTCustomShellTree::focusInEvent(QFocusEvent* event)
{
    TPTCustomTreeView::focusInEvent(event);
    // OnEnter is raised after the base class has handled the focus.
    if (OnEnter)
        OnEnter(this);
}

bool TPTCustomShellTree::event(QEvent* event)
{
    if (event->type() == QEvent::Type(PTM_CHANGENOTIFY)) {
        // A single notification may be swallowed once when the flag is set.
        if (m_ignoreNextNotification) {
            m_ignoreNextNotification = false;
        } else {
            // Notifications in bursts restart the timer, so they lead to one refresh: after 400 ms
            // with focus, 2000 ms without.
            m_timerTag = tagRefresh;
            m_timer.start(hasFocus() ? FocusedRefreshMs : UnfocusedRefreshMs);
        }
        return true;
    }
    if (event->type() == QEvent::Type(PTM_AUTOFILL)) {
        // A tree already filled, for example by a base folder change, is not filled again.
        if (m_model->top()->children.empty())
            Guarded([this] { FillTree(); });
        return true;
    }
    return TPTCustomTreeView::event(event);
}
