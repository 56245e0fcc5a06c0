#include "FileVerbs.h"

#include "ClipboardFormats.h"
#include "FileOperationDialog.h"
#include "FileVerbHandler.h"
#include "IdListArrayBlock.h"
#include "MsgBox.h"
#include "ShellFolder.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

namespace {
QList<QByteArray> nativePaths(const QStringList& paths)
{
    QList<QByteArray> native;
    native.reserve(paths.size());
    for (const QString& path : paths)
        native << QFile::encodeName(path);
    return native;
}

// The ID-list array of items that share one folder; empty when they do not or a path does
// not parse, since the other formats carry the items too.
QByteArray idListArrayOf(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const QByteArray parentPath = ParentPath(QFile::encodeName(paths.first()));
    PItemIDList parent = nullptr;
    if (FAILED(SHGetDesktopFolder()->ParseDisplayName(QFile::decodeName(parentPath), parent)))
        return {};
    const IdListPtr parentOwner(parent);
    std::vector<IdListPtr> owners;
    std::vector<PCItemIDList> items;
    for (const QString& path : paths) {
        PItemIDList absolute = nullptr;
        if (ParentPath(QFile::encodeName(path)) != parentPath ||
            FAILED(SHGetDesktopFolder()->ParseDisplayName(path, absolute)))
            return {};
        const IdListPtr absoluteOwner(absolute);
        owners.emplace_back(CopyIdList(SHGetMalloc(), LastId(absolute)));
        items.push_back(owners.back().get());
    }
    return BuildIdListArray(parent, items);
}
} // namespace

void platform::CopyToClipboard(const QStringList& paths, bool cut)
{
    auto* data = new QMimeData;
    const QList<QByteArray> native = nativePaths(paths);
    ClipboardFormats::setItemsData(*data, idListArrayOf(paths), native);
    ClipboardFormats::setClipboardMarkers(*data, native, cut);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool platform::ClipboardHasFiles()
{
    return ClipboardFormats::offersShellItems(QGuiApplication::clipboard()->mimeData());
}

void platform::PasteFromClipboard(const QString& folder, QWidget* parent)
{
    ClipboardFormats::Files files;
    if (!ClipboardFormats::readFiles(QGuiApplication::clipboard()->mimeData(), files))
        return;
    FileOperationRunner runner(parent);
    const bool moved = runner.run(files.cut ? FileOpKind::Move : FileOpKind::Copy, files.paths,
                                  QFile::encodeName(folder));
    // Cut items are gone from where the clipboard says they are.
    if (files.cut && moved)
        QGuiApplication::clipboard()->clear();
}

void platform::TrashItems(const QStringList& paths, bool permanently, QWidget* parent)
{
    if (paths.isEmpty())
        return;
    if (permanently) {
        const QString question =
            paths.size() == 1
                ? QStringLiteral("Are you sure you want to permanently delete \"%1\"?")
                      .arg(QFile::decodeName(BaseName(QFile::encodeName(paths.first()))))
                : QStringLiteral("Are you sure you want to permanently delete these %1 items?")
                      .arg(paths.size());
        if (MsgBox(question, QStringLiteral("Confirm"),
                   MsgBoxFlags::YesNo | MsgBoxFlags::IconWarning) != MsgBoxResult::Yes)
            return;
    }
    FileOperationRunner(parent).run(permanently ? FileOpKind::Delete : FileOpKind::Trash,
                                    nativePaths(paths), {});
}

void platform::LinkItems(const QStringList& paths, QWidget* parent)
{
    FileOperationRunner(parent).run(FileOpKind::Link, nativePaths(paths), {}, "Link to ");
}

void platform::CopyItems(const QStringList& paths, const QString& folder, QWidget* parent)
{
    FileOperationRunner(parent).run(FileOpKind::Copy, nativePaths(paths),
                                    QFile::encodeName(folder));
}

namespace {
class EngineFileVerbs : public FileVerbHandler
{
public:
    void CopyToClipboard(const QStringList& paths, bool cut) override
    {
        platform::CopyToClipboard(paths, cut);
    }
    bool ClipboardHasFiles() override { return platform::ClipboardHasFiles(); }
    void PasteFromClipboard(const QString& folder, QWidget* parent) override
    {
        platform::PasteFromClipboard(folder, parent);
    }
    void TrashItems(const QStringList& paths, bool permanently, QWidget* parent) override
    {
        platform::TrashItems(paths, permanently, parent);
    }
    void LinkItems(const QStringList& paths, QWidget* parent) override
    {
        platform::LinkItems(paths, parent);
    }
    void CopyItems(const QStringList& paths, const QString& folder, QWidget* parent) override
    {
        platform::CopyItems(paths, folder, parent);
    }
};
} // namespace

void platform::InstallFileVerbs()
{
    SetFileVerbHandler(std::make_shared<EngineFileVerbs>());
}
