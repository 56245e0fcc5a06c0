#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

// A temporary folder that tests fill with files and folders at run time.
class TestDir : public QTemporaryDir
{
public:
    TestDir();

    // Absolute path of a relative path inside the folder.
    QString path(const QString& relative = {}) const;

    // Creates a file (and its parent folders) with the given contents; a valid time
    // becomes its modification time. Returns the absolute path.
    QString createFile(const QString& relative, const QByteArray& data = {},
                       const QDateTime& modified = {});
    // Creates each of the files, empty.
    void createFiles(const QStringList& relatives);
    // Creates a folder and its parents. Returns the absolute path.
    QString createDir(const QString& relative);
    // Creates a symbolic link at relative pointing at target (taken as given).
    QString createSymlink(const QString& target, const QString& relative);
    // Creates a sparse file of the given size without writing its blocks.
    QString createSparseFile(const QString& relative, qint64 size);
};
