#pragma once

#include "FileAccess.h"
#include "ToolCallbacks.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Destroying files: each file is overwritten with "X" over its whole length, ten times,
// every pass flushed to the disk before the next, and only then deleted. A symbolic link is
// deleted as a link and its target never touched. A file whose overwrite failed is kept and
// reported.

struct DestroyOptions
{
    int passes = 10;
    // Asked before overwriting a file that has other hard links (their number given), since
    // those names share its contents; false (or no function) leaves the file as it is.
    std::function<bool(const QString& path, qint64 otherNames)> confirmSharedContents;
    // Called after each pass has been written and flushed (passes count from 1).
    std::function<void(const QString& path, int pass)> passDone;
    // Forces a pass to the disk (tests count the calls).
    FlushFunction flush;
};

struct DestroyResult
{
    int destroyed = 0;
    int failed = 0;
    int kept = 0; // files with other hard links the user chose to keep
    bool cancelled = false;
};

// The name of a file system type (the statfs magic number) where overwriting in place
// cannot reach the old blocks; empty for every other type.
QString copyOnWriteKind(quint64 fileSystemMagic);
// The name of the file system holding path when overwriting in place cannot reach the old
// blocks there (copy-on-write, log-structured, overlay and network file systems); empty
// otherwise.
QString copyOnWriteFileSystem(const QString& path);
// The distinct names copyOnWriteFileSystem gives for the files, in order of first appearance.
QStringList copyOnWriteFileSystems(const QStringList& files);

// The question before destroying: the count, the warning and, when some files lie on the
// file systems named (from copyOnWriteFileSystem), one more line saying so.
QString destroyQuestion(qsizetype count, const QStringList& copyOnWriteKinds = {});
// The second question for a file with other hard links.
QString sharedContentsQuestion(const QString& path, qint64 otherNames);

// Destroys the files of a work list in order. Failures report "Unable to delete file " and
// the full path; the run goes on. The progress text is the path being destroyed; a cancel is
// seen between passes and keeps the current file.
DestroyResult runDestroy(const QStringList& files, const DestroyOptions& options = {},
                         const ToolCallbacks& callbacks = {});
