/*
 * Carries out the context-menu file verbs. Copy and cut write the items to the clipboard in
 * several formats, while paste, trash, delete, link and copy each run one FileOperationRunner over
 * the paths. An ID-list array is added to the clipboard only when every path shares one parent
 * folder that the shell can parse and bind; otherwise the other formats carry the items alone.
 * EngineFileVerbs forwards each FileVerbHandler call to these functions, and InstallFileVerbs
 * makes it the installed handler.
 */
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
// The ID-list array of items that share one folder; empty when they do not or a path does
// not parse, since the other formats carry the items too.
QByteArray idListArrayOf(const QList<QByteArray>& paths)
{
    if (paths.isEmpty())
        return {};
    const QByteArray parentPath = ParentPath(paths.first());
    // Folders are parsed by their shown names: a parent whose name is not valid UTF-8 has
    // none that leads back to it.
    const QString parentName = QFile::decodeName(parentPath);
    PItemIDList parent = nullptr;
    // The decode/encode round trip catches parent paths whose bytes do not survive as a shown
    // name; parsing such a name would reach another folder or none.
    if (QFile::encodeName(parentName) != parentPath ||
        FAILED(SHGetDesktopFolder()->ParseDisplayName(parentName, parent)))
        return {};
    // Owns the parsed list from here on, so every early return below frees it.
    const IdListPtr parentOwner(parent);
    std::shared_ptr<ShellFolder> folder;
    if (FAILED(SHBindToFolder(parent, folder)))
        return {};
    // owners frees each child ID, and items holds the same pointers in the form BuildIdListArray
    // takes.
    std::vector<IdListPtr> owners;
    std::vector<PCItemIDList> items;
    const std::uint32_t every = SHCONTF::FOLDERS | SHCONTF::NONFOLDERS | SHCONTF::INCLUDEHIDDEN;
    for (const QByteArray& path : paths) {
        PItemIDList item = nullptr;
        // A path in another folder, or a name the folder cannot resolve, drops the whole array
        // rather than describing part of the selection.
        if (ParentPath(path) != parentPath ||
            folder->ItemOfName(BaseName(path), every, item) != S_OK)
            return {};
        owners.emplace_back(item);
        items.push_back(item);
    }
    return BuildIdListArray(parent, items);
}
} // namespace

void platform::CopyToClipboard(const QList<QByteArray>& paths, bool cut)
{
    // The clipboard takes ownership of this object at setMimeData.
    auto* data = new QMimeData;
    ClipboardFormats::setItemsData(*data, idListArrayOf(paths), paths);
    ClipboardFormats::setClipboardMarkers(*data, paths, cut);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool platform::ClipboardHasFiles()
{
    return ClipboardFormats::offersShellItems(QGuiApplication::clipboard()->mimeData());
}

void platform::PasteFromClipboard(const QByteArray& folder, QWidget* parent)
{
    ClipboardFormats::Files files;
    // Nothing on the clipboard reads as files, so paste does nothing.
    if (!ClipboardFormats::readFiles(QGuiApplication::clipboard()->mimeData(), files))
        return;
    // What the user puts on the clipboard while the items move is not the cut to take off.
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool replaced = false;
    // The flag lives on this stack frame; the connection is removed before returning, so the
    // lambda never writes to it afterwards.
    const QMetaObject::Connection watch =
        QObject::connect(clipboard, &QClipboard::dataChanged, [&replaced] { replaced = true; });
    FileOperationRunner runner(parent);
    // The result of run matters only for a cut.
    const bool moved =
        runner.run(files.cut ? FileOpKind::Move : FileOpKind::Copy, files.paths, folder);
    QObject::disconnect(watch);
    // Cut items are gone from where the clipboard says they are.
    if (files.cut && moved && !replaced)
        clipboard->clear();
}

void platform::TrashItems(const QList<QByteArray>& paths, bool permanently, QWidget* parent)
{
    if (paths.isEmpty())
        return;
    // Only permanent deletion asks first; moving to the trash runs without a question.
    if (permanently) {
        const QString question =
            paths.size() == 1
                ? QStringLiteral("Are you sure you want to permanently delete \"%1\"?")
                      .arg(QFile::decodeName(BaseName(paths.first())))
                : QStringLiteral("Are you sure you want to permanently delete these %1 items?")
                      .arg(paths.size());
        // Any answer but Yes, including closing the box, cancels the deletion.
        if (MsgBox(question, QStringLiteral("Confirm"),
                   MsgBoxFlags::YesNo | MsgBoxFlags::IconWarning) != MsgBoxResult::Yes)
            return;
    }
    // Trash and delete have no target folder, hence the empty path.
    FileOperationRunner(parent).run(permanently ? FileOpKind::Delete : FileOpKind::Trash, paths,
                                    {});
}

void platform::LinkItems(const QList<QByteArray>& paths, QWidget* parent)
{
    // Each link goes beside its item, so no folder is given; the last argument is the name prefix.
    FileOperationRunner(parent).run(FileOpKind::Link, paths, {}, "Link to ");
}

void platform::CopyItems(const QList<QByteArray>& paths, const QByteArray& folder, QWidget* parent)
{
    FileOperationRunner(parent).run(FileOpKind::Copy, paths, folder);
}

namespace {
// Forwards each handler call to the platform function of the same name, so the menus reach the
// engine through the installed handler.
class EngineFileVerbs : public FileVerbHandler
{
public:
    void CopyToClipboard(const QList<QByteArray>& paths, bool cut) override
    {
        platform::CopyToClipboard(paths, cut);
    }
    bool ClipboardHasFiles() override { return platform::ClipboardHasFiles(); }
    void PasteFromClipboard(const QByteArray& folder, QWidget* parent) override
    {
        platform::PasteFromClipboard(folder, parent);
    }
    void TrashItems(const QList<QByteArray>& paths, bool permanently, QWidget* parent) override
    {
        platform::TrashItems(paths, permanently, parent);
    }
    void LinkItems(const QList<QByteArray>& paths, QWidget* parent) override
    {
        platform::LinkItems(paths, parent);
    }
    void CopyItems(const QList<QByteArray>& paths, const QByteArray& folder,
                   QWidget* parent) override
    {
        platform::CopyItems(paths, folder, parent);
    }
};
} // namespace

void platform::InstallFileVerbs()
{
    // Replaces whatever handler was installed before.
    SetFileVerbHandler(std::make_shared<EngineFileVerbs>());
}
