/*
 * Gives every namespace folder its common behaviour on top of a few per-folder hooks (bindChild,
 * compareChildren, attributesOf, displayNameOf, ownDisplayName). Multi-id relative lists are
 * handled by walking one id at a time, binding each child folder in turn and handing single
 * decoded ids to the hooks. User-interface objects come from a table of registered factories with
 * one slot per UiObjectKind. The free functions root every absolute list at a newly made
 * DesktopFolder and turn absolute lists into file-system paths by walking their ids.
 */
#include "ShellFolder.h"

#include "FileTypes.h"
#include "ShellImageList.h"
#include "VirtualFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <numeric>

namespace {
// One slot per UiObjectKind, indexed by its numeric value; a function-local static, so the table
// exists before any factory is registered.
std::array<UiObjectFactory, 2>& uiObjectFactories()
{
    static std::array<UiObjectFactory, 2> factories;
    return factories;
}
} // namespace

void SetUiObjectFactory(UiObjectKind kind, UiObjectFactory factory)
{
    // Overwrites the slot; an empty function makes GetUIObjectOf answer E_NOINTERFACE for that
    // kind.
    uiObjectFactories()[std::size_t(kind)] = std::move(factory);
}

// The folder takes ownership of absIdList: the destructor frees it with ShellFree.
ShellFolder::ShellFolder(PItemIDList absIdList, QByteArray nativePath)
    : m_absIdList(absIdList), m_nativePath(std::move(nativePath))
{}

ShellFolder::~ShellFolder()
{
    ShellFree(m_absIdList);
}

QString ShellFolder::path() const
{
    return QFile::decodeName(m_nativePath);
}

HRESULT ShellFolder::BindToObject(PCItemIDList relative, std::shared_ptr<ShellFolder>& out)
{
    std::shared_ptr<ShellFolder> folder = shared_from_this();
    // A null or empty relative list leaves folder as this one, so binding it yields this folder
    // itself.
    for (PCItemIDList id = relative; id && IdSize(id) != 0; id = NextId(id)) {
        ItemIdView view;
        if (!DecodeItemId(id, view))
            return E_INVALIDARG;
        // The child's absolute list is the current folder's list plus a one-id copy of the current
        // id; bindChild takes it over.
        IdListPtr one(CopyIdListPrefix(nullptr, id, 1));
        IdListPtr childAbs(ConcatIdLists(nullptr, folder->absIdList(), one.get()));
        std::shared_ptr<ShellFolder> child;
        const HRESULT hr = folder->bindChild(view, std::move(childAbs), child);
        if (FAILED(hr))
            return hr;
        // The child becomes the parent for the next id. The first failure returns at once and
        // leaves out untouched.
        folder = std::move(child);
    }
    out = std::move(folder);
    return S_OK;
}

HRESULT ShellFolder::CompareIDs(int column, PCItemIDList first, PCItemIDList second)
{
    if (!first || !second)
        return E_INVALIDARG;
    // Empty lists sort before any non-empty one, and two empty lists are equal.
    const bool firstEmpty = IdSize(first) == 0;
    const bool secondEmpty = IdSize(second) == 0;
    if (firstEmpty || secondEmpty)
        return ResultFromShort(firstEmpty == secondEmpty ? 0 : (firstEmpty ? -1 : 1));
    ItemIdView a;
    ItemIdView b;
    if (!DecodeItemId(first, a) || !DecodeItemId(second, b))
        return E_INVALIDARG;
    const int order = compareChildren(column, a, b);
    if (order != 0)
        return ResultFromShort(order < 0 ? -1 : 1);
    PCItemIDList restA = NextId(first);
    PCItemIDList restB = NextId(second);
    // Equal first ids with one list ending there: the shorter list comes first.
    if (IdSize(restA) == 0 || IdSize(restB) == 0)
        return ResultFromShort(IdSize(restA) == IdSize(restB) ? 0 : (IdSize(restA) == 0 ? -1 : 1));
    // The same child on both sides: the rest is that child's business.
    IdListPtr one(CopyIdListPrefix(nullptr, first, 1));
    std::shared_ptr<ShellFolder> child;
    // compareChildren found both first ids equal, so binding first's id reaches the folder that
    // owns both remainders; for a\x against a\y, folder a decides x against y.
    const HRESULT hr = BindToObject(one.get(), child);
    return FAILED(hr) ? hr : child->CompareIDs(column, restA, restB);
}

HRESULT ShellFolder::ItemOfName(QByteArrayView, std::uint32_t, PItemIDList& out)
{
    out = nullptr;
    return E_NOTIMPL;
}

std::vector<int> ShellFolder::RankIDs(int column, const std::vector<PCItemIDList>& items)
{
    // A failed comparison counts as equal, so the item stays in its input order.
    const auto compare = [&](int a, int b) {
        const HRESULT hr = CompareIDs(column, items[std::size_t(a)], items[std::size_t(b)]);
        return FAILED(hr) ? 0 : ShortFromResult(hr);
    };
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable sort of item indexes, so equal items keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    return RanksFromOrder(order, [&](int a, int b) { return compare(a, b) == 0; });
}

std::vector<int> RanksFromOrder(const std::vector<int>& order,
                                const std::function<bool(int, int)>& same)
{
    // Ties share the position of the first item in their run, and the next distinct item takes its
    // own position. For order {2,0,1} with items 2 and 0 equal, ranks[2]=0, ranks[0]=0,
    // ranks[1]=2.
    std::vector<int> ranks(order.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !same(order[i - 1], order[i]))
            rank = int(i);
        ranks[std::size_t(order[i])] = rank;
    }
    return ranks;
}

HRESULT ShellFolder::GetAttributesOf(int count, const PCItemIDList* items, std::uint32_t& inOut)
{
    const std::uint32_t asked = inOut;
    // Starts with all bits set and keeps only the bits every item reports. With count 0 the loop
    // does not run, so every asked bit comes back set.
    std::uint32_t common = ~0u;
    for (int i = 0; i < count; ++i) {
        ItemIdView view;
        if (!items[i] || !DecodeItemId(items[i], view))
            return E_INVALIDARG;
        std::uint32_t bits = 0;
        const HRESULT hr = attributesOf(view, asked, bits);
        // The first undecodable item or failing attributesOf ends the call with inOut unchanged.
        if (FAILED(hr))
            return hr;
        common &= bits;
    }
    inOut = common & asked;
    return S_OK;
}

HRESULT ShellFolder::GetDisplayNameOf(PCItemIDList item, std::uint32_t flags, QString& out)
{
    if (!item || IdSize(item) == 0) {
        out = ownDisplayName(flags);
        return S_OK;
    }
    const int count = IdListCount(item);
    // For a deeper list, binds the parent made of all but the last id and asks it about the last
    // id.
    if (count > 1) {
        IdListPtr parent(CopyIdListPrefix(nullptr, item, count - 1));
        std::shared_ptr<ShellFolder> folder;
        const HRESULT hr = BindToObject(parent.get(), folder);
        return FAILED(hr) ? hr : folder->GetDisplayNameOf(LastId(item), flags, out);
    }
    ItemIdView view;
    if (!DecodeItemId(item, view))
        return E_INVALIDARG;
    return displayNameOf(view, flags, out);
}

HRESULT ShellFolder::ParseDisplayName(const QString&, PItemIDList& out)
{
    out = nullptr;
    return E_NOTIMPL;
}

HRESULT ShellFolder::SetNameOf(PCItemIDList, const QString&, PItemIDList* newItem)
{
    if (newItem)
        *newItem = nullptr;
    return E_NOTIMPL;
}

HRESULT ShellFolder::GetUIObjectOf(const std::vector<PCItemIDList>& items, UiObjectKind kind,
                                   std::shared_ptr<UiObject>& out)
{
    const UiObjectFactory& factory = uiObjectFactories()[std::size_t(kind)];
    // A registered factory that returns nullptr also gives E_NOINTERFACE.
    out = factory ? factory(shared_from_this(), items) : nullptr;
    return out ? S_OK : E_NOINTERFACE;
}

std::shared_ptr<ShellFolder> SHGetDesktopFolder()
{
    // Each call makes a new DesktopFolder; none is shared between calls.
    return std::make_shared<DesktopFolder>();
}

HRESULT SHBindToFolder(PCItemIDList absIdList, std::shared_ptr<ShellFolder>& out)
{
    // Absolute lists are relative to the desktop, so binding one from the root finds its folder.
    return SHGetDesktopFolder()->BindToObject(absIdList, out);
}

QString DesktopDirectory()
{
    // Looking it up reads the user's folder settings; every bind from the desktop needs it.
    static const QString desktop =
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The static keeps the first answer, so a later change of the desktop location is not seen.
    return desktop;
}

QString SendToDirectory()
{
    // Looked up on each call; SHGetSpecialFolderLocation creates the directory.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tarnwick/SendTo");
}

HRESULT SHGetSpecialFolderLocation(int csidl, PItemIDList& out)
{
    out = nullptr;
    switch (csidl) {
    case CSIDL::DESKTOP:
        // The desktop is the empty list.
        out = CopyIdList(nullptr, nullptr);
        break;
    case CSIDL::SENDTO: {
        const QString folder = SendToDirectory();
        // The directory is created first because it is parsed as a path below the desktop; a
        // failed mkpath reports EACCES.
        if (!QDir().mkpath(folder))
            return HResultFromErrno(EACCES);
        return SHGetDesktopFolder()->ParseDisplayName(folder, out);
    }
    case CSIDL::BITBUCKET:
        out = MakeVirtualId(ItemKind::Trash);
        break;
    case CSIDL::DRIVES:
        out = MakeVirtualId(ItemKind::Computer);
        break;
    case CSIDL::NETWORK:
        out = MakeVirtualId(ItemKind::Network);
        break;
    default:
        return E_INVALIDARG;
    }
    // The virtual cases fail with E_OUTOFMEMORY when no list could be made.
    return out ? S_OK : E_OUTOFMEMORY;
}

QByteArray NativePathFromIdList(PCItemIDList absIdList)
{
    QByteArray path;
    bool hasPath = true;
    // The desktop itself maps to the desktop directory.
    if (!absIdList || IdSize(absIdList) == 0)
        return QFile::encodeName(DesktopDirectory());
    bool first = true;
    // Each id may reset or extend path. For [Computer, Drive "/mnt/usb", File "a"], Computer
    // clears hasPath, Drive sets "/mnt/usb" and File appends "/a".
    for (PCItemIDList id = absIdList; IdSize(id) != 0; id = NextId(id), first = false) {
        ItemIdView view;
        // An undecodable id gives no path at all.
        if (!DecodeItemId(id, view))
            return {};
        switch (view.kind) {
        case ItemKind::Home:
            path = QFile::encodeName(QDir::homePath());
            hasPath = true;
            break;
        case ItemKind::Computer:
        case ItemKind::Network:
        case ItemKind::Trash:
            hasPath = false;
            break;
        case ItemKind::Drive:
            path = view.name.toByteArray();
            hasPath = true;
            break;
        case ItemKind::File:
            // A file id in first position is an entry of the desktop directory; a file below
            // Computer, Network or Trash has no path.
            if (first)
                path = QFile::encodeName(DesktopDirectory());
            else if (!hasPath)
                return {};
            // Avoids a doubled separator below a root such as "/".
            if (!path.endsWith('/'))
                path += '/';
            path.append(view.name);
            break;
        case ItemKind::TrashItem:
            // A trashed item sits in the "files" directory of its trash folder, under its stored
            // name.
            path = view.folder.toByteArray() + "/files/" + view.name.toByteArray();
            hasPath = true;
            break;
        }
    }
    // A list that ends on Computer, Network or Trash gives an empty path.
    return hasPath ? path : QByteArray();
}

QString SHGetPathFromIDList(PCItemIDList absIdList)
{
    return QFile::decodeName(NativePathFromIdList(absIdList));
}

bool SHGetFileInfo(PCItemIDList absIdList, std::uint32_t flags, SHFileInfo& out)
{
    // A null list is read as the desktop's empty list.
    const PCItemIDList list = absIdList ? absIdList : EmptyIdList;
    const int count = IdListCount(list);
    if (flags & SHGFI::DISPLAYNAME) {
        IdListPtr parentList(CopyIdListPrefix(nullptr, list, count - 1));
        std::shared_ptr<ShellFolder> parent;
        // The display name comes from the parent folder asked about the last id; for the desktop,
        // count is 0, so nullptr asks for the folder's own name.
        if (FAILED(SHBindToFolder(parentList.get(), parent)) ||
            FAILED(parent->GetDisplayNameOf(count ? LastId(list) : nullptr, SHGDN::NORMAL,
                                            out.displayName)))
            return false;
    }
    // Type text and icon are filled without a failure path, so only the display name can make the
    // call return false.
    if (flags & SHGFI::TYPENAME)
        out.typeName = TypeTextOfIdList(list);
    if (flags & SHGFI::SYSICONINDEX)
        out.iconIndex = ShellImageList::instance().iconIndexOf(list, flags & SHGFI::OPENICON);
    return true;
}
