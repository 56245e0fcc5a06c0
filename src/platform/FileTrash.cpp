/*
 * Finds or creates the current user's trash folder for an item and moves the item into it,
 * following the freedesktop trash layout. FindTrashFor picks the home trash when the item is on
 * the same device as the data home, and otherwise picks a volume trash through VolumeTrash.
 * MoveToTrash then claims a free name by creating the info file exclusively, writes the record
 * built by TrashInfoText, and renames the item into files/ without replacing anything. Trash
 * folders are created with mode 0700 and must be real directories owned by the current user.
 */
#include "FileTrash.h"

#include "FileTree.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QByteArray infoSuffix = ".trashinfo";
// The byte limit for one name, which trashed names plus the info suffix must fit within.
constexpr int maxNameBytes = 255;

bool statNoFollow(const QByteArray& path, struct stat& st)
{
    return ::lstat(path.constData(), &st) == 0;
}

// A folder of our own: created 0700 when missing, and never a link.
bool ensurePrivateFolder(const QByteArray& path)
{
    // EEXIST is accepted here; the lstat below then checks what actually exists.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (!statNoFollow(path, st))
        return false;
    // A link, a non-folder or a folder owned by someone else is refused, and errno is set to
    // ENOTDIR so that callers get a reason text.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// The top folder of the volume holding `path`: the highest ancestor on the same device.
QByteArray volumeTop(const QByteArray& path, dev_t device)
{
    QByteArray top = path;
    // Climbs while each parent is on the same device: for "/mnt/usb/a/b", with /mnt on another
    // device, it stops at "/mnt/usb". A failing stat also stops the climb.
    while (top != "/") {
        const QByteArray parent = ParentPath(top);
        struct stat st;
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

bool prepareTrash(const QByteArray& trashDir)
{
    return ensurePrivateFolder(trashDir) && ensurePrivateFolder(trashDir + "/files") &&
           ensurePrivateFolder(trashDir + "/info");
}
} // namespace

bool FindTrashFor(const QByteArray& path, TrashTarget& out, QString& reason)
{
    struct stat item;
    if (!statNoFollow(path, item)) {
        reason = ErrnoText(errno);
        return false;
    }
    const QByteArray dataHome =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Created so that the stat below can succeed on first use.
    QDir().mkpath(QFile::decodeName(dataHome));
    struct stat home;
    if (::stat(dataHome.constData(), &home) == 0 && home.st_dev == item.st_dev) {
        // An empty topDir makes TrashInfoText store the absolute path.
        out = {dataHome + "/Trash", {}};
        if (prepareTrash(out.trashDir))
            return true;
        reason = ErrnoText(errno);
        return false;
    }
    if (VolumeTrash(volumeTop(ParentPath(path), item.st_dev), out))
        return true;
    reason = QStringLiteral("The volume has no usable trash folder (%1).").arg(ErrnoText(errno));
    return false;
}

bool VolumeTrash(const QByteArray& top, TrashTarget& out)
{
    // An empty prefix for the root avoids paths such as "//.Trash".
    const QByteArray topPrefix = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::getuid());
    // A shared .Trash counts only as a real sticky folder, never through a link.
    struct stat shared;
    if (statNoFollow(topPrefix + "/.Trash", shared) && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        // The per-user subfolder of the shared trash. If it cannot be prepared, the code falls
        // back to .Trash-uid.
        out = {topPrefix + "/.Trash/" + uid, top};
        if (prepareTrash(out.trashDir))
            return true;
    }
    out = {topPrefix + "/.Trash-" + uid, top};
    return prepareTrash(out.trashDir);
}

QByteArray TrashInfoText(const QByteArray& path, const QByteArray& topDir, const QDateTime& when)
{
    QByteArray stored = path;
    if (!topDir.isEmpty() && topDir != "/" && path.startsWith(topDir + '/'))
        stored = path.mid(topDir.size() + 1);
    return "[Trash Info]\nPath=" + stored.toPercentEncoding("/") +
           "\nDeletionDate=" + when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
           "\n";
}

bool MoveToTrash(const QByteArray& path, QByteArray& trashedName, QString& reason)
{
    TrashTarget target;
    if (!FindTrashFor(path, target, reason))
        return false;
    const UniqueFd info = OpenFolder(AT_FDCWD, target.trashDir + "/info");
    const UniqueFd files = OpenFolder(AT_FDCWD, target.trashDir + "/files");
    if (!info.valid() || !files.valid()) {
        reason = ErrnoText(errno);
        return false;
    }
    struct stat item;
    if (!statNoFollow(path, item)) {
        reason = ErrnoText(errno);
        return false;
    }
    // A second record would point into the Trash and hide where the item came from.
    struct stat filesFolder;
    struct stat parent;
    // The item is refused when its parent folder is this trash's files/ folder, compared by device
    // and inode.
    if (::fstat(files.get(), &filesFolder) == 0 &&
        ::stat(ParentPath(path).constData(), &parent) == 0 && filesFolder.st_dev == parent.st_dev &&
        filesFolder.st_ino == parent.st_ino) {
        reason = QStringLiteral("The item is already in the Trash.");
        return false;
    }
    const QByteArray name = BaseName(path);
    const QByteArray text = TrashInfoText(path, target.topDir, QDateTime::currentDateTime());
    // Every name must leave room for its info file's suffix.
    const int room = maxNameBytes - infoSuffix.size();
    for (int number = 1;; ++number) {
        // The first try is the name itself, shortened if needed; later tries are numbered, such as
        // "name (2)", "name (3)" and so on.
        const QByteArray candidate = number == 1
                                         ? ShortenedName(name, room)
                                         : NumberedName(name, number, S_ISDIR(item.st_mode), room);
        const QByteArray infoName = candidate + infoSuffix;
        // O_EXCL claims the name atomically: EEXIST moves on to the next number, and any other
        // error ends the move.
        UniqueFd infoFile(::openat(info.get(), infoName.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile.valid()) {
            if (errno == EEXIST)
                continue;
            reason = ErrnoText(errno);
            return false;
        }
        struct stat existing;
        if (::fstatat(files.get(), candidate.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            // A stray item without its info file: leave it and take another name.
            ::unlinkat(info.get(), infoName.constData(), 0);
            continue;
        }
        // A short write or a failed rename removes the claimed info file, and errno gives the
        // reason.
        if (::write(infoFile.get(), text.constData(), text.size()) != text.size() ||
            RenameNoReplace(AT_FDCWD, path, files.get(), candidate) != 0) {
            reason = ErrnoText(errno);
            ::unlinkat(info.get(), infoName.constData(), 0);
            return false;
        }
        trashedName = candidate;
        return true;
    }
}
