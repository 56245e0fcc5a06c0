/*
 * Destroys files in order: runDestroy lstat()s each path and sends regular files through
 * overwrite(), which runs the passes. Each pass reopens the file without following links, checks
 * that it is still the same device and inode, writes the pattern over the file's current length,
 * flushes and closes. Other entries skip overwriting and are only unlinked. The copy-on-write
 * helpers run statfs() on each file's folder and match the type against a table, so that
 * destroyQuestion can warn before the run.
 */
#include "DestroyFiles.h"

#include "FileAccess.h"
#include "ToolTexts.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {
// One shared buffer of 1 MiB; a file of 2.5 MiB takes three pwrite() calls per pass: 1 MiB, 1 MiB,
// then 0.5 MiB.
constexpr size_t patternSize = size_t(1) << 20;

struct FileSystemKind
{
    quint64 magic;
    const char* name;
};

// File systems that write changed blocks elsewhere (or on another machine), so an
// overwrite leaves the old data where it was.
constexpr FileSystemKind copyOnWriteKinds[] = {
    {0x9123683E, "btrfs"}, {0x2FC12FC1, "zfs"},     {0xCA451A4E, "bcachefs"}, {0x3434, "nilfs"},
    {0xF2F52010, "f2fs"},  {0x794C7630, "overlay"}, {0x6969, "nfs"},          {0x517B, "smb"},
    {0xFF534D42, "cifs"},  {0xFE534D42, "smb2"},    {0x65735546, "fuse"},     {0x01021997, "9p"},
    {0x00C36400, "ceph"},  {0x6B414653, "afs"},     {0x5346414F, "afs"},
};

enum class Overwrite { Done, Failed, Cancelled };

// pwrite() writes at explicit offsets, so the file position does not matter, and exactly size
// bytes are written, so the length stays the same; a size of 0 writes nothing and succeeds.
bool writePattern(int fd, off_t size, const std::vector<char>& pattern)
{
    for (off_t done = 0; done < size;) {
        const size_t chunk = size_t(std::min<off_t>(size - done, off_t(pattern.size())));
        const ssize_t put = ::pwrite(fd, pattern.data(), chunk, done);
        if (put < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as failure; otherwise the loop could spin forever without making
        // progress.
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// One pass: the file opened afresh without following links, checked to be the file that
// was questioned, written over and flushed.
bool overwritePass(const QByteArray& path, const struct stat& expected,
                   const DestroyOptions& options, const std::vector<char>& pattern)
{
    FileDescriptor file(openRegularForWriting(path, O_RDWR | O_NOFOLLOW));
    struct stat info;
    if (!file.isOpen() || fstat(file.get(), &info) != 0 || info.st_dev != expected.st_dev ||
        info.st_ino != expected.st_ino || !writePattern(file.get(), info.st_size, pattern))
        return false;
    // The flush comes before the close so each pass is on the disk before the next begins; close()
    // is checked because a late write error can show there.
    return flushToDisk(file.get(), options.flush) && file.close();
}

Overwrite overwrite(const QString& path, const struct stat& expected, const DestroyOptions& options,
                    const ToolCallbacks& callbacks, const std::vector<char>& pattern)
{
    const QByteArray native = QFile::encodeName(path);
    // With passes set to 0 or less, the loop does nothing and returns Done, and the file is then
    // only unlinked.
    for (int pass = 1; pass <= options.passes; ++pass) {
        // A stop is seen only before a pass. A pass that has begun always finishes, and a
        // cancelled file is left in place, possibly partly overwritten.
        if (callbacks.stopRequested())
            return Overwrite::Cancelled;
        if (!overwritePass(native, expected, options, pattern))
            return Overwrite::Failed;
        if (options.passDone)
            options.passDone(path, pass);
    }
    return Overwrite::Done;
}
} // namespace

QString copyOnWriteFileSystem(const QString& path)
{
    // The folder is asked, so a symbolic link's target does not decide.
    struct statfs info;
    // A failed statfs() gives an empty name, which is treated as an ordinary file system.
    if (statfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info) != 0)
        return {};
    return copyOnWriteKind(quint64(info.f_type));
}

QString copyOnWriteKind(quint64 fileSystemMagic)
{
    // Two table entries share the name "afs", so both types report the same name and are merged in
    // copyOnWriteFileSystems.
    for (const FileSystemKind& kind : copyOnWriteKinds)
        if (fileSystemMagic == kind.magic)
            return QString::fromLatin1(kind.name);
    return {};
}

QStringList copyOnWriteFileSystems(const QStringList& files)
{
    QStringList kinds;
    for (const QString& file : files) {
        const QString kind = copyOnWriteFileSystem(file);
        // Files on btrfs, btrfs and nfs give the list btrfs, nfs.
        if (!kind.isEmpty() && !kinds.contains(kind))
            kinds << kind;
    }
    return kinds;
}

QString destroyQuestion(qsizetype count, const QStringList& copyOnWriteKinds)
{
    QString question = QStringLiteral("You have selected %1 files to destroy.\n"
                                      "There is NO WAY to recover destroyed files.\n")
                           .arg(count);
    if (!copyOnWriteKinds.isEmpty())
        question += QStringLiteral("Some of them lie on a file system (%1) where overwriting "
                                   "does not reach the old data, which may stay on the disk.\n")
                        .arg(copyOnWriteKinds.join(QStringLiteral(", ")));
    return question + QStringLiteral("Do you want to proceed?");
}

QString sharedContentsQuestion(const QString& path, qint64 otherNames)
{
    return QStringLiteral("%1 has %2 other names (hard links) that share its contents.\n"
                          "Overwriting it destroys the contents under those names too.\n"
                          "Do you want to overwrite it?")
        .arg(path)
        .arg(otherNames);
}

DestroyResult runDestroy(const QStringList& files, const DestroyOptions& options,
                         const ToolCallbacks& callbacks)
{
    DestroyResult result;
    const std::vector<char> pattern(patternSize, 'X');
    for (const QString& path : files) {
        if (callbacks.stopRequested()) {
            result.cancelled = true;
            break;
        }
        callbacks.report(path);
        const QByteArray native = QFile::encodeName(path);
        struct stat info;
        // lstat() does not follow a symbolic link, so the link is unlinked and its target is never
        // opened.
        bool ok = lstat(native.constData(), &info) == 0;
        // Links, pipes and device nodes have no contents of their own to overwrite.
        if (ok && S_ISREG(info.st_mode)) {
            // For st_nlink 3 the callback is told 2 other names. Without a callback the file is
            // kept: it is counted in kept, not failed, and no failure is reported.
            if (info.st_nlink > 1 && !(options.confirmSharedContents &&
                                       options.confirmSharedContents(path, info.st_nlink - 1))) {
                ++result.kept;
                continue;
            }
            const Overwrite outcome = overwrite(path, info, options, callbacks, pattern);
            // A cancel stops the whole run without unlinking or counting the current file.
            if (outcome == Overwrite::Cancelled) {
                result.cancelled = true;
                break;
            }
            ok = outcome == Overwrite::Done;
        }
        // A path that lstat() could not read is counted as a failure here as well.
        if (ok && ::unlink(native.constData()) == 0) {
            ++result.destroyed;
        } else {
            ++result.failed;
            callbacks.fail(ToolTexts::unableToDelete + path);
        }
    }
    return result;
}
