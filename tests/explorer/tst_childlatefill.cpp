/*
 * Runs the explorer window with a list fill budget of 0 ms, so each file-system fill ends later
 * through the event loop. init sets that budget before every test and cleanup restores
 * FillBudgetMs, so the setting does not leak into other tests. waitForItems polls IsFilling while
 * the event loop runs, giving up after 10 seconds. The tests check the panels, caption, focused
 * row and list while a fill is still running and after it ends.
 */
#include "ShellListNames.h"
#include "TestDir.h"
#include "TestMain.h"
#include "explorer/Child.h"
#include "explorer/StatusPanels.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include <QPointer>

// The explorer window with list fills whose items come in from the event loop, as those of a
// folder too large to read within the fill's budget do: the budget is 0 here, so that every
// fill of a file-system folder completes late.

namespace {
// Returns false if the list is still filling after 10 seconds, which makes the caller's QVERIFY
// fail.
bool waitForItems(TPTCustomShellList& list)
{
    return QTest::qWaitFor([&] { return !list.IsFilling(); }, 10000);
}
} // namespace

class TestChildLateFill : public QObject
{
    Q_OBJECT
private slots:
    void init() { TPTCustomShellList::SetFillBudgetMs(0); }
    void cleanup() { TPTCustomShellList::SetFillBudgetMs(TPTCustomShellList::FillBudgetMs); }

    void panelCountsTheItemsShownUntilTheyAreIn()
    {
        TestDir dir;
        dir.createSparseFile("a/one", 1024);
        dir.createSparseFile("a/two", 2048);
        dir.createFile("b/x");
        TfrmChild child({});
        child.show();
        child.OpenFolder(dir.path("b"));
        QVERIFY(waitForItems(*child.List1));
        // Folder b is read first so the panel holds a non-zero count before the switch.
        QCOMPARE(child.Status1->PanelText(0), QStringLiteral("Total: 1 item"));
        child.OpenFolder(dir.path("a"));
        // Straight after switching to a the list is still reading. The panel shows 0 items rather
        // than b's count, and the caption already names a.
        QVERIFY(child.List1->IsFilling());
        QCOMPARE(child.Status1->PanelText(0), QStringLiteral("Total: 0 items"));
        QCOMPARE(child.windowTitle(), dir.path("a"));
        QVERIFY(waitForItems(*child.List1));
        QCOMPARE(ListedFileNames(*child.List1), QStringList({"one", "two"}));
        // Once the items arrive the totals are 1024 + 2048 bytes, 3KB, and the first row is
        // focused.
        QCOMPARE(child.Status1->PanelText(0), QStringLiteral("Total: 2 items, 3KB"));
        QCOMPARE(child.List1->FocusedRow(), 0);
        QVERIFY(child.Status1->PanelText(2).startsWith(QStringLiteral(" Disk free space: ")));
    }

    // Every way the window fills its list again shows the items and their totals once the
    // reading is done.
    void refillsShowTheirItems_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("late");
        const QStringList all{"sub", "keep.txt", "old.doc"};
        QTest::newRow("file filter")
            << "filter" << QStringList{"sub", "keep.txt"} << "Total: 2 items, 1KB" << true;
        QTest::newRow("exclusions")
            << "exclude" << QStringList{"sub", "keep.txt"} << "Total: 2 items, 3KB" << true;
        // Compares the folder with the items shown at once: no fill.
        QTest::newRow("refresh") << "refresh" << all << "Total: 3 items, 3KB" << false;
        QTest::newRow("fill again") << "fill" << all << "Total: 3 items, 3KB" << true;
        QTest::newRow("up from a subfolder") << "up" << all << "Total: 3 items, 3KB" << true;
    }

    void refillsShowTheirItems()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        QFETCH(QString, total);
        QFETCH(bool, late);
        TestDir dir;
        dir.createSparseFile("keep.txt", 1024);
        dir.createSparseFile("old.doc", 2048);
        dir.createFile("sub/inner");
        TfrmChild child({});
        child.show();
        // For "up" the window opens sub and GoUp(1) returns to the test folder, so every row ends
        // on the same folder.
        child.OpenFolder(dir.path(action == "up" ? "sub" : ""));
        QVERIFY(waitForItems(*child.List1));
        if (action == "filter")
            child.ApplyFileFilters(QStringLiteral("*.txt"), {});
        else if (action == "exclude")
            child.ApplyFileFilters({}, QStringLiteral("*.doc"));
        else if (action == "refresh")
            child.List1->RefreshList();
        else if (action == "fill")
            child.List1->FillList();
        else
            child.Tree1->GoUp(1);
        QCOMPARE(child.List1->IsFilling(), late);
        QVERIFY(waitForItems(*child.List1));
        QCOMPARE(child.List1->Folder().Path(), dir.path());
        QCOMPARE(ListedFileNames(*child.List1), shown);
        QCOMPARE(child.Status1->PanelText(0), total);
        QCOMPARE(child.List1->FocusedRow(), 0);
    }

    void closingTheWindowWhileTheListReadsIsSafe()
    {
        TestDir dir;
        QStringList files;
        for (int i = 0; i < 3000; ++i)
            files << QStringLiteral("file%1.txt").arg(i);
        // 3000 files with a budget of 0 make sure the list is still reading when the window
        // closes.
        dir.createFiles(files);
        QPointer<TfrmChild> child = new TfrmChild({});
        child->show();
        child->OpenFolder(dir.path());
        QVERIFY(child->List1->IsFilling());
        QVERIFY(child->close());
        // The window must be deleted after close for the QPointer to become null.
        QTRY_VERIFY(child.isNull());
        // An arrival of the reading would come now.
        QTest::qWait(50);
    }
};

TARNWICK_TEST_MAIN(TestChildLateFill)
#include "tst_childlatefill.moc"
