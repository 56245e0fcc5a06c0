#pragma once

#include "IdList.h"
#include "ItemId.h"
#include "ShellTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The namespace: folders that list their items as ID lists and answer for them. The tree
// is the desktop (empty list) holding Home, Computer, Network, Trash and the desktop
// directory's entries; Computer holds one item per drive, Network the network drives, and
// below a drive, Home or the desktop directory every item is a file-system item. A path
// parses through Computer and its drive (the longest mount point holding it).
//
// Folder objects are cheap, hold no open descriptors and are shared through shared_ptr;
// bind one with SHBindToFolder or BindToObject. They run on the user-interface thread.

// Hands out the items of one enumeration, one at a time.
class EnumIdList
{
public:
    virtual ~EnumIdList() = default;
    // The next item as a new one-id list owned by the caller; S_FALSE at the end.
    virtual HRESULT Next(PItemIDList& item) = 0;
};

// Column alignment of a details column.
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

struct DetailsInfo
{
    QString text;
    int format = LVCFMT_LEFT;
    int charWidth = 0; // suggested width in characters (headers only)
};

// The columns of a folder that has its own (Computer, Trash).
class ShellDetails
{
public:
    virtual ~ShellDetails() = default;
    // With item nullptr, the header of the column; fails past the last column.
    virtual HRESULT GetDetailsOf(PCItemIDList item, int column, DetailsInfo& out) = 0;
};

// User-interface objects of items (context menus, drop targets), made by the libraries that
// implement them and registered here, so the namespace needs no widgets.
enum class UiObjectKind { ContextMenu, DropTarget };

class ShellFolder;

class UiObject
{
public:
    virtual ~UiObject() = default;
};

using UiObjectFactory = std::function<std::shared_ptr<UiObject>(
    const std::shared_ptr<ShellFolder>& folder, const std::vector<PCItemIDList>& items)>;

// Registers the maker of one kind of object; an empty function removes it.
void SetUiObjectFactory(UiObjectKind kind, UiObjectFactory factory);

class ShellFolder : public std::enable_shared_from_this<ShellFolder>
{
public:
    explicit ShellFolder(PItemIDList absIdList, QByteArray nativePath = {});
    virtual ~ShellFolder();
    ShellFolder(const ShellFolder&) = delete;
    ShellFolder& operator=(const ShellFolder&) = delete;

    // The folder's own absolute ID list (owned by the folder).
    PCItemIDList absIdList() const { return m_absIdList; }
    // Its file-system path, empty for virtual folders; as bytes and for display.
    const QByteArray& nativePath() const { return m_nativePath; }
    QString path() const;

    // Lists the items (SHCONTF flags). Fails with the system's error when the folder cannot
    // be read.
    virtual HRESULT EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out) = 0;

    // The folder of a relative list of one or more ids below this one.
    HRESULT BindToObject(PCItemIDList relative, std::shared_ptr<ShellFolder>& out);

    // One item as EnumObjects with `flags` would list it now, found by its name: S_OK with
    // its id, S_FALSE when it exists but the flags leave it out, the system's error when it
    // is gone. E_NOTIMPL for folders that know their items only by enumerating them.
    virtual HRESULT ItemOfName(QByteArrayView name, std::uint32_t flags, PItemIDList& out);

    // Orders two relative lists by a column: 0 name, 1 size, 2 type, 3 modified. The
    // result is a success code whose signed low 16 bits are negative, 0 or positive.
    HRESULT CompareIDs(int column, PCItemIDList first, PCItemIDList second);

    // The order of many relative lists by a column at once: ranks[i] belongs to items[i],
    // lower ranks come first, and two ranks are equal exactly where CompareIDs finds 0.
    // Folders that can key their items override it to avoid comparing pairwise.
    virtual std::vector<int> RankIDs(int column, const std::vector<PCItemIDList>& items);

    // Attributes of one-id items: `inOut` holds the SFGAO bits asked for and gets those
    // that hold for every item. Only the asked bits are computed.
    HRESULT GetAttributesOf(int count, const PCItemIDList* items, std::uint32_t& inOut);

    // Name of a relative item (SHGDN flags); the empty list names the folder itself.
    HRESULT GetDisplayNameOf(PCItemIDList item, std::uint32_t flags, QString& out);

    // A relative list for a name below this folder ("a/b" gives two ids).
    virtual HRESULT ParseDisplayName(const QString& name, PItemIDList& out);

    // Renames an item in place; with newItem, hands out its new id. Refuses the empty name,
    // names holding "/", "." and "..", and a name that already exists.
    virtual HRESULT SetNameOf(PCItemIDList item, const QString& name, PItemIDList* newItem);

    // The folder's own columns, nullptr when it uses the default file columns.
    virtual ShellDetails* details() { return nullptr; }

    // A user-interface object for items of this folder; E_NOINTERFACE when none is registered.
    HRESULT GetUIObjectOf(const std::vector<PCItemIDList>& items, UiObjectKind kind,
                          std::shared_ptr<UiObject>& out);

protected:
    // The folder of one child id; childAbs is the child's absolute list, handed over.
    virtual HRESULT bindChild(const ItemIdView& id, IdListPtr childAbs,
                              std::shared_ptr<ShellFolder>& out) = 0;
    virtual int compareChildren(int column, const ItemIdView& a, const ItemIdView& b) = 0;
    virtual HRESULT attributesOf(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out) = 0;
    virtual HRESULT displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out) = 0;
    virtual QString ownDisplayName(std::uint32_t flags) const = 0;

private:
    PItemIDList m_absIdList;
    QByteArray m_nativePath;
};

// Ranks of items from their order: `order` holds item indexes first to last, and
// `same(a, b)` tells whether two neighbouring items are equal in that order.
std::vector<int> RanksFromOrder(const std::vector<int>& order,
                                const std::function<bool(int, int)>& same);

// The root of the namespace.
std::shared_ptr<ShellFolder> SHGetDesktopFolder();

// The folder named by an absolute list (nullptr or empty: the desktop).
HRESULT SHBindToFolder(PCItemIDList absIdList, std::shared_ptr<ShellFolder>& out);

// The absolute list of a special folder: 0 desktop, 9 Send To, 10 Trash, 17 Computer,
// 18 Network; E_INVALIDARG for the others.
HRESULT SHGetSpecialFolderLocation(int csidl, PItemIDList& out);

// The file-system path of an absolute list, empty when the item has none; the bytes form
// keeps names that are not valid UTF-8.
QString SHGetPathFromIDList(PCItemIDList absIdList);
QByteArray NativePathFromIdList(PCItemIDList absIdList);

// The desktop directory (its file-system path, looked up once per process) and the folder
// for Send To items.
QString DesktopDirectory();
QString SendToDirectory();

struct SHFileInfo
{
    QString displayName;
    QString typeName;
    int iconIndex = 0;
};

// Display name (normal), type text and image-list index of an absolute list (SHGFI flags).
bool SHGetFileInfo(PCItemIDList absIdList, std::uint32_t flags, SHFileInfo& out);
