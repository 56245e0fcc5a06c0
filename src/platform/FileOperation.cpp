/*
 * Carries out one copy, move, link, trash or delete of a list of full paths, reporting failures
 * and progress to a FileOpHandler. run scans every source first, then handles each in turn; copies
 * and moves go through transfer, which settles name conflicts and tries a plain rename for moves.
 * Copies are built under a temporary name or as an unnamed file and only then placed under their
 * final name, so a name never shows half an item. Moves across volumes copy the tree and queue the
 * source for removal, which flushRemovals performs only after the destination file system is
 * synced. Any report clears m_ok, so run returns false after any failure or a cancel.
 */
#include "FileOperation.h"

#include "FileTrash.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Upper bound of one copy_file_range call (8 MiB) and size of the read/write buffer (1 MiB) when
// that call cannot be used.
constexpr qint64 chunkBytes = 8 << 20;
constexpr qint64 bufferBytes = 1 << 20;
// Sources of moves across volumes waiting for one sync: bounded, as each holds a descriptor.
constexpr size_t maxQueuedRemovals = 64;

QString display(const QByteArray& path)
{
    return QFile::decodeName(path);
}

// Identity by device and inode, so two paths to the same item compare equal.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether an item is still the one scanned, with the same contents as far as its size and
// modification time tell.
bool unchanged(const struct stat& now, const struct stat& scanned)
{
    // Folders match on identity and type alone; other items also need the same size and
    // modification time to the nanosecond.
    return sameFile(now, scanned) && (now.st_mode & S_IFMT) == (scanned.st_mode & S_IFMT) &&
           (S_ISDIR(now.st_mode) ||
            (now.st_size == scanned.st_size && now.st_mtim.tv_sec == scanned.st_mtim.tv_sec &&
             now.st_mtim.tv_nsec == scanned.st_mtim.tv_nsec));
}

// A source must name an item of its own by a full path: "." and ".." stand for other
// folders, and a relative path would be resolved against the wrong folder.
bool usableSource(const QByteArray& path)
{
    const QByteArray name = BaseName(path);
    return path.startsWith('/') && name != "/" && name != "." && name != "..";
}

// Whether two open folders lie on the same mount. Deleting never enters another one: what is
// mounted inside a folder (a share, a disk, a folder shown a second time) is not its content.
bool onSameMount(int a, int b)
{
    // Uses the mount IDs when statx reports them for both descriptors, otherwise falls back to
    // comparing device numbers.
    struct statx x = {};
    struct statx y = {};
    if (::statx(a, "", AT_EMPTY_PATH, STATX_MNT_ID, &x) == 0 &&
        ::statx(b, "", AT_EMPTY_PATH, STATX_MNT_ID, &y) == 0 && (x.stx_mask & STATX_MNT_ID) &&
        (y.stx_mask & STATX_MNT_ID))
        return x.stx_mnt_id == y.stx_mnt_id;
    struct stat s;
    struct stat t;
    return ::fstat(a, &s) == 0 && ::fstat(b, &t) == 0 && s.st_dev == t.st_dev;
}

const QString mountedText =
    QStringLiteral("Another file system is mounted here; it was left as it is.");

// Errors of copy_file_range that only mean "not between these files": fall back to reading
// and writing.
bool rangeCopyUnsupported(int error)
{
    // Reported only when nothing has been copied yet; copyData then switches to read and write for
    // the rest of the operation.
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EPERM;
}
} // namespace

bool IsSameOrInside(const QByteArray& folder, const QByteArray& item)
{
    // By identity, climbing from the folder to the root: a path compare misses the item
    // when it is reached another way, such as through a bind mount.
    struct stat target;
    // The item is followed through links; one that cannot be examined counts as not inside.
    if (::stat(item.constData(), &target) != 0)
        return false;
    UniqueFd current(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat here;
    // Climbs one ".." at a time until it meets the item or reaches a folder whose parent is
    // itself, which is the root.
    while (current.valid() && ::fstat(current.get(), &here) == 0) {
        if (sameFile(here, target))
            return true;
        UniqueFd parent(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat up;
        if (!parent.valid() || ::fstat(parent.get(), &up) != 0 || sameFile(up, here))
            return false;
        current = std::move(parent);
    }
    return false;
}

FileOperation::FileOperation(FileOpKind kind, QList<QByteArray> sources, QByteArray destination,
                             FileOpHandler& handler)
    : m_kind(kind), m_sources(std::move(sources)), m_destination(std::move(destination)),
      m_handler(handler)
{}

bool FileOperation::run()
{
    // Unnamed files are tried only when they can later be given a name; openUnnamed may switch
    // this off for good during the run.
    m_unnamedFiles = !m_faults.noUnnamedFiles && UnnamedFilesLinkable();
    std::vector<FileNode> nodes(m_sources.size());
    std::vector<int> scanErrors(m_sources.size(), 0);
    // Items mostly share one folder, so it is opened once and each item found in it by name.
    FolderHandle parent;
    // Reopens only when the parent changes: sources /a/x, /a/y, /b/z open /a once and /b once.
    const auto parentOf = [&parent](const QByteArray& source) {
        const QByteArray path = ParentPath(source);
        if (!parent.fd.valid() || parent.path != path)
            parent.openPath(path);
        return parent.fd.valid();
    };
    // Copies count their whole trees first, so that progress can show bytes and time left.
    const bool deep = m_kind == FileOpKind::Copy;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        const QByteArray name = BaseName(m_sources[i]);
        // Unusable sources are not scanned; their error is reported in the second loop instead,
        // while scan failures keep errno for that loop.
        if (usableSource(m_sources[i]) &&
            (!parentOf(m_sources[i]) || !ScanNode(parent.fd.get(), name, nodes[i], deep)))
            scanErrors[i] = errno;
        nodes[i].name = name;
        // Copies count whole trees; the other kinds count each source as one item, and a
        // cross-volume move adds its tree later in transfer.
        if (deep)
            CountNode(nodes[i], m_progress.filesTotal, m_progress.bytesTotal);
        else
            ++m_progress.filesTotal;
    }
    m_handler.progressed(m_progress);
    FolderHandle target;
    // Only copies and moves have a destination to open; failing to open it ends the run before any
    // item is touched.
    if ((m_kind == FileOpKind::Copy || m_kind == FileOpKind::Move) &&
        !target.openPath(m_destination)) {
        reportErrno(m_destination);
        return false;
    }
    // The descriptor lets flushRemovals sync just the destination's file system; without it
    // flushRemovals syncs everything.
    if (target.fd.valid())
        m_syncFd.reset(::openat(target.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; i < m_sources.size() && !m_cancelled; ++i) {
        const QByteArray& source = m_sources[i];
        if (!usableSource(source)) {
            report(source, QStringLiteral("This is not the full path of an item."));
            continue;
        }
        if (scanErrors[i]) {
            errno = scanErrors[i];
            reportErrno(source);
            continue;
        }
        m_progress.currentName = nodes[i].name;
        switch (m_kind) {
        case FileOpKind::Copy:
        case FileOpKind::Move:
            // parentOf may still hold the folder of the last scanned source, so it is checked
            // again per item.
            if (parentOf(source))
                transfer(parent, target, nodes[i]);
            else
                reportErrno(source);
            break;
        case FileOpKind::Link:
            linkItem(source, nodes[i]);
            break;
        case FileOpKind::Trash: {
            QByteArray trashedName;
            QString reason;
            // Without a trailing "/", which would lead through a link.
            if (MoveToTrash(ChildPath(ParentPath(source), nodes[i].name), trashedName, reason))
                fileDone(nodes[i].name);
            else
                report(source, reason);
            break;
        }
        case FileOpKind::Delete:
            // By name in its folder: a path ending in "/" would lead through a link.
            if (!parentOf(source))
                reportErrno(source);
            else if (removeTree(parent.fd.get(), nodes[i].name, source))
                fileDone(nodes[i].name);
            break;
        }
    }
    // Queued sources of cross-volume moves are synced and removed, or kept, before the result is
    // given.
    flushRemovals();
    return m_ok && !m_cancelled;
}

FileOperation::Step FileOperation::transfer(const FolderHandle& from, const FolderHandle& to,
                                            const FileNode& node)
{
    if (m_cancelled)
        return Step::Aborted;
    const QByteArray source = ChildPath(from.path, node.name);
    // A folder is never copied or moved into itself or its own subfolder, which would recurse
    // without end.
    if (node.isFolder() && IsSameOrInside(to.path, source))
        return report(source,
                      QStringLiteral("The destination folder is the folder itself or lies inside "
                                     "it."));
    const int dst = to.fd.get();
    const int srcParent = from.fd.get();
    QByteArray finalName = node.name;
    Placement placement = Placement::NoReplace;
    struct stat existing;
    // Source and destination are the same folder: a move has nothing to do, a copy gets the first
    // free numbered name.
    if (sameFile(from.st, to.st)) {
        if (m_kind == FileOpKind::Move) {
            fileDone(node.name);
            return Step::Done;
        }
        finalName = freeName(dst, node.name, node.isFolder());
    } else if (::fstatat(dst, node.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        const bool targetIsFolder = S_ISDIR(existing.st_mode);
        // A name taken in the destination is settled by the user, or by an earlier choice applied
        // to all.
        switch (ask(source, ChildPath(to.path, node.name), node.isFolder(), targetIsFolder)) {
        case ConflictChoice::Cancel:
            m_cancelled = true;
            return Step::Aborted;
        case ConflictChoice::Skip:
            passOver(node);
            return Step::Done;
        case ConflictChoice::KeepBoth:
            finalName = freeName(dst, node.name, node.isFolder());
            break;
        case ConflictChoice::Replace:
            if (node.isFolder() != targetIsFolder)
                return report(source,
                              node.isFolder()
                                  ? QStringLiteral("A file cannot be replaced by a folder.")
                                  : QStringLiteral("A folder cannot be replaced by a file."));
            // Folder onto folder merges their contents instead of replacing the folder.
            if (node.isFolder())
                return mergeInto(from, node, to);
            placement = Placement::Replace;
            break;
        }
    }
    // A move first tries a rename, which is atomic on one volume; only EXDEV falls through to
    // copying.
    if (m_kind == FileOpKind::Move && !m_faults.crossVolume) {
        const int renamed =
            placement == Placement::Replace
                ? ::renameat(srcParent, node.name.constData(), dst, finalName.constData())
                : RenameNoReplace(srcParent, node.name, dst, finalName);
        if (renamed == 0) {
            fileDone(node.name);
            return Step::Done;
        }
        if (errno != EXDEV)
            return reportErrno(source);
    }
    const FileNode* tree = &node;
    FileNode deepNode;
    if (m_kind == FileOpKind::Move) {
        // Across volumes: copy the whole tree, then delete the source only if all of it arrived.
        if (!ScanNode(srcParent, node.name, deepNode, true))
            return reportErrno(source);
        // The item itself was counted as one.
        qint64 files = 0;
        CountNode(deepNode, files, m_progress.bytesTotal);
        // Only the extra items are added, as the item was already counted as one: a tree of 10
        // entries adds 9.
        m_progress.filesTotal += files - 1;
        tree = &deepNode;
    }
    QByteArray sourcePath = source;
    const Step step = copyNode(srcParent, dst, *tree, finalName, placement, sourcePath);
    // Only a fully copied tree queues its source; a skipped part keeps the whole source where it
    // was.
    if (m_kind == FileOpKind::Move && step == Step::Done)
        queueRemoval(srcParent, std::move(deepNode), sourcePath);
    return step;
}

FileOperation::Step FileOperation::mergeInto(const FolderHandle& from, const FileNode& node,
                                             const FolderHandle& to)
{
    FolderHandle source;
    FolderHandle target;
    // Both folders are opened by name under their open parents, and the full paths are kept for
    // messages and for nested transfers.
    if (!source.openChild(from.fd.get(), node.name, ChildPath(from.path, node.name)))
        return reportErrno(source.path);
    if (!target.openChild(to.fd.get(), node.name, ChildPath(to.path, node.name)))
        return reportErrno(target.path);
    std::vector<FileNode> shallow;
    const std::vector<FileNode>* children = &node.children;
    // A move's node was scanned shallowly, so the live source folder is listed now; a child that
    // cannot be scanned is reported and the others still go.
    if (m_kind == FileOpKind::Move) {
        std::vector<QByteArray> names;
        if (!ListFolder(source.fd.get(), names))
            return reportErrno(source.path);
        for (const QByteArray& name : names) {
            FileNode child;
            if (ScanNode(source.fd.get(), name, child, false))
                shallow.push_back(std::move(child));
            else
                reportErrno(ChildPath(source.path, name));
        }
        children = &shallow;
        // The folder was counted as one item; its children stand for it now.
        m_progress.filesTotal += qint64(shallow.size()) - 1;
    } else if (node.readError) {
        errno = node.readError;
        reportErrno(source.path);
    }
    Step worst = Step::Done;
    for (const FileNode& child : *children) {
        const Step step = transfer(source, target, child);
        if (step == Step::Aborted)
            return step;
        if (step == Step::Skipped)
            worst = step;
    }
    // The emptied source folder goes; one still holding skipped items stays.
    if (m_kind == FileOpKind::Move) {
        // Cross-volume children must be gone before the folder can be removed; unlinkat simply
        // fails while anything remains.
        flushRemovals();
        ::unlinkat(from.fd.get(), node.name.constData(), AT_REMOVEDIR);
    }
    return worst;
}

FileOperation::Step FileOperation::copyNode(int srcDirFd, int dstDirFd, const FileNode& node,
                                            const QByteArray& finalName, Placement placement,
                                            QByteArray& sourcePath)
{
    if (m_cancelled)
        return Step::Aborted;
    m_progress.currentName = node.name;
    if (S_ISREG(node.st.st_mode)) {
        const Step step = copyFile(srcDirFd, dstDirFd, node, finalName, placement, sourcePath);
        if (step == Step::Done)
            fileDone(node.name);
        return step;
    }
    // Inside a freshly made folder names cannot clash, so Fresh builds under the final name
    // directly; otherwise a temporary name is placed at the end.
    const QByteArray tempName = placement == Placement::Fresh ? finalName : nextTempName();
    Step step = Step::Done;
    if (node.isFolder()) {
        step = copyFolder(srcDirFd, dstDirFd, node, tempName, sourcePath);
        if (step == Step::Aborted)
            return step;
    } else {
        if (S_ISLNK(node.st.st_mode)) {
            if (::symlinkat(node.linkTarget.constData(), dstDirFd, tempName.constData()) != 0)
                return reportErrno(sourcePath, Step::Aborted);
            // Times are set on the link itself, not on what it points to.
            const struct timespec times[2] = {node.st.st_atim, node.st.st_mtim};
            ::utimensat(dstDirFd, tempName.constData(), times, AT_SYMLINK_NOFOLLOW);
        } else if (S_ISFIFO(node.st.st_mode)) {
            // Only the permission bits are carried over.
            if (::mkfifoat(dstDirFd, tempName.constData(), node.st.st_mode & 07777) != 0)
                return reportErrno(sourcePath, Step::Aborted);
        } else {
            return report(sourcePath, QStringLiteral("Device files and sockets are not copied."));
        }
        fileDone(node.name);
    }
    const Step placed = place(dstDirFd, tempName, finalName, placement, sourcePath);
    // An error while placing wins; otherwise a Skipped from the folder's children is passed on.
    return placed == Step::Done ? step : placed;
}

FileOperation::Step FileOperation::copyFolder(int srcDirFd, int dstDirFd, const FileNode& node,
                                              const QByteArray& tempName, QByteArray& sourcePath)
{
    // Filled while private and writable; its own mode and times are set once it is complete.
    if (::mkdirat(dstDirFd, tempName.constData(), 0700) != 0)
        return reportErrno(sourcePath, Step::Aborted);
    // If the source cannot be opened the empty copy is still placed and reported as skipped; if
    // the new folder cannot be opened everything is given up and the temporary folder removed.
    const UniqueFd from = OpenFolder(srcDirFd, node.name);
    const UniqueFd to = OpenFolder(dstDirFd, tempName);
    Step worst = Step::Done;
    if (!from.valid() || !to.valid()) {
        worst = reportErrno(sourcePath, to.valid() ? Step::Skipped : Step::Aborted);
    } else {
        if (node.readError) {
            errno = node.readError;
            worst = reportErrno(sourcePath);
        }
        const qsizetype length = sourcePath.size();
        // sourcePath grows by each child's name for messages and is cut back afterwards, so one
        // buffer serves the whole tree.
        for (const FileNode& child : node.children) {
            sourcePath.append('/').append(child.name);
            const Step step =
                copyNode(from.get(), to.get(), child, child.name, Placement::Fresh, sourcePath);
            sourcePath.truncate(length);
            if (step == Step::Aborted) {
                worst = step;
                break;
            }
            if (step == Step::Skipped)
                worst = step;
        }
    }
    if (worst == Step::Aborted) {
        // The empty path removes the partial copy without reporting each item.
        removeTree(dstDirFd, tempName, {});
        return worst;
    }
    ::fchmod(to.get(), node.st.st_mode & 07777);
    const struct timespec times[2] = {node.st.st_atim, node.st.st_mtim};
    ::futimens(to.get(), times);
    return worst;
}

FileOperation::Step FileOperation::copyFile(int srcDirFd, int dstDirFd, const FileNode& node,
                                            const QByteArray& finalName, Placement placement,
                                            const QByteArray& sourcePath)
{
    // Without blocking: an item swapped for a pipe since the scan would wait for a writer.
    const UniqueFd in(
        ::openat(srcDirFd, node.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    if (!in.valid() || ::fstat(in.get(), &opened) != 0)
        return reportErrno(sourcePath);
    // Anything the open reaches that is no longer a regular file is refused instead of copied.
    if (!S_ISREG(opened.st_mode))
        return report(sourcePath, QStringLiteral("The item changed while it was copied."));
    // Without replacing, the data is written to an unnamed file and linked in under its name only
    // when complete.
    if (placement == Placement::NoReplace) {
        UniqueFd out = openUnnamed(dstDirFd);
        if (out.valid()) {
            Step step = fillFile(in.get(), out.get(), node, sourcePath);
            // Fails with EEXIST when the name was taken meanwhile: never overwrites.
            if (step == Step::Done && LinkUnnamedFile(out.get(), dstDirFd, finalName) != 0)
                step = reportErrno(sourcePath);
            // Network file systems report late write errors only at close; by then the file
            // has its name, so take it away again.
            if (step == Step::Done && ::close(out.release()) != 0) {
                step = reportErrno(sourcePath, Step::Aborted);
                ::unlinkat(dstDirFd, finalName.constData(), 0);
            }
            return step;
        }
    }
    // The temporary-name route, taken when replacing, for fresh names or when unnamed files are
    // unavailable; O_EXCL never reuses an existing name.
    const QByteArray tempName = placement == Placement::Fresh ? finalName : nextTempName();
    UniqueFd out(::openat(dstDirFd, tempName.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        return reportErrno(sourcePath, Step::Aborted);
    Step step = fillFile(in.get(), out.get(), node, sourcePath);
    if (step == Step::Done && ::close(out.release()) != 0)
        step = reportErrno(sourcePath, Step::Aborted);
    if (step != Step::Done) {
        // Closes the descriptor before removing the name, whether or not writing failed.
        out.reset();
        ::unlinkat(dstDirFd, tempName.constData(), 0);
        return step;
    }
    return place(dstDirFd, tempName, finalName, placement, sourcePath);
}

// Mode and times come after the data, since writing would change the modification time.
FileOperation::Step FileOperation::fillFile(int in, int out, const FileNode& node,
                                            const QByteArray& sourcePath)
{
    const Step step = copyData(in, out, sourcePath);
    if (step != Step::Done)
        return step;
    ::fchmod(out, node.st.st_mode & 07777);
    const struct timespec times[2] = {node.st.st_atim, node.st.st_mtim};
    ::futimens(out, times);
    return step;
}

UniqueFd FileOperation::openUnnamed(int dirFd)
{
    if (!m_unnamedFiles)
        return {};
    // Stays off for the rest of the operation once the file system turns it down.
    UniqueFd fd = OpenUnnamedFile(dirFd);
    // These mean the file system (or the kernel) has no unnamed files; others are real
    // errors, which the temporary-name route meets again and reports.
    if (!fd.valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        m_unnamedFiles = false;
    return fd;
}

FileOperation::Step FileOperation::copyData(int in, int out, const QByteArray& sourcePath)
{
    // Allocated on first use and kept for the thread, so each copy after the first reuses one 1
    // MiB buffer.
    thread_local std::unique_ptr<char[]> buffer;
    qint64 copied = 0;
    for (;;) {
        if (m_cancelled)
            return Step::Aborted;
        // Zero means the write allowance is spent, which is reported with the error stored in
        // m_faults.writeError.
        const qint64 allowed = allowedWrite(chunkBytes);
        if (allowed == 0) {
            errno = m_faults.writeError;
            return reportErrno(sourcePath, Step::Aborted);
        }
        ssize_t done;
        // The kernel copies between the files without passing data through this buffer; EINTR
        // falls through and the loop tries again.
        if (m_rangeCopy) {
            done = ::copy_file_range(in, nullptr, out, nullptr, allowed, 0);
            if (done < 0 && copied == 0 && rangeCopyUnsupported(errno)) {
                m_rangeCopy = false;
                continue;
            }
            if (done < 0 && errno != EINTR)
                return reportErrno(sourcePath, Step::Aborted);
        } else {
            if (!buffer)
                buffer.reset(new char[bufferBytes]);
            done = ::read(in, buffer.get(), qMin(allowed, bufferBytes));
            if (done < 0 && errno != EINTR)
                return reportErrno(sourcePath);
            // Writes can be partial; the loop resumes after the bytes written, and an interrupted
            // write adds nothing.
            for (ssize_t written = 0; written < done;) {
                const ssize_t n = ::write(out, buffer.get() + written, done - written);
                if (n < 0 && errno != EINTR)
                    return reportErrno(sourcePath, Step::Aborted);
                written += qMax<ssize_t>(n, 0);
            }
        }
        // Zero from either route is end of file.
        if (done == 0)
            return Step::Done;
        if (done > 0) {
            copied += done;
            m_bytesWritten += done;
            addBytes(done);
        }
    }
}

FileOperation::Step FileOperation::place(int dstDirFd, const QByteArray& tempName,
                                         const QByteArray& finalName, Placement placement,
                                         const QByteArray& sourcePath)
{
    int placed = 0;
    switch (placement) {
    case Placement::Fresh:
        return Step::Done;
    case Placement::NoReplace:
        placed = RenameNoReplace(dstDirFd, tempName, dstDirFd, finalName);
        break;
    case Placement::Replace:
        placed = ::renameat(dstDirFd, tempName.constData(), dstDirFd, finalName.constData());
        break;
    }
    if (placed == 0)
        return Step::Done;
    // errno is kept across the clean-up, whose own calls could change it, so the report names the
    // placing error.
    const int error = errno;
    removeTree(dstDirFd, tempName, {});
    errno = error;
    return reportErrno(sourcePath);
}

FileOperation::Step FileOperation::linkItem(const QByteArray& source, const FileNode& node)
{
    // Links go into the destination, or next to the source when there is none.
    const QByteArray folder = m_destination.isEmpty() ? ParentPath(source) : m_destination;
    const UniqueFd dst = OpenPath(folder);
    if (!dst.valid())
        return reportErrno(folder);
    // The name is cut to 255 bytes; a taken name is retried with numbers 2, 3 and so on, and any
    // error other than EEXIST ends the attempt.
    const QByteArray name = ShortenedName(m_linkPrefix + node.name, 255);
    for (int number = 1;; ++number) {
        const QByteArray candidate = number == 1 ? name : NumberedName(name, number, false);
        if (::symlinkat(source.constData(), dst.get(), candidate.constData()) == 0) {
            fileDone(node.name);
            return Step::Done;
        }
        if (errno != EEXIST)
            return reportErrno(source);
    }
}

bool FileOperation::removeTree(int dirFd, const QByteArray& name, const QByteArray& path)
{
    // Tries the item as a file first; EISDIR means a folder, which is emptied and then removed.
    if (::unlinkat(dirFd, name.constData(), 0) == 0)
        return true;
    if (errno != EISDIR) {
        // An empty path removes quietly and ignores a cancel, as when clearing away a partial
        // copy.
        if (!path.isEmpty())
            reportErrno(path);
        return false;
    }
    bool ok = true;
    {
        const UniqueFd folder = OpenFolder(dirFd, name);
        std::vector<QByteArray> names;
        if (!folder.valid() || !ListFolder(folder.get(), names)) {
            if (!path.isEmpty())
                reportErrno(path);
            return false;
        }
        // A different file system mounted here is left as it is, not emptied.
        if (!onSameMount(dirFd, folder.get())) {
            if (!path.isEmpty())
                report(path, mountedText);
            return false;
        }
        for (const QByteArray& child : names) {
            if (m_cancelled && !path.isEmpty())
                return false;
            // The recursion runs before the "&& ok", so one failed child does not stop its
            // siblings.
            ok = removeTree(folder.get(), child, path.isEmpty() ? path : path + '/' + child) && ok;
        }
    }
    // The folder's descriptor was closed with the block above, before the folder itself is
    // removed.
    if (::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0)
        return ok;
    // When a child failed, the folder being not empty is expected and not reported twice.
    if (ok && !path.isEmpty())
        reportErrno(path);
    return false;
}

bool FileOperation::removeCopied(int dirFd, const FileNode& node, QByteArray& path)
{
    struct stat now;
    if (::fstatat(dirFd, node.name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        reportErrno(path);
        return false;
    }
    // An item replaced or modified since the scan is kept, since its copy may not match.
    if (!unchanged(now, node.st)) {
        report(path, QStringLiteral("The item changed while it was moved; it was kept."));
        return false;
    }
    if (!node.isFolder()) {
        if (::unlinkat(dirFd, node.name.constData(), 0) == 0)
            return true;
        reportErrno(path);
        return false;
    }
    bool ok = true;
    {
        const UniqueFd folder = OpenFolder(dirFd, node.name);
        if (!folder.valid()) {
            reportErrno(path);
            return false;
        }
        if (!onSameMount(dirFd, folder.get())) {
            report(path, mountedText);
            return false;
        }
        const qsizetype length = path.size();
        // Only the scanned children are removed; anything that appeared since stays, and the
        // folder removal then fails with ENOTEMPTY.
        for (const FileNode& child : node.children) {
            path.append('/').append(child.name);
            ok = removeCopied(folder.get(), child, path) && ok;
            path.truncate(length);
        }
    }
    if (!ok)
        return false;
    if (::unlinkat(dirFd, node.name.constData(), AT_REMOVEDIR) == 0)
        return true;
    if (errno == ENOTEMPTY)
        report(path, QStringLiteral("Items added while the folder was moved were kept in it."));
    else
        reportErrno(path);
    return false;
}

void FileOperation::queueRemoval(int dirFd, FileNode node, const QByteArray& path)
{
    // A duplicate descriptor keeps the source folder reachable after the handle that opened it is
    // closed.
    UniqueFd folder(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!folder.valid()) {
        reportErrno(path);
        return;
    }
    m_removals.push_back({std::move(folder), std::move(node), path});
    // At 64 queued sources the queue is flushed early, which bounds the open descriptors.
    if (m_removals.size() >= maxQueuedRemovals)
        flushRemovals();
}

// Until the copies are on the disk, a crash or a write error reported only now (network file
// systems, full disks) could leave neither the copy nor the source.
void FileOperation::flushRemovals()
{
    if (m_removals.empty())
        return;
    // A nonzero m_faults.syncError acts as a failed sync and keeps every queued source.
    int error = m_faults.syncError;
    if (error == 0 && m_syncFd.valid() && ::syncfs(m_syncFd.get()) != 0)
        error = errno;
    else if (error == 0 && !m_syncFd.valid())
        ::sync();
    for (Removal& removal : m_removals) {
        if (error == 0)
            removeCopied(removal.folder.get(), removal.node, removal.path);
        else
            report(removal.path,
                   QStringLiteral("The copy could not be made safe on the disk (%1); the "
                                  "original was kept.")
                       .arg(ErrnoText(error)));
    }
    m_removals.clear();
}

ConflictChoice FileOperation::ask(const QByteArray& source, const QByteArray& target,
                                  bool sourceIsFolder, bool targetIsFolder)
{
    // Once the user asks for it, the same choice answers every later conflict of this operation.
    if (m_applyToAll)
        return m_allChoice;
    bool applyToAll = false;
    const ConflictChoice choice =
        m_handler.conflict({source, target, sourceIsFolder, targetIsFolder}, applyToAll);
    if (applyToAll) {
        m_applyToAll = true;
        m_allChoice = choice;
    }
    return choice;
}

QByteArray FileOperation::freeName(int dirFd, const QByteArray& name, bool isFolder) const
{
    // Starts at 2 and returns the first candidate that cannot be examined, usually because no such
    // item exists.
    for (int number = 2;; ++number) {
        const QByteArray candidate = NumberedName(name, number, isFolder);
        // Any error ends the search: creating the item meets it again and reports it.
        struct stat st;
        if (::fstatat(dirFd, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return candidate;
    }
}

QByteArray FileOperation::nextTempName()
{
    // The process ID and a per-operation counter keep temporary names apart.
    return ".tarnwick-" + QByteArray::number(::getpid()) + '-' +
           QByteArray::number(++m_tempCounter) + ".part";
}

qint64 FileOperation::allowedWrite(qint64 wanted) const
{
    // Negative m_faults.failWriteAfter means no limit; otherwise the rest is bounded to 0..wanted:
    // limit 10 MiB, 6 MiB written, 8 MiB wanted gives 4 MiB.
    if (m_faults.failWriteAfter < 0)
        return wanted;
    return qBound<qint64>(0, m_faults.failWriteAfter - m_bytesWritten, wanted);
}

FileOperation::Step FileOperation::report(const QByteArray& path, const QString& reason, Step step)
{
    // Any report makes run return false, even when the operation goes on with other items.
    m_ok = false;
    m_handler.failed(display(path), reason);
    return step;
}

FileOperation::Step FileOperation::reportErrno(const QByteArray& path, Step step)
{
    return report(path, ErrnoText(errno), step);
}

void FileOperation::fileDone(const QByteArray& name)
{
    ++m_progress.filesDone;
    m_progress.currentName = name;
    m_handler.progressed(m_progress);
}

void FileOperation::passOver(const FileNode& node)
{
    // A skipped copy adds its whole counted tree to the done figures so that progress still
    // reaches the total; other kinds counted the item as one.
    if (m_kind != FileOpKind::Copy) {
        fileDone(node.name);
        return;
    }
    // A copy counted the item's whole tree.
    CountNode(node, m_progress.filesDone, m_progress.bytesDone);
    m_progress.currentName = node.name;
    m_handler.progressed(m_progress);
}

void FileOperation::addBytes(qint64 bytes)
{
    m_progress.bytesDone += bytes;
    m_handler.progressed(m_progress);
}
