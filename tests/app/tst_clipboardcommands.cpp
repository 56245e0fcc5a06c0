/*
 * Drives the main window's delete, cut, copy, paste and selection commands through their QActions
 * against real files in a TestDir, then checks the file system, the trash and the clipboard. Each
 * test opens the window on a folder through showMain, selects rows of List1 by file name, triggers
 * an action and inspects the result. init removes the saved user settings and empties the
 * clipboard so no test sees another's state, and cleanup drops any message box handler a test
 * installed.
 */
#include "ShownMainWindow.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "app/MainForm.h"
#include "explorer/Child.h"
#include "platform/ClipboardFormats.h"
#include "platform/MsgBox.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Where delete without Shift is expected to put removed files.
QString trashFiles()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
}

// Linear search by file name; -1 when no row matches, which select reports as a failed check
// naming the file.
int rowOf(TPTCustomShellList& list, const QString& name)
{
    for (int row = 0; row < list.Count(); ++row)
        if (list.ItemData(row)->FileName() == name)
            return row;
    return -1;
}

// Adds to the selection without clearing rows already selected.
void select(TPTCustomShellList& list, const QStringList& names)
{
    for (const QString& name : names) {
        const int row = rowOf(list, name);
        QVERIFY2(row >= 0, qPrintable(name));
        list.SetSelected(row, true);
    }
}

QStringList selectedNames(TPTCustomShellList& list)
{
    QStringList names;
    for (int row = 0; row < list.Count(); ++row)
        if (list.IsSelected(row))
            names << list.ItemData(row)->FileName();
    return names;
}

// Returns the paths as raw bytes and the cut flag through the out parameter.
QList<QByteArray> clipboardPaths(bool& cut)
{
    ClipboardFormats::Files files;
    ClipboardFormats::readFiles(QGuiApplication::clipboard()->mimeData(), files);
    cut = files.cut;
    return files.paths;
}
} // namespace

class TestClipboardCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TfrmMain> showMain(const QString& folder)
    {
        auto main = showMainWindow();
        // List1 shows the tree's current folder, so tests select in it right after this.
        main->Tree1->SetCurrentPath(folder);
        return main;
    }

private slots:
    void init()
    {
        QFile::remove(TestEnvironment::home() + "/.config/tarnwick/user.reg");
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { setMsgBoxHandler({}); }

    void deleteFollowsTheSelectionNotTheFocus()
    {
        TestDir dir;
        dir.createFiles({"a", "b", "c"});
        auto main = showMain(dir.path());
        select(*main->List1, {"a", "c"});
        // Focus moves to the tree so the test shows delete acts on List1's selection, not on the
        // focused control.
        main->Tree1->setFocus();
        main->actDelete->trigger();
        QVERIFY(!QFileInfo::exists(dir.path("a")));
        QVERIFY(!QFileInfo::exists(dir.path("c")));
        QVERIFY(QFileInfo::exists(dir.path("b")));
        QVERIFY(QFileInfo::exists(trashFiles() + "/a"));
        // Only a and c went to the trash; the folder itself must survive.
        QVERIFY(QFileInfo::exists(dir.path()));
    }

    void shiftDeleteAsksAndDeletesForGood_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        // The handler's return value stands for the pressed button: No keeps the file, Yes removes
        // it.
        QTest::newRow("no") << int(MsgBoxResult::No) << false;
        QTest::newRow("yes") << int(MsgBoxResult::Yes) << true;
    }
    void shiftDeleteAsksAndDeletesForGood()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        TestDir dir;
        dir.createFiles({"doomed"});
        auto main = showMain(dir.path());
        select(*main->List1, {"doomed"});
        QStringList questions;
        // Replaces the real dialog: each question is recorded and answered without showing
        // anything.
        setMsgBoxHandler([&](QMessageBox& box) {
            questions << box.text();
            return answer;
        });
        // Shift is held while the action fires, turning delete into a permanent delete that asks
        // first.
        QTest::keyPress(main->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        main->actDelete->trigger();
        QTest::keyRelease(main->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(questions, QStringList{"Are you sure you want to permanently delete \"doomed\"?"});
        QCOMPARE(QFileInfo::exists(dir.path("doomed")), !deleted);
        // In both rows nothing reaches the trash: a permanent delete bypasses it and a refused one
        // does nothing.
        QVERIFY(!QFileInfo::exists(trashFiles() + "/doomed"));
    }

    void cutWithoutSelectionCutsTheCurrentFolder()
    {
        TestDir dir;
        dir.createFile("current/inside", "i");
        dir.createDir("elsewhere");
        auto main = showMain(dir.path("current"));
        // With no row selected, cut falls back to the folder shown in the tree.
        QCOMPARE(main->List1->SelectedCount(), 0);
        main->actCut->trigger();
        bool cut = false;
        QCOMPARE(clipboardPaths(cut), QList<QByteArray>{QFile::encodeName(dir.path("current"))});
        QVERIFY(cut);
        main->Tree1->SetCurrentPath(dir.path("elsewhere"));
        main->actPaste->trigger();
        QVERIFY(QFileInfo::exists(dir.path("elsewhere/current/inside")));
        // Pasting a cut moves: the source folder is gone afterwards.
        QVERIFY(!QFileInfo::exists(dir.path("current")));
        // Once a cut is pasted, paste is disabled.
        QVERIFY(!main->actPaste->isEnabled());
    }

    void copyEnablesPasteAtOnce()
    {
        TestDir dir;
        dir.createFiles({"one", "two", "three", "four"});
        dir.createDir("target");
        auto main = showMain(dir.path());
        QVERIFY(!main->actPaste->isEnabled());
        select(*main->List1, {"one", "two", "three"});
        main->actCopy->trigger();
        // Checked straight after the trigger, with no event loop run in between.
        QVERIFY(main->actPaste->isEnabled());
        bool cut = true;
        QCOMPARE(clipboardPaths(cut).size(), 3);
        QVERIFY(!cut);
        main->Tree1->SetCurrentPath(dir.path("target"));
        main->actPaste->trigger();
        // Sorted by name, so three comes before two.
        QCOMPARE(QDir(dir.path("target")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"one", "three", "two"}));
        // Copy leaves the originals in place.
        QVERIFY(QFileInfo::exists(dir.path("one")));
    }

    void namesThatAreNotUtf8CutAndPaste()
    {
        TestDir dir;
        dir.createDir("target");
        // These two bytes cannot appear in valid UTF-8, so the file is made with POSIX calls on
        // the raw bytes rather than through QString.
        const QByteArray name = "bad\xff\xfe name";
        const QByteArray source = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(source.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "data", 4), 4);
        ::close(fd);
        auto main = showMain(dir.path());
        // Selects every row that is not a folder, which leaves only the new file since target is a
        // folder.
        for (int row = 0; row < main->List1->Count(); ++row)
            main->List1->SetSelected(row, !main->List1->ItemData(row)->IsFolder());
        QCOMPARE(main->List1->SelectedCount(), 1);
        main->actCut->trigger();
        bool cut = false;
        // The clipboard must carry the original bytes, not a re-encoded name.
        QCOMPARE(clipboardPaths(cut), QList<QByteArray>{source});
        QVERIFY(cut);
        main->Tree1->SetCurrentPath(dir.path("target"));
        main->actPaste->trigger();
        const QByteArray arrived = QFile::encodeName(dir.path("target")) + '/' + name;
        // Polls, so the move may finish after the paste action returns.
        QTRY_COMPARE(::access(arrived.constData(), F_OK), 0);
        QVERIFY(::access(source.constData(), F_OK) != 0);
    }

    void selectionCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("selected");
        // Starting from 2 and 4 selected, invert gives 1, 3 and 5.
        QTest::newRow("invert") << "InvertSelection1" << QStringList{"1", "3", "5"};
        QTest::newRow("select all") << "SelectAll1" << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("deselect all") << "DeselectAll1" << QStringList{};
    }
    void selectionCommands()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, selected);
        TestDir dir;
        dir.createFiles({"1", "2", "3", "4", "5"});
        auto main = showMain(dir.path());
        main->activateWindow();
        // The window must be active for setFocus and the final hasFocus check to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->Tree1->setFocus();
        select(*main->List1, {"2", "4"});
        QStringList events;
        // Installed after the initial selection, so only changes made by the command are recorded,
        // as name plus + or -.
        main->List1->OnSelectItem = [&](TPTCustomShellList* list, int row, bool on) {
            events << list->ItemData(row)->FileName() + (on ? "+" : "-");
        };
        // Actions are looked up by object name, the string in the data row.
        auto* item = main->findChild<QAction*>(command);
        QVERIFY(item->isEnabled());
        item->trigger();
        QCOMPARE(selectedNames(*main->List1), selected);
        QVERIFY(!events.isEmpty());
        // The command moves focus from the tree to the list's view.
        QVERIFY(main->List1->CurrentView()->hasFocus());
    }

    void pasteFollowsTheClipboard_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("uri list from another program")
            << "text/uri-list" << QByteArray("file:///tmp/x\r\n") << true;
        QTest::newRow("plain text") << "text/plain" << QByteArray("/tmp/x") << false;
    }
    void pasteFollowsTheClipboard()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, enabled);
        TestDir dir;
        auto main = showMain(dir.path());
        // QClipboard::setMimeData takes ownership of this object.
        auto* mime = new QMimeData;
        mime->setData(format, data);
        QGuiApplication::clipboard()->setMimeData(mime);
        // Called directly rather than waiting for the clipboard's change signal.
        main->UpdatePasteEnabled();
        QCOMPARE(main->actPaste->isEnabled(), enabled);
    }
};

TARNWICK_TEST_MAIN(TestClipboardCommands)
#include "tst_clipboardcommands.moc"
