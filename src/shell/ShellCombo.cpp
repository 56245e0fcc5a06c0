/*
 * Builds the entries of a shell folder combo and keeps them in step with a locator. The desktop
 * sits at indent 0 and its child folders at indent 1; the children of the drives folder follow it
 * at indent 2; and the chain of folders leading to the locator's folder hangs under the matching
 * entry, one indent per depth. Each entry carries a TPTShComboData that owns copies of its item
 * lists. A change of the locator goes to FolderChanged, which passes the folder to the linked tree
 * or list and refills the combo. Choosing an entry sets the locator to that entry's absolute list.
 */
#include "ShellCombo.h"

#include "IdListContainers.h"
#include "ShellErrors.h"
#include "ShellGuard.h"
#include "ShellList.h"
#include "ShellTree.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"

#include <QShowEvent>

#include <algorithm>

TPTShComboData::TPTShComboData(std::shared_ptr<ShellFolder> parentFolder,
                               PCItemIDList parentAbsIdList, PCItemIDList relIdList)
    : m_parentFolder(std::move(parentFolder)),
      m_parentAbsIdList(parentAbsIdList ? CopyIdList(nullptr, parentAbsIdList) : nullptr),
      m_relIdList(relIdList ? CopyIdList(nullptr, relIdList) : nullptr),
      m_absIdList(ConcatIdLists(nullptr, parentAbsIdList, relIdList))
{}

TPTShComboData::~TPTShComboData()
{
    // These free the three copies made in the constructor.
    ShellFree(m_parentAbsIdList);
    ShellFree(m_relIdList);
    ShellFree(m_absIdList);
}

TPTCustomShellCombo::TPTCustomShellCombo(QWidget* parent) : TPTCustomImageCombo(parent)
{
    SetImages(&GetSystemImageList(16));
    setMaxVisibleItems(8);
    m_currentFolder.OnChange = [this](TPTShellLocator&) {
        FolderChanged();
    };
    OnSelEndOk = [this](TPTCustomImageCombo*) {
        // Entries are only added through addEntry, which always sets a TPTShComboData, so an item
        // with data gives its absolute list here.
        if (TPTShComboData* data = DataOf(currentIndex()))
            Guarded([&] { m_currentFolder.SetIdList(data->AbsIdList()); });
    };
}

TPTCustomShellCombo::~TPTCustomShellCombo() = default;

TPTShComboData* TPTCustomShellCombo::DataOf(int index) const
{
    TPTImageComboItem* item = Item(index);
    return item ? static_cast<TPTShComboData*>(item->Data.get()) : nullptr;
}

void TPTCustomShellCombo::SetShellTree(TPTCustomShellTree* tree)
{
    // A tree is refused while a list is linked. Passing null always unlinks the current tree, and
    // the destroyed connection clears the pointer when the tree goes away first.
    if (m_list && tree)
        return;
    if (m_tree)
        m_tree->setLinkedCombo(nullptr);
    m_tree = tree;
    if (m_tree) {
        m_tree->setLinkedCombo(this);
        connect(m_tree, &QObject::destroyed, this, [this] { m_tree = nullptr; });
    }
}

void TPTCustomShellCombo::SetShellList(TPTCustomShellList* list)
{
    if (m_tree && list)
        return;
    if (m_list)
        m_list->setLinkedCombo(nullptr);
    m_list = list;
    if (m_list) {
        m_list->setLinkedCombo(this);
        connect(m_list, &QObject::destroyed, this, [this] { m_list = nullptr; });
    }
}

void TPTCustomShellCombo::FolderChanged()
{
    // A non-zero m_changeCount makes this return at once. A change that comes back while the
    // linked view or the refill runs under the CounterRaise below therefore does not recurse.
    if (m_changeCount != 0)
        return;
    CounterRaise raise(m_changeCount);
    if (m_tree)
        m_tree->AssignCurrentFolder(m_currentFolder);
    else if (m_list)
        m_list->Folder().SetIdList(m_currentFolder.IdList());
    FillCombo();
}

void TPTCustomShellCombo::SyncToNode(TPTShTreeData* node)
{
    if (node)
        m_currentFolder.SetIdList(node->AbsIdList());
}

void TPTCustomShellCombo::FlushPending(bool runLinked)
{
    // The linked views get false so they do not flush back into this combo.
    if (!runLinked)
        return;
    if (m_tree)
        m_tree->FlushPending(false);
    if (m_list)
        m_list->FlushPending(false);
}

void TPTCustomShellCombo::FillCombo()
{
    {
        // Clearing happens with the change count raised, so nothing the clear triggers reaches
        // FolderChanged.
        CounterRaise raise(m_changeCount);
        setCurrentIndex(-1);
        ClearItems();
    }
    m_selected = -1;
    m_targetUsed = false;
    // The target holds the locator's list one level per item, and AddLevel and AddPathChain
    // compare target item level−1 with each child at that level.
    TPTIdListArray target(m_currentFolder.IdList());
    AddLevel(SHGetDesktopFolder(), nullptr, target, -1);
    // When no entry matched the target, the desktop entry at index 0 is chosen.
    setCurrentIndex(m_selected >= 0 ? m_selected : 0);
}

bool TPTCustomShellCombo::DoAddItem(ShellFolder*, PCItemIDList, std::uint32_t, PCItemIDList)
{
    // The default accepts every folder; an override returning false leaves the folder out,
    // together with its subtree.
    return true;
}

TPTImageComboItem* TPTCustomShellCombo::addEntry(const QString& caption, PCItemIDList absIdList,
                                                 bool open, int indent, std::uint32_t attributes,
                                                 std::shared_ptr<ShellFolder> folder,
                                                 PCItemIDList parentAbs, PCItemIDList relIdList)
{
    const int image = GetIconIndex(absIdList, SHGFI::SMALLICON | (open ? SHGFI::OPENICON : 0u));
    TPTImageComboItem* item = AddItem(caption, image, indent);
    item->Data = std::make_shared<TPTShComboData>(std::move(folder), parentAbs, relIdList);
    // The share overlay wins when an item is both shared and a link.
    if (attributes & SFGAO::SHARE)
        item->OverlayIndex = 0;
    else if (attributes & SFGAO::LINK)
        item->OverlayIndex = 1;
    return item;
}

void TPTCustomShellCombo::AddLevel(const std::shared_ptr<ShellFolder>& folder,
                                   PCItemIDList parentAbsIdList, TPTIdListArray& target, int level)
{
    HRESULT hr = S_OK;
    // The drives list is fetched on each call so that the drives entry can be recognised among the
    // level-1 children.
    IdListPtr drives(GetSpecialFolderIdList(CSIDL::DRIVES, &hr));
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    if (level == -1) {
        // The root entry has indent 0 and a null absolute list, and its children are then treated
        // as level 1.
        addEntry(GetDisplayName(folder.get(), nullptr, dnNormal), nullptr, false, 0, 0, folder,
                 nullptr, nullptr);
        level = 1;
        parentAbsIdList = nullptr;
    }
    std::unique_ptr<EnumIdList> items;
    hr = folder->EnumObjects(SHCONTF::FOLDERS, items);
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    std::vector<IdListPtr> children;
    PItemIDList item = nullptr;
    while (items->Next(item) == S_OK)
        children.emplace_back(item);
    // A failed comparison counts as not less, and the stable sort then keeps enumeration order for
    // those items.
    std::stable_sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
        const HRESULT order = folder->CompareIDs(0, a.get(), b.get());
        return SUCCEEDED(order) && ShortFromResult(order) < 0;
    });

    const int targetCount = target.Count();
    for (const IdListPtr& child : children) {
        PCItemIDList rel = child.get();
        std::uint32_t attributes = 0xF00B0000;
        folder->GetAttributesOf(1, &rel, attributes);
        if (!(m_options & ptscoNonFilesystemAncestors) &&
            !(attributes & (SFGAO::FILESYSTEM | SFGAO::FILESYSANCESTOR)))
            continue;
        if (!DoAddItem(folder.get(), parentAbsIdList, attributes, rel))
            continue;
        IdListPtr abs(ConcatIdLists(nullptr, parentAbsIdList, rel));
        // A child lies on the path only while no part of the target has been used, the target
        // reaches this level, and target item level−1 equals the child. For example, target A\B\C
        // has 3 levels, so A matches at level 1 and is not last because 3 ≠ 1.
        const bool onPath = !m_targetUsed && targetCount >= level &&
                            folder->CompareIDs(0, target.Items(level - 1), rel) == 0;
        const bool isLast = onPath && targetCount == level;
        TPTImageComboItem* entry =
            addEntry(GetDisplayName(folder.get(), rel, dnInFolder), abs.get(), isLast, level,
                     attributes, folder, parentAbsIdList, rel);
        // Under the drives entry the chain is not added here. The recursive AddLevel at level 2
        // matches the next target item among the drives' children instead.
        const bool isDrives = level == 1 && CompareIdLists(abs.get(), drives.get()) == 0;
        if (onPath) {
            if (isLast) {
                m_selected = entry->Index;
                m_targetUsed = true;
            } else if (!isDrives) {
                AddPathChain(folder, abs.get(), rel, target, level);
                m_targetUsed = true;
            }
        }
        if (isDrives) {
            std::shared_ptr<ShellFolder> drivesFolder;
            hr = folder->BindToObject(rel, drivesFolder);
            if (FAILED(hr))
                throw EShellError(SysErrorMessage(hr));
            AddLevel(drivesFolder, abs.get(), target, 2);
        }
    }
}

// Binds into the matched folder and adds the remaining target items, each one level deeper,
// binding into every one except the last. Example: level 1 with 3 target items adds item 1 at
// indent 2 and item 2 at indent 3 with the open icon, and m_selected ends on item 2.
void TPTCustomShellCombo::AddPathChain(const std::shared_ptr<ShellFolder>& folder,
                                       PCItemIDList matchedAbsIdList, PCItemIDList matchedRelIdList,
                                       TPTIdListArray& target, int level)
{
    std::shared_ptr<ShellFolder> current;
    HRESULT hr = folder->BindToObject(matchedRelIdList, current);
    if (FAILED(hr))
        throw EShellError(SysErrorMessage(hr));
    IdListPtr parentAbs(CopyIdList(nullptr, matchedAbsIdList));
    const int count = target.Count();
    for (int i = level; i < count; ++i) {
        IdListPtr id(CopyIdList(nullptr, target.Items(i)));
        PCItemIDList rel = id.get();
        std::uint32_t attributes = 0xB00B0000;
        current->GetAttributesOf(1, &rel, attributes);
        QString caption;
        // The name alone: our folders answer the address-bar form with the full path.
        current->GetDisplayNameOf(rel, SHGDN::INFOLDER, caption);
        IdListPtr abs(ConcatIdLists(nullptr, parentAbs.get(), rel));
        TPTImageComboItem* entry = addEntry(caption, abs.get(), i == count - 1, i + 1, attributes,
                                            current, parentAbs.get(), rel);
        m_selected = entry->Index;
        if (i < count - 1) {
            std::shared_ptr<ShellFolder> next;
            hr = current->BindToObject(rel, next);
            if (FAILED(hr))
                throw EShellError(SysErrorMessage(hr));
            current = std::move(next);
        }
        parentAbs = std::move(abs);
    }
}

void TPTCustomShellCombo::GoUp(int levels)
{
    // The entry reached is the nearest one above the selection whose indent is below the
    // selection's indent − levels + 1. Example: selection at indent 3 with levels 1 stops at the
    // first entry above with an indent of 2 or less.
    const int selected = currentIndex();
    const TPTImageComboItem* item = Item(selected);
    if (!item)
        return;
    const int lowest = item->Indent - levels + 1;
    int reached = selected - 1;
    while (reached >= 0 && Item(reached)->Indent >= lowest)
        --reached;
    if (reached < 0 || reached == selected)
        return;
    if (TPTShComboData* data = DataOf(reached))
        m_currentFolder.SetIdList(data->AbsIdList());
}

void TPTCustomShellCombo::focusInEvent(QFocusEvent* event)
{
    TPTCustomImageCombo::focusInEvent(event);
    if (OnEnter)
        OnEnter(this);
}

void TPTCustomShellCombo::showEvent(QShowEvent* event)
{
    TPTCustomImageCombo::showEvent(event);
    // Autofill runs on a show only while the combo is still empty, so a later show keeps the
    // entries.
    if (ItemCount() == 0 && (m_options & ptscoAutofill))
        Guarded([this] { FillCombo(); });
}
