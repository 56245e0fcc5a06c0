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

struct Folder
{
    QByteArray path; // native bytes, ending in "/"
    QString shown;
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 totalFiles = 0;
    qint64 totalBytes = 0;
};

// The folder and the folders below it, depth first in the order the directories list them,
// each with its own files counted on the way, so that every folder is read only once.
// Folders where another volume is mounted belong to that volume's drive and are left out,
// as are the pseudo file systems mounted below the root.
bool listAndCountFolders(const QByteArray& root, QList<Folder>& folders,
                         const ToolCallbacks& callbacks)
{
    struct stat rootInfo;
    const dev_t volume = stat(root.constData(), &rootInfo) == 0 ? rootInfo.st_dev : 0;
    QList<QByteArray> pending{root};
    QList<QByteArray> children;
    while (!pending.isEmpty()) {
        if (callbacks.stopRequested())
            return false;
        Folder folder;
        folder.path = pending.takeLast();
        callbacks.report(ToolTexts::gettingFolderList + QString::number(folders.size() + 1));
        DirHandle dir(opendir(folder.path.constData()));
        children.clear();
        while (dir) {
            const dirent* entry = readdir(dir.get());
            if (!entry)
                break;
            if (isDotOrDotDot(entry->d_name))
                continue;
            struct stat info;
            if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (!S_ISDIR(info.st_mode)) {
                ++folder.files;
                folder.bytes += info.st_size;
            } else if (info.st_dev == volume) {
                children.append(folder.path + entry->d_name + '/');
            }
        }
        folders.append(folder);
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.append(*child);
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
    // The files are counted while the folders are listed, so the totaling step only enters
    // each folder's totals into its row.
    const auto cancelled = [&report] {
        report.cancelled = true;
        return report;
    };
    if (!listAndCountFolders(root, folders, callbacks))
        return cancelled();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (callbacks.stopRequested())
            return cancelled();
        callbacks.report(ToolTexts::totalingFolderSizes + QString::number(i + 1));
        folders[i].shown = displayPath(folders[i].path);
    }
    if (!addSubfolderTotals(folders, callbacks))
        return cancelled();

    report.rows.reserve(folders.size());
    for (const Folder& found : folders)
        report.rows.append(
            {found.shown, found.files, found.bytes, found.totalFiles, found.totalBytes});
    // The shown texts can order differently from the bytes (names outside UTF-8 or the basic
    // plane), and the dialog sorts by the texts.
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const auto& a, const auto& b) {
        return compareFolderPaths(a.path, b.path) < 0;
    });
    return report;
}
