/*
 * Builds the top of the folder tree. DesktopFolder lists Home, Computer, Network and Trash,
 * followed by the desktop directory's files, chaining the two enumerations through PreparedEnum.
 * It binds each kind to its folder and turns absolute paths into Computer, drive and rest id
 * lists. DrivesFolder lists mounted volumes as drive ids named by their mount point: all of them
 * for Computer, remote ones only for Network. File items are passed to the FileSystemFolder held
 * in m_files.
 */
#include "VirtualFolders.h"

#include "FileTypes.h"
#include "TrashFolder.h"
#include "Utility.h"
#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
constexpr std::uint32_t DriveAttributes = SFGAO::FOLDER | SFGAO::FILESYSTEM |
                                          SFGAO::FILESYSANCESTOR | SFGAO::HASSUBFOLDER |
                                          SFGAO::DROPTARGET | SFGAO::HASPROPSHEET | SFGAO::CANLINK;

// The mount point must match exactly. The pointer refers into the caller's list and lives only as
// long as that list.
const Volume* findVolume(const QList<Volume>& volumes, QByteArrayView mountPoint)
{
    const QString mount = QFile::decodeName(mountPoint.toByteArray());
    for (const Volume& volume : volumes)
        if (volume.mountPoint == mount)
            return &volume;
    return nullptr;
}

struct UriName
{
    const char* uri;
    ItemKind kind;
};
// VirtualFolderName reads these entries by index, so their order has to stay Computer, Network,
// Trash.
constexpr UriName virtualUris[] = {{"computer:///", ItemKind::Computer},
                                   {"network:///", ItemKind::Network},
                                   {"trash:///", ItemKind::Trash}};
} // namespace

PreparedEnum::PreparedEnum(std::vector<IdListPtr> items, std::unique_ptr<EnumIdList> then)
    : m_items(std::move(items)), m_then(std::move(then))
{}

// Each prepared id passes to the caller. When they run out, every call goes to m_then, or gives
// S_FALSE without one.
HRESULT PreparedEnum::Next(PItemIDList& item)
{
    if (m_next < m_items.size()) {
        item = m_items[m_next++].release();
        return S_OK;
    }
    item = nullptr;
    return m_then ? m_then->Next(item) : S_FALSE;
}

// Home gives the home path for parsing or for the address bar, and the other kinds give their URI
// when parsing. An unknown kind gives an empty string, which displayNameOf turns into
// E_INVALIDARG.
QString VirtualFolderName(ItemKind kind, std::uint32_t flags)
{
    const bool parsing = flags & SHGDN::FORPARSING;
    switch (kind) {
    case ItemKind::Home:
        return parsing || (flags & SHGDN::FORADDRESSBAR) ? QDir::homePath()
                                                         : QStringLiteral("Home");
    case ItemKind::Computer:
        return parsing ? QString::fromLatin1(virtualUris[0].uri) : QStringLiteral("Computer");
    case ItemKind::Network:
        return parsing ? QString::fromLatin1(virtualUris[1].uri) : QStringLiteral("Network");
    case ItemKind::Trash:
        return parsing ? QString::fromLatin1(virtualUris[2].uri) : QStringLiteral("Trash");
    default:
        return {};
    }
}

// Both the desktop and m_files use the desktop directory with an empty id list, so file items need
// no translation between them.
DesktopFolder::DesktopFolder()
    : ShellFolder(CopyIdList(nullptr, nullptr), QFile::encodeName(DesktopDirectory())),
      m_files(std::make_shared<FileSystemFolder>(CopyIdList(nullptr, nullptr), nativePath()))
{}

HRESULT DesktopFolder::EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out)
{
    std::vector<IdListPtr> items;
    // Virtual items appear only when folders are asked for, and always before the files.
    if (flags & SHCONTF::FOLDERS)
        for (ItemKind kind :
             {ItemKind::Home, ItemKind::Computer, ItemKind::Network, ItemKind::Trash})
            items.emplace_back(MakeVirtualId(kind));
    // A missing desktop directory leaves only the virtual items.
    std::unique_ptr<EnumIdList> files;
    if (FAILED(m_files->EnumObjects(flags, files)))
        files.reset();
    out = std::make_unique<PreparedEnum>(std::move(items), std::move(files));
    return S_OK;
}

// Example with a volume mounted at "/media/usb": "/media/usb/docs/a.txt" leaves "docs/a.txt" for
// the drive folder, giving Computer, drive "/media/usb", then the parsed rest. With the root
// volume, "/home" leaves "home". cleanPath folds "..", "." and repeated slashes first. Names that
// are neither a virtual URI nor absolute are rejected.
HRESULT DesktopFolder::ParseDisplayName(const QString& name, PItemIDList& out)
{
    out = nullptr;
    for (const UriName& uri : virtualUris)
        if (name == QLatin1String(uri.uri)) {
            out = MakeVirtualId(uri.kind);
            return out ? S_OK : E_OUTOFMEMORY;
        }
    if (!name.startsWith(QLatin1Char('/')))
        return E_INVALIDARG;
    const QString path = QDir::cleanPath(name);
    const QList<Volume> volumes = currentVolumes();
    const int index = volumeIndexOfPath(volumes, path);
    if (index < 0)
        return HResultFromErrno(ENOENT);
    const QString mount = volumes[index].mountPoint;
    const QByteArray mountBytes = QFile::encodeName(mount);
    struct stat st;
    // A mount point that cannot be examined fails with its errno before any id is built.
    if (::stat(mountBytes.constData(), &st) != 0)
        return HResultFromErrno(errno);
    IdListPtr computer(MakeVirtualId(ItemKind::Computer));
    IdListPtr drive(MakeDriveId(mountBytes));
    IdListPtr head(ConcatIdLists(nullptr, computer.get(), drive.get()));
    FileSystemFolder driveFolder(CopyIdList(nullptr, head.get()), mountBytes);
    PItemIDList rest = nullptr;
    QString below = path.mid(mount.size());
    while (below.startsWith(QLatin1Char('/')))
        below.remove(0, 1);
    const HRESULT hr = driveFolder.ParseDisplayName(below, rest);
    IdListPtr restList(rest);
    if (FAILED(hr))
        return hr;
    out = ConcatIdLists(nullptr, head.get(), restList.get());
    return S_OK;
}

HRESULT DesktopFolder::SetNameOf(PCItemIDList item, const QString& name, PItemIDList* newItem)
{
    // Only desktop files can be renamed through the desktop folder.
    return m_files->SetNameOf(item, name, newItem);
}

HRESULT DesktopFolder::bindChild(const ItemIdView& id, IdListPtr childAbs,
                                 std::shared_ptr<ShellFolder>& out)
{
    // Computer and Network share DrivesFolder, told apart by kind. Trash ignores childAbs and
    // builds its own id.
    switch (id.kind) {
    case ItemKind::Home:
        out = std::make_shared<FileSystemFolder>(childAbs.release(),
                                                 QFile::encodeName(QDir::homePath()));
        return S_OK;
    case ItemKind::Computer:
    case ItemKind::Network:
        out = std::make_shared<DrivesFolder>(id.kind);
        return S_OK;
    case ItemKind::Trash:
        out = std::make_shared<TrashFolder>();
        return S_OK;
    case ItemKind::File:
        return m_files->bindChild(id, std::move(childAbs), out);
    default:
        return E_INVALIDARG;
    }
}

int DesktopFolder::compareChildren(int column, const ItemIdView& a, const ItemIdView& b)
{
    // Two files compare by column through m_files. Any other pair compares by ItemKind value, so
    // items of one kind stay grouped.
    if (a.kind == ItemKind::File && b.kind == ItemKind::File)
        return m_files->compareFileItems(column, a, b);
    return int(a.kind) - int(b.kind);
}

HRESULT DesktopFolder::attributesOf(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out)
{
    switch (id.kind) {
    case ItemKind::Home:
        // Home is a plain file-system folder, so it gets the drive attributes.
        out = DriveAttributes;
        return S_OK;
    case ItemKind::Computer:
    case ItemKind::Network:
        out = SFGAO::FOLDER | SFGAO::FILESYSANCESTOR | SFGAO::HASSUBFOLDER | SFGAO::HASPROPSHEET;
        return S_OK;
    case ItemKind::Trash:
        out = SFGAO::FOLDER | SFGAO::DROPTARGET | SFGAO::HASPROPSHEET;
        return S_OK;
    case ItemKind::File:
        return m_files->fileAttributes(id, asked, out);
    default:
        return E_INVALIDARG;
    }
}

HRESULT DesktopFolder::displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out)
{
    if (id.kind == ItemKind::File) {
        out = m_files->fileDisplayName(id, flags);
        return S_OK;
    }
    out = VirtualFolderName(id.kind, flags);
    return out.isEmpty() ? E_INVALIDARG : S_OK;
}

QString DesktopFolder::ownDisplayName(std::uint32_t flags) const
{
    // For parsing and the address bar, the name is the desktop directory's path.
    return flags & (SHGDN::FORPARSING | SHGDN::FORADDRESSBAR) ? path() : QStringLiteral("Desktop");
}

DrivesFolder::DrivesFolder(ItemKind kind) : ShellFolder(MakeVirtualId(kind)), m_kind(kind) {}

HRESULT DrivesFolder::EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out)
{
    std::vector<IdListPtr> items;
    // Only folders are listed, so a request for non-folders alone gives an empty list.
    if (flags & SHCONTF::FOLDERS)
        for (const Volume& volume : currentVolumes())
            if (m_kind == ItemKind::Computer || volume.type == DriveType::Remote)
                items.emplace_back(MakeDriveId(QFile::encodeName(volume.mountPoint)));
    out = std::make_unique<PreparedEnum>(std::move(items));
    return S_OK;
}

HRESULT DrivesFolder::bindChild(const ItemIdView& id, IdListPtr childAbs,
                                std::shared_ptr<ShellFolder>& out)
{
    if (id.kind != ItemKind::Drive)
        return E_INVALIDARG;
    // The drive id's name is its mount point, used directly as the folder's path.
    out = std::make_shared<FileSystemFolder>(childAbs.release(), id.name.toByteArray());
    return S_OK;
}

int DrivesFolder::compareChildren(int, const ItemIdView& a, const ItemIdView& b)
{
    if (a.kind != b.kind)
        return int(a.kind) - int(b.kind);
    // Drives sort by the bytes of their mount points.
    const int order = a.name.toByteArray().compare(b.name.toByteArray());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

HRESULT DrivesFolder::attributesOf(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out)
{
    if (id.kind != ItemKind::Drive)
        return E_INVALIDARG;
    // Validation fails with the errno when the mount point cannot be examined. REMOVABLE is
    // computed only when asked, and covers removable and CD-ROM drives.
    if (asked & SFGAO::VALIDATE) {
        struct stat st;
        if (::stat(id.name.toByteArray().constData(), &st) != 0)
            return HResultFromErrno(errno);
    }
    out = DriveAttributes;
    if (asked & SFGAO::REMOVABLE) {
        const DriveType type = GetDriveType(QFile::decodeName(id.name.toByteArray()));
        if (type == DriveType::Removable || type == DriveType::CdRom)
            out |= SFGAO::REMOVABLE;
    }
    return S_OK;
}

HRESULT DrivesFolder::displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out)
{
    if (id.kind != ItemKind::Drive)
        return E_INVALIDARG;
    // Parsing and address-bar names are the mount point itself. A drive not mounted now takes its
    // short name from a Volume that carries only the mount point.
    const QString mount = QFile::decodeName(id.name.toByteArray());
    if (flags & (SHGDN::FORPARSING | SHGDN::FORADDRESSBAR)) {
        out = mount;
        return S_OK;
    }
    const QList<Volume> volumes = currentVolumes();
    if (const Volume* volume = findVolume(volumes, id.name)) {
        out = volume->shortName();
    } else {
        Volume unmounted;
        unmounted.mountPoint = mount;
        out = unmounted.shortName();
    }
    return S_OK;
}

QString DrivesFolder::ownDisplayName(std::uint32_t flags) const
{
    return VirtualFolderName(m_kind, flags);
}

HRESULT DrivesFolder::GetDetailsOf(PCItemIDList item, int column, DetailsInfo& out)
{
    static const char* const headers[] = {"Name", "Type", "Total Size", "Free Space"};
    if (column < 0 || column > 3)
        return E_INVALIDARG;
    out = DetailsInfo();
    // Sizes are right-aligned, and the header widths are 25, 19, 13 and 13 characters.
    out.format = column >= 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    if (!item) {
        out.text = QString::fromLatin1(headers[column]);
        out.charWidth = column == 0 ? 25 : (column == 1 ? 19 : 13);
        return S_OK;
    }
    ItemIdView id;
    if (!DecodeItemId(item, id) || id.kind != ItemKind::Drive)
        return E_INVALIDARG;
    const QString mount = QFile::decodeName(id.name.toByteArray());
    switch (column) {
    case 0:
        return displayNameOf(id, SHGDN::NORMAL, out.text);
    case 1:
        out.text = DriveTypeText(GetDriveType(mount));
        return S_OK;
    default: {
        const DiskSpace space = GetDiskSpace(mount);
        // A zero total, as returned when the volume cannot be queried, leaves both size cells
        // blank.
        if (space.totalBytes > 0)
            out.text = QLocale().formattedDataSize(
                qint64(column == 2 ? space.totalBytes : space.freeBytes));
        return S_OK;
    }
    }
}
