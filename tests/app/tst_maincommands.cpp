/*
 * Checks the main window's commands: each action's caption, hint, shortcut, enabled state and
 * icon; menus that fill on first opening; the order of menus and toolbar; view styles that follow
 * the active explorer window; sorting; refresh; expanding and collapsing in the tree; and the
 * back/forward history with its drop-down menus. captions emits aboutToShow to run a menu's
 * filling code the way opening it would. open selects a folder in the tree, which the history
 * records like a click. Each test starts without the settings hive.
 */
#include "ShellListNames.h"
#include "ShownMainWindow.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "app/MainForm.h"
#include "app/TarnwickApplication.h"
#include "explorer/Child.h"
#include "explorer/StatusPanels.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// The items of a drop-down menu, as shown when it opens.
QStringList captions(QMenu* menu)
{
    // Emitting aboutToShow runs the menu's filling code without showing it, and separators come
    // back as "-".
    emit menu->aboutToShow();
    QStringList result;
    for (const QAction* item : menu->actions())
        result << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return result;
}
} // namespace

class TestMainCommands : public QObject
{
    Q_OBJECT

    // Opens a folder in the active window's tree as a click would, recorded in its history.
    static void open(TfrmMain& main, const QString& path)
    {
        main.Tree1->SetCurrentPath(path);
        // The comparison confirms the tree accepted the path. A failure returns only from open, so
        // the caller continues.
        QCOMPARE(main.Tree1->SelectedPath(), path);
    }

private slots:
    // Without the settings hive, every test sees the defaults, such as the Details view and a
    // history holding only "/".
    void init() { QFile::remove(TestEnvironment::home() + "/.config/tarnwick/user.reg"); }

    void actionsCarryTheirTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        // Back and Forward start disabled because a new window's history holds only its first
        // folder.
        QTest::newRow("back, shortcut set at start")
            << "actBack"
            << "Back"
            << "Back" << QKeySequence(Qt::ALT | Qt::Key_Left) << false;
        QTest::newRow("forward") << "actForward"
                                 << "Forward"
                                 << "Forward" << QKeySequence(Qt::ALT | Qt::Key_Right) << false;
        QTest::newRow("up") << "actUp"
                            << "Up"
                            << "Up One Level (Backspace)" << QKeySequence() << true;
        QTest::newRow("list") << "actList"
                              << "Lis&t"
                              << "List" << QKeySequence() << true;
        QTest::newRow("expand folder")
            << "actExpandFolder"
            << "&Expand Folder"
            << "Expand Folder"
            << QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))
            << true;
        QTest::newRow("refresh") << "actRefresh"
                                 << "&Refresh"
                                 << "Refresh" << QKeySequence(Qt::Key_F5) << true;
        QTest::newRow("no filter") << "actNoFilter"
                                   << "&No Filter"
                                   << "No Filter" << QKeySequence(Qt::CTRL | Qt::Key_F11) << true;
        // The expected caption is the object name itself, so the test pins down that no caption
        // text is set for Delete.
        QTest::newRow("delete, caption never shown") << "actDelete"
                                                     << "actDelete"
                                                     << "Delete" << QKeySequence() << true;
        // Zip has its Ctrl+Z shortcut and icon but stays disabled.
        QTest::newRow("zip waits for its command")
            << "actZip"
            << "Create &Zip File"
            << "Create Zip File" << QKeySequence(Qt::CTRL | Qt::Key_Z) << false;
    }
    void actionsCarryTheirTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        auto main = showMainWindow();
        // The count is checked in every row, so adding or removing an action fails all of them.
        QCOMPARE(main->ActionList1.size(), 26);
        auto* action = main->findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->toolTip(), hint);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->isEnabled(), enabled);
        QVERIFY(!action->icon().isNull());
    }

    void menusFillWhenFirstOpened()
    {
        auto main = showMainWindow();
        main->activateWindow();
        // The window must be active for the Ctrl+L key click to reach the action's shortcut.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        auto* edit = main->findChild<QMenu*>("Edit1");
        // The Edit menu holds no items until it is first opened.
        QVERIFY(edit->actions().isEmpty());
        // The items' shortcuts work before their menu was ever opened.
        QSignalSpy deselected(main->findChild<QAction*>("DeselectAll1"), &QAction::triggered);
        QTest::keyClick(main->List1, Qt::Key_L, Qt::ControlModifier);
        // Exactly one trigger, so the shortcut fires once and not a second time through the list.
        QCOMPARE(deselected.count(), 1);
        const QStringList items = captions(edit);
        // Nine entries, separators included, matching the Edit list checked in
        // menusAndToolbarInOrder.
        QCOMPARE(items.size(), 9);
        // Opened again, nothing is added twice.
        QCOMPARE(captions(edit), items);
        // A submenu fills when it opens, as its menu does.
        auto* newMenu = main->findChild<QMenu*>("New2");
        // The File menu is opened first, as a user reaches the New submenu through it.
        captions(main->findChild<QMenu*>("FFile1"));
        QCOMPARE(captions(newMenu), QStringList({"&Folder", "&Shortcut"}));
    }

    void menusAndToolbarInOrder()
    {
        auto main = showMainWindow();
        QStringList titles;
        for (const QAction* menu : main->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
        // The order in the View menu, with its separators shown as "-".
        QCOMPARE(
            captions(main->findChild<QMenu*>("View1")),
            QStringList({"&Large Icons", "&Small Icons", "Lis&t", "&Details", "-", "&Expand Folder",
                         "&Collapse Folder", "E&xpand Drive", "C&ollapse Drive", "-",
                         "&Arrange Icons", "&Refresh", "-", "&File Filter", "&No Filter", "-",
                         "&Preview Window", "Folder &Sizes"}));
        QCOMPARE(captions(main->findChild<QMenu*>("Edit1")),
                 QStringList({"&Cut", "&Copy", "&Paste", "-", "&Select All", "&Deselect All",
                              "&Invert Selection", "-", "&Go To Folder"}));
        // Commands still to come are listed but stay disabled, whatever the windows ask.
        auto* pending = main->findChild<QAction*>("actConvert");
        QVERIFY(pending && !pending->isEnabled());
        // A direct setEnabled(true) does not stick: the pending command is disabled again at once.
        pending->setEnabled(true);
        QVERIFY(!pending->isEnabled());
        // Exit is the contrast, a command that is enabled.
        QVERIFY(main->findChild<QAction*>("Exit1")->isEnabled());

        QStringList toolbar;
        for (const QAction* item : main->ToolBar1->actions())
            toolbar << (item->isSeparator() ? QStringLiteral("|") : item->toolTip());
        QCOMPARE(toolbar.join(','),
                 QString("Back,Forward,Up One Level (Backspace),|,Cut,Copy,Paste,Delete,|,"
                         "Large Icons,Small Icons,List,Details,|,Expand Folder,Collapse Folder,"
                         "File Filter,No Filter,Refresh,Preview Window,|,New Window,"
                         "Tile Horizontal,Tile Vertical,Cascade,|,Create Zip File,Unzip File,"
                         "Convert Graphic"));
        auto* details = main->findChild<QToolButton*>("butDetails");
        // Details is the starting view, so its button is checked and shows only its icon.
        QVERIFY(details && details->isChecked());
        QCOMPARE(details->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // The second row holds the run box, then the drive buttons.
        QCOMPARE(main->ToolBar2->widgetForAction(main->ToolBar2->actions().at(1)), main->cboRun);
    }

    void viewStyleFollowsTheActiveWindow()
    {
        auto main = showMainWindow();
        // Creates a second explorer window so the two can hold different view styles.
        main->actNewWindow->trigger();
        const QList<QMdiSubWindow*> windows =
            main->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        main->mdiArea()->setActiveSubWindow(windows[1]);
        main->actList->trigger();
        // List1 refers to the active window's list, here the second window's.
        QCOMPARE(main->List1->ViewStyle(), TPTCustomShellList::vsList);
        main->mdiArea()->setActiveSubWindow(windows[0]);
        // Switching back shows the first window still in Report, so the style belongs to each
        // window, not the frame.
        QCOMPARE(main->List1->ViewStyle(), TPTCustomShellList::vsReport);
        QVERIFY(main->actDetails->isChecked());
        QVERIFY(main->findChild<QToolButton*>("butDetails")->isChecked());
        main->mdiArea()->setActiveSubWindow(windows[1]);
        QVERIFY(main->actList->isChecked());
        QVERIFY(main->findChild<QToolButton*>("butList")->isChecked());
        QVERIFY(!main->findChild<QToolButton*>("butDetails")->isChecked());
    }

    void arrangeIconsSorts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("order");
        // By extension puts c, which has none, first, then .doc before .txt. By name gives plain
        // alphabetical order.
        QTest::newRow("by extension") << "ByExtension1" << QStringList({"c", "b.doc", "a.txt"});
        QTest::newRow("by name") << "ByName1" << QStringList({"a.txt", "b.doc", "c"});
    }
    void arrangeIconsSorts()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, order);
        TestDir dir;
        dir.createFiles({"c", "b.doc", "a.txt"});
        auto main = showMainWindow();
        open(*main, dir.path());
        // By extension is applied first, so the by-name row proves that the sort actually switches
        // away from another order.
        main->findChild<QAction*>("ByExtension1")->trigger();
        main->findChild<QAction*>(item)->trigger();
        QCOMPARE(ListedFileNames(*main->List1), order);
    }

    void refreshReachesEveryWindow()
    {
        TestDir dir;
        dir.createFiles({"old"});
        auto main = showMainWindow();
        main->actNewWindow->trigger();
        main->actNewWindow->trigger();
        // Three windows, the first and two new ones, all show the same folder.
        for (TfrmChild* child : main->explorerWindows())
            child->Tree1->SetCurrentPath(dir.path());
        for (TfrmChild* child : main->explorerWindows())
            QCOMPARE(ListedFileNames(*child->List1), QStringList({"old"}));
        // No events in between: only the command can have found the new file.
        dir.createFiles({"new"});
        // A single trigger must refresh every window, not only the active one.
        main->actRefresh->trigger();
        for (TfrmChild* child : main->explorerWindows()) {
            QStringList shown = ListedFileNames(*child->List1);
            // Sorted because only the contents of the list are checked, not its order.
            shown.sort();
            QCOMPARE(shown, QStringList({"new", "old"}));
        }
    }

    void expandAndCollapseFolder()
    {
        TestDir dir;
        dir.createDir("a/b/c");
        dir.createDir("d");
        auto main = showMainWindow();
        open(*main, dir.path());
        // Expanding the folder opens every level below it, so after selecting a/b/c its parent a/b
        // is already expanded.
        main->actExpandFolder->trigger();
        open(*main, dir.path("a/b/c"));
        QVERIFY(main->Tree1->isExpanded(main->Tree1->SelectedNode().parent()));
        open(*main, dir.path());
        // Collapsing runs from the top folder, which is selected again first.
        main->actCollapseFolder->trigger();
        const QModelIndex top = main->Tree1->SelectedNode();
        QVERIFY(!main->Tree1->isExpanded(top));
        // Everything below was closed too, not only the node itself.
        main->Tree1->expand(top);
        for (int row = 0; row < main->Tree1->Model()->rowCount(top); ++row)
            QVERIFY(!main->Tree1->isExpanded(main->Tree1->Model()->index(row, 0, top)));
    }

    void interruptingAnExpansion_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("close");
        QTest::newRow("left to run") << false << false;
        QTest::newRow("escape pressed") << true << false;
        QTest::newRow("main window closed") << false << true;
    }
    void interruptingAnExpansion()
    {
        QFETCH(bool, escape);
        QFETCH(bool, close);
        TestDir dir;
        // Sixty folders f00 to f59, each with an inner folder so each can be expanded. The
        // zero-padded %1 gives f07 for i = 7.
        for (int i = 0; i < 60; ++i)
            dir.createDir(QString("f%1/inner").arg(i, 2, 10, QChar('0')));
        auto main = showMainWindow();
        open(*main, dir.path());
        // A zero-time single shot can only fire if the expansion processes events while it runs,
        // which is how escape and close reach it.
        if (escape)
            QTimer::singleShot(0, main.get(),
                               [&main] { QTest::keyClick(main->Tree1, Qt::Key_Escape); });
        if (close)
            QTimer::singleShot(0, main.get(), &QWidget::close);
        main->actExpandFolder->trigger();
        const QModelIndex top = main->Tree1->SelectedNode();
        QVERIFY(main->Tree1->isExpanded(top));
        const int rows = main->Tree1->Model()->rowCount(top);
        // All 60 folders are listed, whether or not the expansion was ended.
        QCOMPARE(rows, 60);
        // Level by level: an ended expansion leaves the later folders of a level closed.
        const bool ended = escape || close;
        // The last row, f59, is expanded only when the expansion ran to its end.
        QCOMPARE(main->Tree1->isExpanded(main->Tree1->Model()->index(rows - 1, 0, top)), !ended);
        // A close that came during the expansion is carried out once it has ended.
        QVERIFY(main->isVisible());
        if (close)
            QTRY_VERIFY(!main->isVisible());
    }

    void expandDriveStartsAtTheRoot()
    {
        auto main = showMainWindow();
        // Escape arrives while the drive is being expanded.
        QTimer::singleShot(0, main.get(),
                           [&main] { QTest::keyClick(main->Tree1, Qt::Key_Escape); });
        main->actExpandDrive->trigger();
        // The selection moves to the root before expanding, even though Escape ends the expansion.
        QCOMPARE(main->Tree1->SelectedPath(), QString("/"));
        QVERIFY(main->Tree1->isExpanded(main->Tree1->SelectedNode()));
        // Status panel 2 is left empty after the interrupted expansion.
        QCOMPARE(main->Status1->PanelText(2), QString());
        // Collapsing the drive closes the same root node.
        main->actCollapseDrive->trigger();
        QVERIFY(!main->Tree1->isExpanded(main->Tree1->SelectedNode()));
    }

    void backAndForward()
    {
        TestDir dir;
        dir.createDir("a");
        dir.createDir("b");
        dir.createDir("c");
        auto main = showMainWindow();
        // A new window's first folder is its first entry.
        QCOMPARE(main->lstHistory->entries(), QStringList({"/"}));
        QVERIFY(!main->actBack->isEnabled());
        open(*main, dir.path("a"));
        QVERIFY(main->actBack->isEnabled());
        open(*main, dir.path("b"));
        main->actBack->trigger();
        // With entries /, a and b, two Backs from b go to "/" at position 0, so Back disables and
        // Forward enables.
        main->actBack->trigger();
        QCOMPARE(main->Tree1->SelectedPath(), QString("/"));
        QVERIFY(!main->actBack->isEnabled());
        QVERIFY(main->actForward->isEnabled());
        main->actForward->trigger();
        QCOMPARE(main->Tree1->SelectedPath(), dir.path("a"));
        // A folder opened after going back goes after all entries.
        open(*main, dir.path("c"));
        QCOMPARE(main->lstHistory->entries(),
                 QStringList({"/", dir.path("a"), dir.path("b"), dir.path("c")}));
        QCOMPARE(main->lstHistory->position(), 3);
        QVERIFY(main->actBack->isEnabled());
        QVERIFY(!main->actForward->isEnabled());
        // Up selects the parent and records it.
        main->actUp->trigger();
        QCOMPARE(main->Tree1->SelectedPath(), dir.path());
        QCOMPARE(main->lstHistory->entries().last(), dir.path());
        QVERIFY(main->actBack->isEnabled());
    }

    void historyDropDowns()
    {
        TestDir dir;
        dir.createDir("a");
        dir.createDir("b");
        dir.createDir("c");
        auto main = showMainWindow();
        // Only positions relative to start are checked, so the test holds however many entries a
        // new window begins with.
        const int start = main->lstHistory->count();
        open(*main, dir.path());
        open(*main, dir.path("a"));
        open(*main, dir.path());
        open(*main, dir.path("b"));
        // A right click on the Back button fills and opens the drop-down.
        auto* backButton = main->findChild<QToolButton*>("butBack");
        // Emitting the context-menu signal stands for the right click on the button.
        emit backButton->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(main->mnuBack->isVisible());
        // The menu is hidden again, and captions then reads its items as a fresh opening would.
        main->mnuBack->hide();
        const QStringList back = captions(main->mnuBack);
        QCOMPARE(back.mid(0, 3),
                 QStringList({"&1 " + dir.path(), "&2 " + dir.path("a"), "&3 " + dir.path()}));
        // Back item i leads to history entry start + i, so item 1 (a) sets the position to start +
        // 1.
        main->mnuBack->actions().at(1)->trigger();
        QCOMPARE(main->Tree1->SelectedPath(), dir.path("a"));
        QCOMPARE(main->lstHistory->position(), start + 1);
        // Fills the forward menu directly. From start + 1 it lists the entries after it: the test
        // folder, then b.
        main->mnuForwardPopup();
        QCOMPARE(captions(main->mnuForward),
                 QStringList({"&1 " + dir.path(), "&2 " + dir.path("b")}));
        main->actBack->trigger();
        QCOMPARE(main->lstHistory->position(), start);
        main->actForward->trigger();
        main->actForward->trigger();
        // Back goes to start, and two Forwards go to start + 2, the test folder.
        QCOMPARE(main->lstHistory->position(), start + 2);
        QCOMPARE(main->Tree1->SelectedPath(), dir.path());
        // After a choice, clicking on is recorded again.
        open(*main, dir.path("c"));
        QCOMPARE(main->lstHistory->entries().last(), dir.path("c"));

        // Ten more folders alternating b and a make a history longer than the back menu can show.
        for (int i = 0; i < 10; ++i)
            open(*main, dir.path(i % 2 ? "a" : "b"));
        main->mnuBackPopup();
        // The back menu is capped at nine items, the last numbered "&9 ".
        QCOMPARE(main->mnuBack->actions().size(), 9);
        QCOMPARE(main->mnuBack->actions().last()->text().left(3), QString("&9 "));
    }
};

int main(int argc, char** argv)
{
    // The environment is isolated before the application object is built.
    TestEnvironment::isolate();
    TarnwickApplication app(argc, argv);
    TestMainCommands test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_maincommands.moc"
