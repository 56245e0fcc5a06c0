#pragma once

// Helpers of the file-operation tests: a handler that answers like a user and records what
// the engine said, and snapshots of folders to compare "as it was".

#include "platform/FileOperation.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace fileoptest {
// Answers the engine like a user would, and records what it said.
class Recorder : public FileOpHandler
{
public:
    ConflictChoice answer = ConflictChoice::Skip;
    bool answerForAll = false;
    int conflicts = 0;
    QStringList failures;
    std::function<void(const FileOpProgress&)> onProgress;
    FileOpProgress last;

    void progressed(const FileOpProgress& progress) override
    {
        last = progress;
        if (onProgress)
            onProgress(progress);
    }
    ConflictChoice conflict(const FileConflict&, bool& applyToAll) override
    {
        ++conflicts;
        applyToAll = answerForAll;
        return answer;
    }
    void failed(const QString& name, const QString& reason) override
    {
        failures << name + QStringLiteral(": ") + reason;
    }
};

inline QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

inline QByteArray readBytes(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    // Names that are not UTF-8 need the descriptor route.
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    return file.readAll();
}

inline void writeBytes(const QByteArray& path, const QByteArray& data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, data.constData(), data.size()), data.size());
    ::close(fd);
}

inline bool exists(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

inline QString linkTarget(const QString& path)
{
    char target[4096];
    const ssize_t length = ::readlink(native(path).constData(), target, sizeof target);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, length));
}

inline int modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The raw names in a folder, also hidden ones and those that are not UTF-8.
inline QList<QByteArray> rawNames(const QString& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(native(folder).constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << entry->d_name;
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every name below a folder with its contents, so that "as it was" can be compared.
inline QStringList snapshot(const QString& root)
{
    QStringList entries;
    QDir dir(root);
    for (const QFileInfo& info : dir.entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        if (info.isSymLink())
            entries << info.fileName() + " -> " + linkTarget(info.filePath());
        else if (info.isDir())
            for (const QString& inner : snapshot(info.filePath()))
                entries << info.fileName() + '/' + inner;
        else
            entries << info.fileName() + " = " +
                           QString::number(qHash(readBytes(native(info.filePath()))));
        if (info.isDir() && !info.isSymLink())
            entries << info.fileName() + '/';
    }
    return entries;
}

inline bool run(FileOpKind kind, const QList<QByteArray>& sources, const QByteArray& destination,
                Recorder& recorder, const FileOpFaults& faults = {})
{
    FileOperation operation(kind, sources, destination, recorder);
    operation.setFaults(faults);
    return operation.run();
}

// Whether the file system under `folder` makes unnamed files (O_TMPFILE).
inline bool hasUnnamedFiles(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

inline QByteArray big(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7 + i / 251);
    return data;
}
} // namespace fileoptest
