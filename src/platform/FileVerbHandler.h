#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The file operations the context menus hand on: clipboard, trash, links and copies. The
// application installs the one handler at start, wired to the file-operation engine; tests
// install a recorder.
class FileVerbHandler
{
public:
    virtual ~FileVerbHandler() = default;
    // Puts the files on the clipboard, marked as cut or copied.
    virtual void CopyToClipboard(const QStringList& paths, bool cut) = 0;
    virtual bool ClipboardHasFiles() = 0;
    virtual void PasteFromClipboard(const QString& folder, QWidget* parent) = 0;
    virtual void TrashItems(const QStringList& paths, bool permanently, QWidget* parent) = 0;
    // Shortcuts (symbolic links) to the files in their own folders.
    virtual void LinkItems(const QStringList& paths, QWidget* parent) = 0;
    // Copies the files into a folder (a Send To folder receiving them).
    virtual void CopyItems(const QStringList& paths, const QString& folder, QWidget* parent) = 0;
};

// The installed handler, nullptr while none is; installing replaces the previous one.
void SetFileVerbHandler(std::shared_ptr<FileVerbHandler> handler);
FileVerbHandler* GetFileVerbHandler();
