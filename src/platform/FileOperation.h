#pragma once

#include "FileTree.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>

// The one engine behind copy, move, link, trash and delete (paste and drops are copies and
// moves). It works on native byte paths, so names that are not valid UTF-8 survive, and
// never follows a symbolic link: links are copied, moved and deleted as links.
//
// No partial file ever shows under a final name: a file new to its folder is written as an
// unnamed file (O_TMPFILE) and linked in once complete, so a failure, a cancel or even a
// crash leaves nothing behind; everything else (Replace, folders, links, and file systems
// without unnamed files) is written under a temporary name in its destination folder and
// renamed into place, so Replace keeps the old file until the new one is whole. The
// contents of a folder being copied go straight to their names inside it while it still
// has its temporary name. A moved item whose rename crosses volumes is copied and its
// source deleted only after the copy succeeded and was synced to the disk, and only what was
// copied, unchanged since.
//
// run() works on the calling thread and talks to its owner only through FileOpHandler;
// the dialogs are a thin layer over that interface.

enum class FileOpKind { Copy, Move, Link, Trash, Delete };

enum class ConflictChoice { Replace, Skip, KeepBoth, Cancel };

struct FileOpProgress
{
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    // The item's name as stored; decode it (QFile::decodeName) only to show it.
    QByteArray currentName;
};

struct FileConflict
{
    QByteArray source;
    QByteArray target;
    bool sourceIsFolder = false;
    bool targetIsFolder = false;
};

class FileOpHandler
{
public:
    virtual ~FileOpHandler() = default;
    // After each file and each large chunk; must be quick.
    virtual void progressed(const FileOpProgress& progress) = 0;
    // The target exists. applyToAll set by the answer keeps the choice for later conflicts.
    virtual ConflictChoice conflict(const FileConflict& conflict, bool& applyToAll) = 0;
    // One failure: the item's name (for display) and the reason.
    virtual void failed(const QString& name, const QString& reason) = 0;
};

// Simulated faults for the reliability tests.
struct FileOpFaults
{
    // Writing fails with writeError once this many bytes were written (-1: never).
    qint64 failWriteAfter = -1;
    int writeError = 0;
    // Moves behave as if every destination were on another volume.
    bool crossVolume = false;
    // Destinations behave as if their file system had no unnamed files (O_TMPFILE).
    bool noUnnamedFiles = false;
    // Making the copies of a move across volumes safe on the disk fails with this (0: never).
    int syncError = 0;
};

class FileOperation
{
public:
    // sources: absolute paths; destination: the target folder (Copy, Move, Link).
    FileOperation(FileOpKind kind, QList<QByteArray> sources, QByteArray destination,
                  FileOpHandler& handler);

    void setFaults(const FileOpFaults& faults) { m_faults = faults; }
    // Names made by Link in the source's own folder: "Link to " + name.
    void setLinkPrefix(const QByteArray& prefix) { m_linkPrefix = prefix; }

    // Stops at the next chunk; safe from any thread.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // Does the work; true when every item succeeded (skipped items count as success).
    bool run();

private:
    enum class Step { Done, Skipped, Aborted };
    enum class Placement { Fresh, NoReplace, Replace };

    // node lies in `from`; it goes into `to`.
    Step transfer(const FolderHandle& from, const FolderHandle& to, const FileNode& node);
    Step mergeInto(const FolderHandle& from, const FileNode& node, const FolderHandle& to);
    // sourcePath is the item's full path, for messages; folders extend it for their
    // children and restore it, so that no path is built per file.
    Step copyNode(int srcDirFd, int dstDirFd, const FileNode& node, const QByteArray& finalName,
                  Placement placement, QByteArray& sourcePath);
    Step copyFolder(int srcDirFd, int dstDirFd, const FileNode& node, const QByteArray& tempName,
                    QByteArray& sourcePath);
    Step copyFile(int srcDirFd, int dstDirFd, const FileNode& node, const QByteArray& finalName,
                  Placement placement, const QByteArray& sourcePath);
    Step fillFile(int in, int out, const FileNode& node, const QByteArray& sourcePath);
    Step copyData(int in, int out, const QByteArray& sourcePath);
    UniqueFd openUnnamed(int dirFd);
    Step place(int dstDirFd, const QByteArray& tempName, const QByteArray& finalName,
               Placement placement, const QByteArray& sourcePath);
    Step linkItem(const QByteArray& source, const FileNode& node);
    bool removeTree(int dirFd, const QByteArray& name, const QByteArray& path);
    // After a move across volumes: deletes the scanned tree `node`, keeping any item added or
    // changed since the scan (and the folders holding them).
    bool removeCopied(int dirFd, const FileNode& node, QByteArray& path);
    // Sources of items copied across volumes wait until their copies are synced to the disk.
    void queueRemoval(int dirFd, FileNode node, const QByteArray& path);
    void flushRemovals();
    ConflictChoice ask(const QByteArray& source, const QByteArray& target, bool sourceIsFolder,
                       bool targetIsFolder);
    QByteArray freeName(int dirFd, const QByteArray& name, bool isFolder) const;
    QByteArray nextTempName();
    qint64 allowedWrite(qint64 wanted) const;
    Step report(const QByteArray& path, const QString& reason, Step step = Step::Skipped);
    Step reportErrno(const QByteArray& path, Step step = Step::Skipped);
    void fileDone(const QByteArray& name);
    // An item left as it is (skipped): done as far as it was counted.
    void passOver(const FileNode& node);
    void addBytes(qint64 bytes);

    FileOpKind m_kind;
    QList<QByteArray> m_sources;
    QByteArray m_destination;
    QByteArray m_linkPrefix;
    FileOpHandler& m_handler;
    FileOpFaults m_faults;
    std::atomic<bool> m_cancelled{false};
    FileOpProgress m_progress;
    struct Removal
    {
        UniqueFd folder;
        FileNode node;
        QByteArray path;
    };
    std::vector<Removal> m_removals;
    UniqueFd m_syncFd; // the destination, readable, for syncing its file system
    qint64 m_bytesWritten = 0;
    int m_tempCounter = 0;
    bool m_rangeCopy = true;    // copy_file_range works between these folders
    bool m_unnamedFiles = true; // the destination takes O_TMPFILE files
    bool m_ok = true;
    bool m_applyToAll = false;
    ConflictChoice m_allChoice = ConflictChoice::Skip;
};

// Whether `folder` is `item` itself or lies below it, however either is reached (links,
// bind mounts).
bool IsSameOrInside(const QByteArray& folder, const QByteArray& item);
