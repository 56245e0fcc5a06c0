#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class QWidget;

// The file operations the context menus hand on: clipboard, trash, links and copies. Paths
// are native bytes, so that names which are not valid UTF-8 reach the disk unchanged. The
// application installs the one handler at start, wired to the file-operation engine; tests
// install a recorder.
class FileVerbHandler
{
public:
    virtual ~FileVerbHandler() = default;
    // Puts the files on the clipboard, marked as cut or copied.
    virtual void CopyToClipboard(const QList<QByteArray>& paths, bool cut) = 0;
    virtual bool ClipboardHasFiles() = 0;
    virtual void PasteFromClipboard(const QByteArray& folder, QWidget* parent) = 0;
    virtual void TrashItems(const QList<QByteArray>& paths, bool permanently, QWidget* parent) = 0;
    // Shortcuts (symbolic links) to the files in their own folders.
    virtual void LinkItems(const QList<QByteArray>& paths, QWidget* parent) = 0;
    // Copies the files into a folder (a Send To folder receiving them).
    virtual void CopyItems(const QList<QByteArray>& paths, const QByteArray& folder,
                           QWidget* parent) = 0;
};

// The installed handler, nullptr while none is; installing replaces the previous one.
void SetFileVerbHandler(std::shared_ptr<FileVerbHandler> handler);
FileVerbHandler* GetFileVerbHandler();
