/*
 * Tests how shell verbs travel from the list, tree and context-menu controls to the file
 * operations, launches and in-place renames. Each test installs a fresh RecordingVerbs as the file
 * verb handler, and most of them compare its recorded calls with the verbs they expect. Some tests
 * swap in the real file verbs with platform::InstallFileVerbs and then check the bytes that end up
 * on disk. Launch requests and popup menus pass through hooks, so a test can capture a launch and
 * choose a menu command without any window opening. File names that are not valid UTF-8 are
 * created and checked through POSIX calls on raw bytes, so the tests do not depend on how QString
 * decodes a path.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/FileVerbHandler.h"
#include "platform/FileVerbs.h"
#include "platform/ShellFolder.h"
#include "platform/StartProgram.h"
#include "shell/ShellContextMenu.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"
#include "shell/UPTShellUtils.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Writes down what the verbs hand to the file operations.
class RecordingVerbs : public FileVerbHandler
{
public:
    // Each entry is the verb prefix plus its argument, decoded for comparison with QString paths;
    // several paths are joined by '|', so two files give "copy /d/a.txt|/d/b.txt".
    QStringList calls;
    // The paths exactly as they came, bytes that are not UTF-8 included.
    QList<QByteArray> rawCalls;
    void CopyToClipboard(const QList<QByteArray>& paths, bool cut) override
    {
        record(cut ? "cut " : "copy ", paths.join('|'));
    }
    // Always true, so menus built while this handler is installed treat the clipboard as holding
    // files.
    bool ClipboardHasFiles() override { return true; }
    void PasteFromClipboard(const QByteArray& folder, QWidget*) override
    {
        record("paste ", folder);
    }
    void TrashItems(const QList<QByteArray>& paths, bool permanently, QWidget*) override
    {
        record(permanently ? "destroy " : "trash ", paths.join('|'));
    }
    void LinkItems(const QList<QByteArray>& paths, QWidget*) override
    {
        record("link ", paths.join('|'));
    }
    void CopyItems(const QList<QByteArray>& paths, const QByteArray& folder, QWidget*) override
    {
        record("copyto ", folder + ' ' + paths.join('|'));
    }

private:
    // Keeps two views of every call: rawCalls holds the exact bytes, so a name that is not UTF-8
    // can be checked byte for byte, and calls holds the same text decoded with QFile::decodeName.
    void record(const QByteArray& verb, const QByteArray& what)
    {
        rawCalls << verb + what;
        calls << QFile::decodeName(verb + what);
    }
};

QString rowName(TPTCustomShellList& list, int row)
{
    return list.ItemData(row)->DisplayName();
}

// Linear search by display name; returns -1 when no row matches.
int rowOf(TPTCustomShellList& list, const QString& name)
{
    for (int row = 0; row < list.Count(); ++row)
        if (rowName(list, row) == name)
            return row;
    return -1;
}

// Types a new name into the open in-place editor of a view and commits it with Enter.
void typeIntoEditor(QAbstractItemView* view, const QString& text)
{
    // If several line edits are visible, the last one found is used.
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : view->viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            editor = candidate;
    QVERIFY(editor);
    editor->setText(text);
    // The QPointer becomes null if the editor is deleted after the commit, so the wait below ends
    // whether the editor is hidden or destroyed.
    const QPointer<QLineEdit> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits on the next turn of the event loop, and goes.
    QTRY_VERIFY(!open || !open->isVisible());
}

// The context menu of items of a folder, as the controls get it.
std::shared_ptr<ContextMenu> menuOf(const QString& folder, const QStringList& names)
{
    // Resolves the folder and then each name inside it. It returns null if the folder or any name
    // cannot be resolved, or if the UI object is not a ContextMenu.
    std::shared_ptr<ShellFolder> shellFolder;
    IdListPtr folderId(PathToIdList(folder));
    if (!folderId || FAILED(GetShellFolder(folderId.get(), shellFolder)))
        return nullptr;
    // owned takes ownership of each parsed ID so all of them are released when the function
    // returns, while items carries the same pointers in the form GetUIObjectOf takes.
    std::vector<IdListPtr> owned;
    std::vector<PCItemIDList> items;
    for (const QString& name : names) {
        PItemIDList id = nullptr;
        if (FAILED(shellFolder->ParseDisplayName(name, id)))
            return nullptr;
        owned.emplace_back(id);
        items.push_back(id);
    }
    std::shared_ptr<UiObject> object;
    // The result code is not checked here; if no object comes back, the cast below yields null and
    // the caller's QVERIFY catches it.
    shellFolder->GetUIObjectOf(items, UiObjectKind::ContextMenu, object);
    return std::dynamic_pointer_cast<ContextMenu>(object);
}

// Creates a file whose name is given as bytes (which need not be valid UTF-8); its path.
QByteArray createRawFile(const QString& folder, const QByteArray& name, const QByteArray& data)
{
    // The path is joined as bytes, so the name is never decoded into a QString.
    QByteArray path = QFile::encodeName(folder) + '/' + name;
    // O_EXCL makes the call fail if the name already exists, and the caller then gets an empty
    // path.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
    // A short write also clears the path, so an empty result means the file is not there with the
    // full data.
    if (fd < 0 || ::write(fd, data.constData(), size_t(data.size())) != data.size())
        path.clear();
    if (fd >= 0)
        ::close(fd);
    return path;
}

// Reads a file found by its byte path: the descriptor from ::open is handed to QFile, which reads
// it and closes it (AutoCloseHandle). The decoded name given to the QFile is not used to locate
// the file.
QByteArray rawContents(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return file.readAll();
}

struct ShownList
{
    // Sets the folder before showing so the list is filled and visible for key presses and context
    // menus.
    explicit ShownList(const QString& path)
    {
        list.Folder().SetPath(path);
        list.resize(400, 300);
        list.show();
    }
    TPTShellList list;
};
} // namespace

class TestShellVerbs : public QObject
{
    Q_OBJECT
    std::shared_ptr<RecordingVerbs> m_verbs;

private slots:
    void initTestCase() { InstallContextMenus(); }

    // Each test gets a new recorder with empty call lists, and no launch hook or popup tracker
    // left over from an earlier test.
    void init()
    {
        m_verbs = std::make_shared<RecordingVerbs>();
        SetFileVerbHandler(m_verbs);
        SetLaunchHook({});
        SetPopupTracker({});
    }

    // Drops the handler and the hooks so no later test sees this test's lambdas, which capture
    // locals that are gone by then.
    void cleanup()
    {
        SetFileVerbHandler(nullptr);
        SetLaunchHook({});
        SetPopupTracker({});
    }

    // Each row names the item the menu is built for, the verb text to look up and the offset
    // FindVerbOffset must return, or -1 when the lookup must fail.
    void findVerbOffset_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<int>("offset");
        QTest::newRow("open") << "file.txt"
                              << "open" << 0;
        // The lookup ignores case: "DELETE" and "ProPerties" match like their lower-case forms.
        QTest::newRow("capital delete") << "file.txt"
                                        << "DELETE" << 17;
        QTest::newRow("mixed case properties") << "file.txt"
                                               << "ProPerties" << 19;
        QTest::newRow("copy") << "file.txt"
                              << "copy" << 25;
        QTest::newRow("link") << "file.txt"
                              << "link" << 16;
        QTest::newRow("paste on a folder") << "folder"
                                           << "paste" << 26;
        QTest::newRow("find on a folder") << "folder"
                                          << "find" << 2;
        // Paste is offered only on a folder, so on a file the lookup fails.
        QTest::newRow("no paste on a file") << "file.txt"
                                            << "paste" << -1;
        QTest::newRow("spelled otherwise") << "file.txt"
                                           << "remove" << -1;
        // A trailing blank makes the text a different verb; no trimming is done.
        QTest::newRow("verb text with a blank") << "file.txt"
                                                << "delete " << -1;
        // The Send To submenu is no top-level command.
        QTest::newRow("submenu") << "file.txt"
                                 << "Send To" << -1;
        // Renaming is offered only when the caller allows it, which a lookup does not.
        QTest::newRow("rename") << "file.txt"
                                << "rename" << -1;
    }

    // A fresh directory per row holds both a file and a folder, so any row can build its menu.
    void findVerbOffset()
    {
        QFETCH(QString, item);
        QFETCH(QString, verb);
        QFETCH(int, offset);
        TestDir dir;
        dir.createFile("file.txt", "x");
        dir.createDir("folder");
        std::shared_ptr<ContextMenu> menu = menuOf(dir.path(), {item});
        QVERIFY(menu);
        QCOMPARE(FindVerbOffset(*menu, verb), offset);
    }

    void menuHasDefaultOpenRenameAndHints()
    {
        TestDir dir;
        dir.createFile("file.txt", "x");
        std::shared_ptr<ContextMenu> menu = menuOf(dir.path(), {"file.txt"});
        QVERIFY(menu);
        QMenu popup;
        // CANRENAME adds the rename entry that a plain lookup does not offer.
        QVERIFY(SUCCEEDED(menu->QueryContextMenu(&popup, 0, FirstShellCommandId, LastShellCommandId,
                                                 CMF::EXPLORE | CMF::CANRENAME)));
        QVERIFY(popup.defaultAction());
        // The first shell command is expected to be the default action, shown in bold in the menu.
        QCOMPARE(popup.defaultAction()->data().toInt(), FirstShellCommandId);
        QStringList ids;
        QAction* rename = nullptr;
        for (QAction* action : popup.actions()) {
            if (action->data().toInt() == ShellRenameId)
                rename = action;
            // Every submenu starts with one greyed placeholder until it is filled.
            if (action->menu())
                QCOMPARE(action->menu()->actions().size(), 1); // the greyed placeholder
        }
        QVERIFY(rename);
        // HandleMenuSelect returns the status-bar help for the command behind an action.
        QCOMPARE(HandleMenuSelect(rename, menu.get()),
                 QStringLiteral("Renames the selected item."));
        // Submenus and Send To items have no help text.
        QAction sendToItem;
        // A data value of 3 falls outside the shell command range, so it gets an empty hint.
        sendToItem.setData(3);
        QCOMPARE(HandleMenuSelect(&sendToItem, menu.get()), QString());
    }

    void verbsReachTheHandler_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("call");
        QTest::newRow("copy") << "copy" << false << "copy %1/a.txt|%1/b.txt";
        QTest::newRow("cut") << "cut" << false << "cut %1/a.txt|%1/b.txt";
        QTest::newRow("delete") << "delete" << false << "trash %1/a.txt|%1/b.txt";
        // The capital "Delete" with shift shows the verb lookup ignores case and that shift turns
        // trashing into permanent deletion.
        QTest::newRow("shift delete") << "Delete" << true << "destroy %1/a.txt|%1/b.txt";
        QTest::newRow("link") << "link" << false << "link %1/a.txt|%1/b.txt";
    }

    void verbsReachTheHandler()
    {
        QFETCH(QString, verb);
        QFETCH(bool, shift);
        QFETCH(QString, call);
        TestDir dir;
        // c.txt stays unselected, so the expected call lists only a.txt and b.txt, in row order.
        dir.createFiles({"a.txt", "b.txt", "c.txt"});
        ShownList shown(dir.path());
        shown.list.SetSelected(rowOf(shown.list, "a.txt"), true);
        shown.list.SetSelected(rowOf(shown.list, "b.txt"), true);
        QCOMPARE(shown.list.InvokeSelectionCommand(verb, shift), S_OK);
        // %1 is replaced by the test directory, so the expected text is the handler call exactly
        // as recorded.
        QCOMPARE(m_verbs->calls, QStringList{call.arg(dir.path())});
    }

    void folderAndNodeVerbs()
    {
        TestDir dir;
        dir.createDir("inner");
        ShownList shown(dir.path());
        // Nothing selected: selection verbs have nothing to act on.
        QCOMPARE(shown.list.InvokeSelectionCommand("copy"), E_FAIL);
        // Folder commands act on the shown folder itself, so paste works with nothing selected and
        // records the folder path.
        QCOMPARE(shown.list.InvokeFolderCommand("paste"), S_OK);
        // The trailing blank makes this an unknown verb, which is reported as an invalid argument.
        QCOMPARE(shown.list.InvokeFolderCommand("find "), E_INVALIDARG);
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("inner"));
        // Node commands act on the selected tree node, here the inner folder.
        QCOMPARE(tree.InvokeNodeCommand(tree.SelectedNode(), "copy"), S_OK);
        QCOMPARE(tree.InvokeNodeCommand(tree.SelectedNode(), "paste"), S_OK);
        // The desktop root has no menu.
        QCOMPARE(tree.InvokeNodeCommand(tree.RootNode(), "copy"), S_FALSE);
        // Only the three successful commands are recorded, in call order; the E_FAIL and S_FALSE
        // attempts record nothing.
        QCOMPARE(m_verbs->calls, QStringList({"paste " + dir.path(), "copy " + dir.path("inner"),
                                              "paste " + dir.path("inner")}));
    }

    void defaultKeysRunVerbs()
    {
        TestDir dir;
        dir.createFiles({"a.txt"});
        ShownList shown(dir.path());
        shown.list.SetSelected(0, true);
        QWidget* view = shown.list.CurrentView();
        // Ctrl+C, Ctrl+X, Ctrl+V, Delete and Shift+Delete must map to copy, cut, paste, trash and
        // destroy, in that order.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
        const QString a = dir.path("a.txt");
        QCOMPARE(m_verbs->calls, QStringList({"copy " + a, "cut " + a, "paste " + dir.path(),
                                              "trash " + a, "destroy " + a}));
        // F2 starts in-place editing of the selected item instead of calling a verb.
        QTest::keyClick(view, Qt::Key_F2);
        QVERIFY(shown.list.IsEditing());
    }

    void menuIdentifier68StartsRenaming()
    {
        TestDir dir;
        dir.createFiles({"a.txt", "b.txt"});
        ShownList shown(dir.path());
        shown.list.SetSelected(1, true);
        // Renaming works on the current index, so row 1 is made both selected and current.
        shown.list.CurrentView()->setCurrentIndex(shown.list.Model()->index(1, 0));
        int offered = 0;
        // The tracker stands in for the user: it counts the rename entries offered and picks
        // rename without showing the menu.
        SetPopupTracker([&](QMenu& popup) {
            for (QAction* action : popup.actions())
                if (action->data().toInt() == ShellRenameId)
                    ++offered;
            return ShellRenameId;
        });
        QVERIFY(shown.list.ShowSelectionContextMenu(QPoint(5, 5)));
        QCOMPARE(offered, 1);
        QVERIFY(shown.list.IsEditing());
        // Rename is handled by the control itself, so no file verb is recorded.
        QVERIFY(m_verbs->calls.isEmpty());

        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path());
        tree.show();
        // The tracker is still installed, so the tree's node menu also picks rename and starts
        // editing.
        QVERIFY(tree.ShowNodeContextMenu(tree.SelectedNode(), QPoint(5, 5)));
        QVERIFY(tree.IsEditing());
        // No menu for the desktop root.
        QVERIFY(!tree.ShowNodeContextMenu(tree.RootNode(), QPoint(5, 5)));
    }

    void menuCommandsRunTheirVerb()
    {
        TestDir dir;
        dir.createFiles({"a.txt"});
        ShownList shown(dir.path());
        shown.list.SetSelected(0, true);
        // FirstShellCommandId plus the verb offset is the command id the menu gives the copy
        // entry.
        SetPopupTracker([](QMenu&) { return FirstShellCommandId + VerbOffset::Copy; });
        QVERIFY(shown.list.ShowSelectionContextMenu(QPoint(5, 5)));
        QCOMPARE(m_verbs->calls, QStringList{"copy " + dir.path("a.txt")});
        // With nothing selected there is no shell menu.
        shown.list.SetSelected(0, false);
        QVERIFY(!shown.list.ShowSelectionContextMenu(QPoint(5, 5)));
    }

    void renameInPlaceIgnoresItsOwnNotification()
    {
        TestDir dir;
        dir.createFiles({"a.txt", "m.txt"});
        ShownList shown(dir.path());
        // Names sort so that a.txt is first, ahead of m.txt.
        QCOMPARE(rowName(shown.list, 0), QStringLiteral("a.txt"));
        QVERIFY(shown.list.EditItem(0));
        typeIntoEditor(shown.list.CurrentView(), "z.txt");
        QVERIFY(!shown.list.IsEditing());
        QVERIFY(QFile::exists(dir.path("z.txt")));
        QVERIFY(!QFile::exists(dir.path("a.txt")));
        QCOMPARE(rowName(shown.list, 0), QStringLiteral("z.txt"));
        // The item's path must follow the new name as well as its display text.
        QCOMPARE(shown.list.ItemData(0)->Path(), dir.path("z.txt"));
        // Past both refresh delays: a refresh would have sorted the item after m.txt.
        QTest::qWait(TPTCustomShellList::UnfocusedRefreshMs + 500);
        QCOMPARE(rowName(shown.list, 0), QStringLiteral("z.txt"));
        // A change made by someone else is still seen.
        dir.createFile("b.txt");
        // b.txt is added outside the control, so it must appear by itself, with up to five seconds
        // allowed for the refresh.
        QTRY_COMPARE_WITH_TIMEOUT(shown.list.Count(), 3, 5000);
    }

    // Each name must be refused: one with a slash, the name of another file, and an empty name.
    void renameRefusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("slash") << "x/y";
        QTest::newRow("existing") << "m.txt";
        QTest::newRow("empty") << "";
    }

    void renameRefusalsChangeNothing()
    {
        QFETCH(QString, newName);
        TestDir dir;
        dir.createFile("a.txt", "keep");
        dir.createFile("m.txt", "other");
        ShownList shown(dir.path());
        QVERIFY(shown.list.EditItem(0));
        typeIntoEditor(shown.list.CurrentView(), newName);
        QCOMPARE(rowName(shown.list, 0), QStringLiteral("a.txt"));
        // Both original files are still there and nothing was added.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.txt", "m.txt"}));
        QFile other(dir.path("m.txt"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        // m.txt keeps its own contents, so a rename onto an existing name did not overwrite it.
        QCOMPARE(other.readAll(), QByteArray("other"));
    }

    void hostileNamesRename_data()
    {
        QTest::addColumn<QByteArray>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::newRow("to a newline") << QByteArray("plain") << QStringLiteral("two\nlines");
        QTest::newRow("from a newline") << QByteArray("two\nlines") << QStringLiteral("plain");
        QTest::newRow("to a leading dash") << QByteArray("plain") << QStringLiteral("-rf");
        QTest::newRow("from a leading dash") << QByteArray("--help") << QStringLiteral("plain");
        // The old name is given as bytes so it can be invalid UTF-8; the new name is always valid
        // text.
        QTest::newRow("from invalid UTF-8") << QByteArray("bad\xff\xfe") << QStringLiteral("good");
    }

    void hostileNamesRename()
    {
        QFETCH(QByteArray, oldName);
        QFETCH(QString, newName);
        TestDir dir;
        // The file is created through its raw bytes because some old names are not valid UTF-8.
        const QByteArray oldPath = QFile::encodeName(dir.path()) + '/' + oldName;
        const int fd = ::open(oldPath.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "data", 4), 4);
        ::close(fd);
        ShownList shown(dir.path());
        QCOMPARE(shown.list.Count(), 1);
        QVERIFY(shown.list.EditItem(0));
        typeIntoEditor(shown.list.CurrentView(), newName);
        QVERIFY(QFile::exists(dir.path(newName)));
        // The old name is checked by its bytes with access(), since it may not survive a round
        // trip through QString.
        QVERIFY(::access(oldPath.constData(), F_OK) != 0);
        QFile renamed(dir.path(newName));
        QVERIFY(renamed.open(QIODevice::ReadOnly));
        // The contents survive, so the file was renamed rather than recreated.
        QCOMPARE(renamed.readAll(), QByteArray("data"));
    }

    void rawNamesReachTheVerbs_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QByteArray>("recorded");
        QTest::newRow("copy") << "copy" << false << QByteArray("copy ");
        QTest::newRow("cut") << "cut" << false << QByteArray("cut ");
        QTest::newRow("delete") << "delete" << false << QByteArray("trash ");
        QTest::newRow("shift+delete") << "delete" << true << QByteArray("destroy ");
        QTest::newRow("link") << "link" << false << QByteArray("link ");
    }
    void rawNamesReachTheVerbs()
    {
        QFETCH(QString, verb);
        QFETCH(bool, shift);
        QFETCH(QByteArray, recorded);
        TestDir dir;
        // The name contains bytes that are not valid UTF-8; an empty path means the file could not
        // be made.
        const QByteArray path = createRawFile(dir.path(), "bad\xff\xfe.txt", "data");
        QVERIFY(!path.isEmpty());
        ShownList shown(dir.path());
        QCOMPARE(shown.list.Count(), 1);
        shown.list.SetSelected(0, true);
        QCOMPARE(shown.list.InvokeSelectionCommand(verb, shift), S_OK);
        // With one file there is no '|' separator: the record is the verb prefix followed by the
        // exact bytes of the path.
        QCOMPARE(m_verbs->rawCalls, QList<QByteArray>{recorded + path});
    }

    void rawNamesCopyCutAndPaste_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::newRow("copy") << "copy";
        QTest::newRow("cut") << "cut";
    }
    void rawNamesCopyCutAndPaste()
    {
        QFETCH(QString, verb);
        // The real file operations are needed here, because the test checks the bytes that arrive
        // on disk.
        platform::InstallFileVerbs();
        TestDir dir;
        dir.createDir("to");
        const QByteArray name = "caf\xe9 \xff.txt"; // Latin-1 bytes, not UTF-8
        dir.createDir("from");
        const QByteArray path = createRawFile(dir.path("from"), name, "payload");
        QVERIFY(!path.isEmpty());
        ShownList from(dir.path("from"));
        ShownList to(dir.path("to"));
        from.list.SetSelected(0, true);
        QCOMPARE(from.list.InvokeSelectionCommand(verb), S_OK);
        QCOMPARE(to.list.InvokeFolderCommand("paste"), S_OK);
        // The expected destination is built from the same bytes, so the name must cross the
        // clipboard unchanged.
        const QByteArray arrived = QFile::encodeName(dir.path("to")) + '/' + name;
        // Pasting may finish asynchronously, so the read is retried until the payload is there.
        QTRY_COMPARE(rawContents(arrived), QByteArray("payload"));
        // After a copy the source remains; after a cut it is gone.
        QCOMPARE(::access(path.constData(), F_OK) == 0, verb == "copy");
    }

    void rawNamesGoToTheTrash()
    {
        platform::InstallFileVerbs();
        TestDir dir;
        const QByteArray name = "trash\xff\xfe";
        const QByteArray path = createRawFile(dir.path(), name, "payload");
        QVERIFY(!path.isEmpty());
        ShownList shown(dir.path());
        shown.list.SetSelected(0, true);
        QCOMPARE(shown.list.InvokeSelectionCommand("delete"), S_OK);
        // Trashing may finish asynchronously, so the test waits until the source no longer exists.
        QTRY_VERIFY(::access(path.constData(), F_OK) != 0);
        // The trashed copy is expected under Trash/files in the user's generic data directory,
        // with its original byte name.
        const QByteArray trashed = QFile::encodeName(QStandardPaths::writableLocation(
                                       QStandardPaths::GenericDataLocation)) +
                                   "/Trash/files/" + name;
        QCOMPARE(rawContents(trashed), QByteArray("payload"));
    }

    void rawNamesShowTheirProperties()
    {
        TestDir dir;
        const QByteArray path = createRawFile(dir.path(), "props\xff", "12345");
        QVERIFY(!path.isEmpty());
        ShownList shown(dir.path());
        shown.list.SetSelected(0, true);
        QCOMPARE(shown.list.InvokeSelectionCommand("properties"), S_OK);
        QDialog* dialog = nullptr;
        // The dialog is found among the visible top-level windows by its object name.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "PropertiesDialog" && window->isVisible())
                dialog = qobject_cast<QDialog*>(window);
        QVERIFY(dialog);
        // The file was found by its bytes: its times are known.
        auto* modified = dialog->findChild<QLabel*>("lblModified");
        QVERIFY(modified);
        QVERIFY(!modified->text().isEmpty());
        // "12345" is five bytes, so the size label must contain "5"; it is polled because the size
        // can be filled in after the dialog appears.
        QTRY_VERIFY(dialog->findChild<QLabel*>("lblSize")->text().contains("5"));
        dialog->close();
    }

    void unchangedTextKeepsAnInvalidName()
    {
        TestDir dir;
        // A single file whose name is not valid UTF-8.
        const QByteArray oldPath = QFile::encodeName(dir.path()) + "/bad\xff";
        const int fd = ::open(oldPath.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        ShownList shown(dir.path());
        QVERIFY(shown.list.EditItem(0));
        QLineEdit* editor = shown.list.CurrentView()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Enter with the text left unchanged must not rename, even though the displayed text
        // cannot reproduce the bytes of the name.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!shown.list.IsEditing());
        QCOMPARE(::access(oldPath.constData(), F_OK), 0);
        // The refill finds exactly one file, so no second file with a decoded name was created.
        shown.list.FillList();
        QCOMPARE(shown.list.Count(), 1);
    }

    void newFolderCreatesAndStartsRenaming()
    {
        TestDir dir;
        dir.createDir("place");
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path("place"));
        tree.show();
        QVERIFY(tree.NewFolder());
        // The new folder gets the name "New Folder" and goes straight into in-place editing.
        QVERIFY(QFileInfo(dir.path("place/New Folder")).isDir());
        QVERIFY(tree.IsEditing());
        typeIntoEditor(&tree, "Named");
        QVERIFY(QFileInfo(dir.path("place/Named")).isDir());
        QVERIFY(!QFileInfo::exists(dir.path("place/New Folder")));
        // The tree selection stays on the parent after the rename.
        QCOMPARE(tree.SelectedPath(), dir.path("place"));
    }

    void renamingTheCurrentNodeMovesTheLinkedList()
    {
        TestDir dir;
        // createFile with a subpath also creates the old folder.
        dir.createFile("old/inside.txt");
        TPTShellTree tree;
        TPTShellList list;
        // The list is linked to the tree, so it shows whatever folder is current in the tree.
        tree.SetShellList(&list);
        tree.FillTree();
        tree.SetCurrentPath(dir.path("old"));
        tree.show();
        QVERIFY(tree.EditNode(tree.SelectedNode()));
        typeIntoEditor(&tree, "new");
        QVERIFY(QFileInfo(dir.path("new/inside.txt")).exists());
        // Renaming the current node moves the selection, the linked list's folder and the paths of
        // its items to the new name.
        QCOMPARE(tree.SelectedPath(), dir.path("new"));
        QCOMPARE(list.Folder().Path(), dir.path("new"));
        QCOMPARE(list.ItemData(0)->Path(), dir.path("new/inside.txt"));
    }

    void openRunsTheDefaultCommand()
    {
        TestDir dir;
        dir.createFile("doc.txt", "text");
        dir.createDir("sub");
        QList<LaunchRequest> launched;
        // The hook records each request in place of a real launch.
        SetLaunchHook([&](const LaunchRequest& request) {
            launched.append(request);
            return true;
        });
        ShownList shown(dir.path());
        shown.list.OpenItem(rowOf(shown.list, "doc.txt"));
        QCOMPARE(launched.size(), 1);
        // A file is opened by launching it as a document, with its full path as the target.
        QCOMPARE(launched.first().kind, LaunchRequest::Document);
        QCOMPARE(launched.first().target, dir.path("doc.txt"));
        // "open" of a folder explores it in the control that asked.
        TPTShellTree tree;
        tree.FillTree();
        tree.SetCurrentPath(dir.path());
        const QModelIndex node = tree.SelectedNode();
        // The node must be expanded so its child exists; the test expects the first child to be
        // sub.
        tree.ExpandNode(node);
        QCOMPARE(tree.InvokeNodeCommand(tree.model()->index(0, 0, node), "open"), S_OK);
        QCOMPARE(tree.CurrentFolder().Path(), dir.path("sub"));
    }

    void sendToEntriesReceiveTheFiles()
    {
        TestDir dir;
        dir.createFiles({"a.txt", "b.txt"});
        // The send-to folder gets a directory, a .desktop entry and a hidden file; only the first
        // two should be listed.
        const QString sendTo = GetSpecialFolderPath(CSIDL::SENDTO);
        QVERIFY(QDir().mkpath(sendTo + "/Backup"));
        QFile program(sendTo + "/Mailer.desktop");
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QFile hidden(sendTo + "/.secret");
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.close();
        QList<LaunchRequest> launched;
        SetLaunchHook([&](const LaunchRequest& request) {
            launched.append(request);
            return true;
        });
        ShownList shown(dir.path());
        shown.list.SelectAll();
        QStringList captions;
        QString wanted = "&Backup";
        // The tracker emits aboutToShow so each submenu fills itself, collects the captions it
        // sees and returns the id of the wanted entry, or 0 if none matches.
        SetPopupTracker([&](QMenu& popup) {
            for (QAction* action : popup.actions())
                if (QMenu* submenu = action->menu()) {
                    emit submenu->aboutToShow();
                    for (QAction* item : submenu->actions()) {
                        captions << item->text();
                        if (item->text() == wanted)
                            return item->data().toInt();
                    }
                }
            return 0;
        });
        QVERIFY(shown.list.ShowSelectionContextMenu(QPoint(5, 5)));
        // Collection stops at the wanted entry, so on the first pass only &Backup is seen; the
        // hidden file is never listed.
        QCOMPARE(captions, QStringList({"&Backup"}));
        const QString files = dir.path("a.txt") + '|' + dir.path("b.txt");
        // A directory entry copies the selected files into that directory.
        QCOMPARE(m_verbs->calls, QStringList{"copyto " + sendTo + "/Backup " + files});
        // Sorted, without extensions; the program is started with the files.
        wanted = "&Mailer";
        captions.clear();
        QVERIFY(shown.list.ShowSelectionContextMenu(QPoint(5, 5)));
        // The .desktop extension is dropped from the caption and the entries are sorted.
        QCOMPARE(captions, QStringList({"&Backup", "&Mailer"}));
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched.first().kind, LaunchRequest::DesktopEntry);
        QCOMPARE(launched.first().target, sendTo + "/Mailer.desktop");
        QCOMPARE(launched.first().arguments, QStringList({dir.path("a.txt"), dir.path("b.txt")}));
        // An entry removed while the program runs stays listed.
        QVERIFY(QDir(sendTo + "/Backup").removeRecursively());
        // The list of entries is not re-read when the directory is removed, so Backup is still
        // returned.
        QVERIFY(SendToEntries().contains("Backup"));
    }
};

TARNWICK_TEST_MAIN(TestShellVerbs)
#include "tst_shellverbs.moc"
