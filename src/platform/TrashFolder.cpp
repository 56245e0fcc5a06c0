/*
 * Shows the user's trash folders as one flat folder. Each trash folder pairs info/NAME.trashinfo
 * with files/NAME. An item id records the trash folder and NAME, from which readInfo and filesPath
 * rebuild both paths. ParseTrashInfo supplies the original name, location and deletion date for
 * the columns. TrashDirectories finds the home trash and the trash folders at volume tops. A
 * trashed folder binds to a FileSystemFolder on its path under files/.
 */
#include "TrashFolder.h"

#include "FileSystemFolder.h"
#include "FileTypes.h"
#include "NameOrder.h"
#include "VirtualFolders.h"
#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray infoSuffix = ".trashinfo";

bool isDirectory(const QByteArray& path, bool followLinks = true)
{
    struct stat st;
    return (followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) == 0 &&
           S_ISDIR(st.st_mode);
}

QByteArray homeTrash()
{
    // GenericDataLocation is the XDG data home, usually ~/.local/share.
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/Trash"));
}

// The volume top a trash folder belongs to, for relative paths in its info files.
QByteArray topDirOf(const QByteArray& trashDir)
{
    // Example for uid 1000: "/media/usb/.Trash-1000" and "/media/usb/.Trash/1000" both give
    // "/media/usb". The home trash gives an empty top, so relative paths in its info files are
    // rejected.
    const QByteArray uid = QByteArray::number(getuid());
    if (trashDir.endsWith("/.Trash-" + uid))
        return trashDir.left(trashDir.lastIndexOf('/'));
    if (trashDir.endsWith("/.Trash/" + uid)) {
        const QByteArray trash = trashDir.left(trashDir.lastIndexOf('/'));
        return trash.left(trash.lastIndexOf('/'));
    }
    return {};
}

bool readInfo(const ItemIdView& id, TrashInfo& out)
{
    const QByteArray folder = id.folder.toByteArray();
    QFile file(QFile::decodeName(folder + "/info/" + id.name.toByteArray() + infoSuffix));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB of the info file are parsed.
    return ParseTrashInfo(file.read(65536), topDirOf(folder), out);
}

QByteArray filesPath(const ItemIdView& id)
{
    return id.folder.toByteArray() + "/files/" + id.name.toByteArray();
}

// The last part of the original path, so "/home/u/a b.txt" gives "a b.txt". It falls back to the
// name under files/ when the info file is missing or has no Path.
QString originalName(const ItemIdView& id)
{
    TrashInfo info;
    if (readInfo(id, info) && !info.originalPath.isEmpty())
        return QFile::decodeName(info.originalPath.mid(info.originalPath.lastIndexOf('/') + 1));
    return QFile::decodeName(id.name.toByteArray());
}
} // namespace

bool ParseTrashInfo(const QByteArray& text, const QByteArray& topDir, TrashInfo& out)
{
    // Reset first, so a false result leaves an empty TrashInfo. Lines outside a "[Trash Info]"
    // group are ignored, and any other group header ends it. Lines without a key before "=" are
    // skipped. Only the first usable Path is kept, while a later DeletionDate replaces an earlier
    // one.
    out = TrashInfo();
    bool inGroup = false;
    bool havePath = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Path" && !havePath) {
            // Escapes are decoded before the checks. A relative path such as "docs/a.txt" with top
            // "/media/usb" becomes "/media/usb/docs/a.txt".
            QByteArray path = QByteArray::fromPercentEncoding(value);
            if (path.isEmpty() || path.contains('\0'))
                continue;
            if (!path.startsWith('/')) {
                if (topDir.isEmpty())
                    continue;
                path = topDir + '/' + path;
            }
            out.originalPath = path;
            havePath = true;
        } else if (key == "DeletionDate") {
            // An ISO date without a zone is read as local time; a malformed one stays invalid.
            out.deletionDate = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
        }
    }
    return havePath;
}

QList<QByteArray> TrashDirectories()
{
    QList<QByteArray> folders;
    const QByteArray home = homeTrash();
    if (isDirectory(home))
        folders << home;
    const QByteArray uid = QByteArray::number(getuid());
    const QString homeDrive = driveOfPath(QFile::decodeName(home));
    // Volumes on the home trash's drive are skipped, since the home trash serves them. The root
    // volume gives an empty top, so its folders are "/.Trash" and "/.Trash-uid".
    for (const Volume& volume : currentVolumes()) {
        if (volume.root() == homeDrive)
            continue;
        const QByteArray top = QFile::encodeName(
            volume.mountPoint == QLatin1String("/") ? QString() : volume.mountPoint);
        // A shared .Trash counts only as a sticky folder, never through a symbolic link.
        struct stat shared;
        if (::lstat((top + "/.Trash").constData(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
            (shared.st_mode & S_ISVTX) && isDirectory(top + "/.Trash/" + uid, false))
            folders << top + "/.Trash/" + uid;
        // Both per-volume forms are listed when both exist.
        if (isDirectory(top + "/.Trash-" + uid, false))
            folders << top + "/.Trash-" + uid;
    }
    return folders;
}

TrashFolder::TrashFolder() : ShellFolder(MakeVirtualId(ItemKind::Trash)) {}

HRESULT TrashFolder::EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out)
{
    std::vector<IdListPtr> items;
    for (const QByteArray& folder : TrashDirectories()) {
        const QDir info(QFile::decodeName(folder + "/info"));
        // Info entries whose files/ counterpart is missing are skipped. lstat counts a dangling
        // symbolic link as present.
        for (const QString& entry : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
            QByteArray name = QFile::encodeName(entry);
            // "a.txt.trashinfo" gives "a.txt"; an entry named just ".trashinfo" gives an empty
            // name and is skipped.
            name.chop(infoSuffix.size());
            struct stat st;
            if (name.isEmpty() || ::lstat((folder + "/files/" + name).constData(), &st) != 0)
                continue;
            const bool isFolder = S_ISDIR(st.st_mode);
            // Directories need the FOLDERS flag and everything else needs NONFOLDERS.
            if (isFolder ? !(flags & SHCONTF::FOLDERS) : !(flags & SHCONTF::NONFOLDERS))
                continue;
            if (PItemIDList id = MakeTrashItemId(folder, name))
                items.emplace_back(id);
        }
    }
    out = std::make_unique<PreparedEnum>(std::move(items));
    return S_OK;
}

HRESULT TrashFolder::bindChild(const ItemIdView& id, IdListPtr childAbs,
                               std::shared_ptr<ShellFolder>& out)
{
    // Only trashed directories can be opened. lstat refuses a link to one with ENOTDIR. The new
    // folder takes ownership of childAbs.
    if (id.kind != ItemKind::TrashItem)
        return E_INVALIDARG;
    if (!isDirectory(filesPath(id), false))
        return HResultFromErrno(ENOTDIR);
    out = std::make_shared<FileSystemFolder>(childAbs.release(), filesPath(id));
    return S_OK;
}

int TrashFolder::compareChildren(int, const ItemIdView& a, const ItemIdView& b)
{
    // Kinds first, then names, then the trash folder, so equal names from different trashes never
    // compare equal. The column is not consulted.
    if (a.kind != b.kind)
        return int(a.kind) - int(b.kind);
    const int order = CompareFileNames(a.name, b.name);
    if (order != 0)
        return order;
    const int folder = a.folder.toByteArray().compare(b.folder.toByteArray());
    return folder < 0 ? -1 : (folder > 0 ? 1 : 0);
}

HRESULT TrashFolder::attributesOf(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out)
{
    if (id.kind != ItemKind::TrashItem)
        return E_INVALIDARG;
    // These four attributes hold for every item. lstat runs only when folder status or validation
    // is asked, and an item gone from files/ then fails with its errno.
    out = SFGAO::FILESYSTEM | SFGAO::CANDELETE | SFGAO::CANCOPY | SFGAO::HASPROPSHEET;
    if (asked & (SFGAO::FOLDER | SFGAO::HASSUBFOLDER | SFGAO::VALIDATE)) {
        struct stat st;
        if (::lstat(filesPath(id).constData(), &st) != 0)
            return HResultFromErrno(errno);
        if (S_ISDIR(st.st_mode))
            out |= SFGAO::FOLDER | SFGAO::HASSUBFOLDER;
    }
    return S_OK;
}

HRESULT TrashFolder::displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out)
{
    if (id.kind != ItemKind::TrashItem)
        return E_INVALIDARG;
    // A parsing name outside the folder is the real path under files/; every other name is the
    // original name.
    const bool parsing = flags & SHGDN::FORPARSING;
    out =
        parsing && !(flags & SHGDN::INFOLDER) ? QFile::decodeName(filesPath(id)) : originalName(id);
    return S_OK;
}

QString TrashFolder::ownDisplayName(std::uint32_t flags) const
{
    return VirtualFolderName(ItemKind::Trash, flags);
}

HRESULT TrashFolder::GetDetailsOf(PCItemIDList item, int column, DetailsInfo& out)
{
    static const char* const headers[] = {"Name", "Original Location", "Date Deleted", "Size"};
    // Columns outside 0 to 3 are rejected. A null item asks for the header, and Size is
    // right-aligned.
    if (column < 0 || column > 3)
        return E_INVALIDARG;
    out = DetailsInfo();
    out.format = column == 3 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    if (!item) {
        out.text = QString::fromLatin1(headers[column]);
        out.charWidth = column == 3 ? 10 : 20;
        return S_OK;
    }
    ItemIdView id;
    if (!DecodeItemId(item, id) || id.kind != ItemKind::TrashItem)
        return E_INVALIDARG;
    TrashInfo info;
    const bool haveInfo = readInfo(id, info);
    switch (column) {
    case 0:
        out.text = originalName(id);
        break;
    case 1:
        if (haveInfo) {
            // "/home/u/a.txt" gives "/home/u", and "/a.txt" gives an empty folder, shown as "/".
            const QByteArray folder = info.originalPath.left(info.originalPath.lastIndexOf('/'));
            out.text = QFile::decodeName(folder.isEmpty() ? QByteArray("/") : folder);
        }
        break;
    case 2:
        if (haveInfo && info.deletionDate.isValid())
            out.text = FormatShortDateTime(info.deletionDate);
        break;
    default: {
        struct stat st;
        // Directories show no size. Because of lstat, a symbolic link shows the link's own size.
        if (::lstat(filesPath(id).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
            out.text = FormatSizeKB(quint64(st.st_size));
    }
    }
    return S_OK;
}
