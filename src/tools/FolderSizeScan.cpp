#include "FolderSizeScan.h"

#include "ToolTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {
struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Only real folders count: d_type avoids a stat call on the file systems that fill it in.
bool isFolder(int dirFd, const dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat info;
    return fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

struct Folder
{
    QByteArray path; // native bytes, ending in "/"
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 totalFiles = 0;
    qint64 totalBytes = 0;
};

// The folder and the folders below it, depth first in the order the directories list them.
bool listFolders(const QByteArray& root, QList<Folder>& folders, const ToolCallbacks& callbacks)
{
    QList<QByteArray> pending{root};
    QList<QByteArray> children;
    while (!pending.isEmpty()) {
        if (callbacks.stopRequested())
            return false;
        Folder folder;
        folder.path = pending.takeLast();
        folders.append(folder);
        callbacks.report(ToolTexts::gettingFolderList + QString::number(folders.size()));
        DirHandle dir(opendir(folders.last().path.constData()));
        if (!dir)
            continue;
        children.clear();
        while (const dirent* entry = readdir(dir.get()))
            if (!isDotOrDotDot(entry->d_name) && isFolder(dirfd(dir.get()), entry))
                children.append(folders.last().path + entry->d_name + '/');
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.append(*child);
    }
    return true;
}

void countFilesIn(Folder& folder)
{
    DirHandle dir(opendir(folder.path.constData()));
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_type == DT_DIR || isDotOrDotDot(entry->d_name))
            continue;
        struct stat info;
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(info.st_mode))
            continue;
        ++folder.files;
        folder.bytes += info.st_size;
    }
}

bool countFiles(QList<Folder>& folders, const ToolCallbacks& callbacks)
{
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (callbacks.stopRequested())
            return false;
        callbacks.report(ToolTexts::totalingFolderSizes + QString::number(i + 1));
        countFilesIn(folders[i]);
    }
    return true;
}

// Sorted by path, a folder and the folders below it are one run starting at the folder, so
// prefix sums and a binary search for the run's end give every total in O(n log n).
bool addSubfolderTotals(QList<Folder>& folders, const ToolCallbacks& callbacks)
{
    std::sort(folders.begin(), folders.end(),
              [](const Folder& a, const Folder& b) { return a.path < b.path; });
    std::vector<qint64> files(folders.size() + 1, 0);
    std::vector<qint64> bytes(folders.size() + 1, 0);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        files[i + 1] = files[i] + folders[i].files;
        bytes[i + 1] = bytes[i] + folders[i].bytes;
    }
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (callbacks.stopRequested())
            return false;
        callbacks.report(ToolTexts::calculatingSubfolderTotals + QString::number(i + 1));
        const QByteArray& prefix = folders[i].path;
        const auto end = std::partition_point(
            folders.begin() + i + 1, folders.end(),
            [&prefix](const Folder& folder) { return folder.path.startsWith(prefix); });
        const qsizetype last = end - folders.begin();
        folders[i].totalFiles = files[last] - files[i];
        folders[i].totalBytes = bytes[last] - bytes[i];
    }
    return true;
}

QString displayPath(const QByteArray& path)
{
    return QFile::decodeName(path.size() > 1 ? path.chopped(1) : path);
}
} // namespace

FolderSizeReport scanFolderSizes(const QString& folder, const ToolCallbacks& callbacks)
{
    FolderSizeReport report;
    report.folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QByteArray root = QFile::encodeName(report.folder);
    if (!root.endsWith('/'))
        root += '/';

    QList<Folder> folders;
    if (!listFolders(root, folders, callbacks) || !countFiles(folders, callbacks) ||
        !addSubfolderTotals(folders, callbacks)) {
        report.cancelled = true;
        return report;
    }

    report.rows.reserve(folders.size());
    for (const Folder& found : folders)
        report.rows.append({displayPath(found.path), found.files, found.bytes, found.totalFiles,
                            found.totalBytes});
    // The shown texts can order differently from the bytes (names outside UTF-8 or the basic
    // plane), and the dialog sorts by the texts.
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const auto& a, const auto& b) {
        return compareFolderPaths(a.path, b.path) < 0;
    });
    return report;
}
