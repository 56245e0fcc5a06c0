/*
 * Builds files, folders, links and sparse files inside a QTemporaryDir for tests. Each creator
 * turns its relative path into an absolute one through path() and makes any missing parent
 * folders. On any failure it ends the test run with qFatal instead of returning an error, so
 * callers can use the returned path without checking it.
 */
#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <unistd.h>

// QTemporaryDir replaces the XXXXXX with unique characters, so concurrent tests never share a
// folder.
TestDir::TestDir() : QTemporaryDir(QDir::tempPath() + "/tarnwick-testdir-XXXXXX") {}

QString TestDir::path(const QString& relative) const
{
    // An empty relative path gives the folder itself; "a/b" gives "<folder>/a/b".
    return relative.isEmpty() ? QTemporaryDir::path() : QTemporaryDir::path() + "/" + relative;
}

QString TestDir::createFile(const QString& relative, const QByteArray& data,
                            const QDateTime& modified)
{
    const QString full = path(relative);
    // Parent folders are made first, so "plain/file.bin" works without an earlier createDir.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A short write counts as a failure, as does a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("TestDir: cannot write %s", qPrintable(full));
    // Written data must reach the file first, or closing it would stamp the time again.
    file.flush();
    // The default, invalid time leaves the modification time that the write set.
    if (modified.isValid() && !file.setFileTime(modified, QFileDevice::FileModificationTime))
        qFatal("TestDir: cannot set the time of %s", qPrintable(full));
    return full;
}

void TestDir::createFiles(const QStringList& relatives)
{
    for (const QString& relative : relatives)
        createFile(relative);
}

QString TestDir::createDir(const QString& relative)
{
    const QString full = path(relative);
    if (!QDir().mkpath(full))
        qFatal("TestDir: cannot create %s", qPrintable(full));
    return full;
}

QString TestDir::createSymlink(const QString& target, const QString& relative)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    // The target is passed to symlink(2) unchanged, so a relative target resolves from the link's
    // own folder.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData()) != 0)
        qFatal("TestDir: cannot link %s", qPrintable(full));
    return full;
}

QString TestDir::createSparseFile(const QString& relative, qint64 size)
{
    const QString full = createFile(relative);
    // truncate grows the empty file to size, and the new range reads back as zeros without being
    // written.
    if (::truncate(QFile::encodeName(full).constData(), size) != 0)
        qFatal("TestDir: cannot size %s", qPrintable(full));
    return full;
}
