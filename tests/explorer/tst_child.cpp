/*
 * Drives the explorer child window TfrmChild against real folders and reads back what it shows.
 * The status bar panels hold totals, selection size and free space; the caption and listing follow
 * include and exclude filters. Other tests cover extension sorting, history and command enabling,
 * large folders, stable window size and menu hints. Each test builds files with TestDir, using
 * sparse files so that large sizes cost no disk, then calls OpenFolder. It inspects Status1
 * panels, List1 rows and the window title. rowOf turns a file name into its list row for the
 * selection calls.
 */
#include "ShellListNames.h"
#include "TestDir.h"
#include "TestMain.h"
#include "explorer/Child.h"
#include "explorer/StatusPanels.h"
#include "platform/ContextMenu.h"
#include "shell/ShellContextMenu.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"
#include "shell/ShellTree.h"

#include "shell/PTCustomListView.h"
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>

namespace {
// Returns the position of name among the names ListedFileNames reports for the list.
int rowOf(TPTCustomShellList& list, const QString& name)
{
    return int(ListedFileNames(list).indexOf(name));
}
} // namespace

class TestChild : public QObject
{
    Q_OBJECT
private slots:
    // Under 1 MB the size is whole KB, from 1 MB on it is MB with two decimals, and an empty
    // folder shows no size part. The twelve files are 345×1024/12 = 29440 bytes each, 353280 bytes
    // together, which is exactly 345KB. 3 GiB still shows in MB, as 3072.00MB.
    void totalsInThePanel_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file of 2048 bytes") << QList<qint64>{2048} << "Total: 1 item, 2KB";
        QTest::newRow("three files, 3 MiB")
            << QList<qint64>{1048576, 1048576, 1048576} << "Total: 3 items, 3.00MB";
        QTest::newRow("empty folder") << QList<qint64>{} << "Total: 0 items";
        QTest::newRow("twelve files")
            << QList<qint64>(12, 345 * 1024 / 12) << "Total: 12 items, 345KB";
        // Sizes past 2 GiB are counted in 64 bits.
        QTest::newRow("a file of 3 GiB") << QList<qint64>{3LL << 30} << "Total: 1 item, 3072.00MB";
    }

    void totalsInThePanel()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QString, text);
        TestDir dir;
        for (int i = 0; i < sizes.size(); ++i)
            dir.createSparseFile(QStringLiteral("f%1").arg(i), sizes[i]);
        TfrmChild child({});
        child.OpenFolder(dir.path());
        // Panel 0 holds the totals and panel 2 the free space of the disk.
        QCOMPARE(child.Status1->PanelText(0), text);
        QVERIFY(child.Status1->PanelText(2).startsWith(QStringLiteral(" Disk free space: ")));
    }

    // The folder holds a.bin of 5120 bytes, b.txt of 1024 bytes and the folder sub. The folder is
    // listed under every filter, so "*.txt" gives 2 items and 1KB. A filter made only of
    // separators matches no file, leaving just the folder and no size part.
    void totalsFollowTheFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        QTest::newRow("no filter") << ""
                                   << "Total: 3 items, 6KB";
        QTest::newRow("one mask") << "*.txt"
                                  << "Total: 2 items, 1KB";
        QTest::newRow("separators only") << ";;"
                                         << "Total: 1 item";
    }

    void totalsFollowTheFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, text);
        TestDir dir;
        dir.createSparseFile("a.bin", 5120);
        dir.createSparseFile("b.txt", 1024);
        dir.createDir("sub");
        TfrmChild child({});
        child.OpenFolder(dir.path());
        child.ApplyFileFilters(filter, {});
        QCOMPARE(child.Status1->PanelText(0), text);
    }

    // Seven entries are listed: three files, three links and sub. Their size is a.bin,
    // .hidden.bin, b.txt and the link to a.bin: 2048+1024+3072+2048 = 8192, shown as 8KB. Hiding
    // .hidden.bin or excluding b.txt drops the count to 6 but keeps 8KB, because the size follows
    // the folder search, not the rows shown.
    void totalsCountWhatTheFolderSearchFinds_data()
    {
        QTest::addColumn<bool>("showHidden");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QString>("text");
        // Files, hidden ones and links to files count; folders, links to folders and dangling
        // links do not, whatever the list shows.
        QTest::newRow("everything listed") << true << ""
                                           << "Total: 7 items, 8KB";
        QTest::newRow("hidden files not listed") << false << ""
                                                 << "Total: 6 items, 8KB";
        QTest::newRow("excluded files") << true << "*.txt"
                                        << "Total: 6 items, 8KB";
    }

    void totalsCountWhatTheFolderSearchFinds()
    {
        QFETCH(bool, showHidden);
        QFETCH(QString, exclude);
        QFETCH(QString, text);
        TestDir dir;
        dir.createSparseFile("a.bin", 2048);
        dir.createSparseFile(".hidden.bin", 1024);
        dir.createSparseFile("b.txt", 3072);
        dir.createSymlink(dir.path("a.bin"), "link");
        dir.createSymlink(dir.path("missing"), "dangling");
        dir.createDir("sub");
        dir.createSymlink(dir.path("sub"), "sublink");
        TfrmChild child({});
        child.OpenFolder(dir.path());
        if (!showHidden)
            child.List1->SetOptions(child.List1->Options() & ~ptsloShowHidden);
        if (!exclude.isEmpty())
            child.ApplyFileFilters({}, exclude);
        QCOMPARE(child.Status1->PanelText(0), text);
    }

    // The panel updates through the folder watch, so each step waits up to 5 seconds. 1024 grows
    // to 3072 for 3KB, adding 2048 gives 5KB, and removing the first file leaves 2KB.
    void totalsFollowChangesOnDisk()
    {
        TestDir dir;
        const QString grown = dir.createSparseFile("a.bin", 1024);
        TfrmChild child({});
        child.OpenFolder(dir.path());
        QVERIFY(child.List1->WatchesFolder());
        QCOMPARE(child.Status1->PanelText(0), QStringLiteral("Total: 1 item, 1KB"));
        QVERIFY(QFile::resize(grown, 3072));
        QTRY_COMPARE_WITH_TIMEOUT(child.Status1->PanelText(0), QStringLiteral("Total: 1 item, 3KB"),
                                  5000);
        dir.createSparseFile("b.bin", 2048);
        QTRY_COMPARE_WITH_TIMEOUT(child.Status1->PanelText(0),
                                  QStringLiteral("Total: 2 items, 5KB"), 5000);
        QVERIFY(QFile::remove(grown));
        QTRY_COMPARE_WITH_TIMEOUT(child.Status1->PanelText(0), QStringLiteral("Total: 1 item, 2KB"),
                                  5000);
    }

    void statusPanelsKeepTheWindowWidth_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::newRow("texts that fit") << QStringLiteral(" Selected: 1 item, 1KB");
        QTest::newRow("a text wider than its panel") << QString(300, QLatin1Char('x'));
    }

    // Four panels of a quarter each, with gaps between them, are wider than the bar: they are
    // cut at its edge, and the window keeps its width however often the texts change.
    void statusPanelsKeepTheWindowWidth()
    {
        QFETCH(QString, selection);
        TestDir dir;
        dir.createSparseFile("a.bin", 1024);
        TfrmChild child({});
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        child.OpenFolder(dir.path());
        // Focused, the list refreshes 400 ms after a change.
        child.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&child));
        child.List1->CurrentView()->setFocus();
        // Panel 1 is set directly with the row's text before the window is resized.
        child.Status1->SetPanelText(1, selection);
        child.resize(600, 400);
        QCoreApplication::processEvents();
        QCOMPARE(child.width(), 600);
        // With a bar 600 pixels wide a quarter is 150. A panel keeps that width unless its text
        // comes within 5 pixels of it, and then it becomes text width plus 5. The 300 x's reach
        // that case; the short selection text does not.
        const int quarter = int(child.Status1->width() * 0.25);
        const int textWidth = child.Status1->TextWidth(1);
        QCOMPARE(child.Status1->PanelWidth(0), quarter);
        QCOMPARE(child.Status1->PanelWidth(1), textWidth >= quarter - 5 ? textWidth + 5 : quarter);
        QCOMPARE(child.Status1->PanelWidth(3), quarter);
        // Side by side, never over each other: what does not fit is cut off at the edge.
        const QList<QLabel*> panels = child.Status1->findChildren<QLabel*>();
        QCOMPARE(panels.size(), 4);
        // The right edge of each label must lie left of the next label's left edge, so
        // neighbouring panels never overlap or touch.
        for (int i = 0; i + 1 < panels.size(); ++i)
            QVERIFY(panels[i]->geometry().right() < panels[i + 1]->geometry().left());
        // A text that outgrows its panel widens the panel at once, not at the next resize.
        child.Status1->SetPanelText(0, QStringLiteral("Total: 100000 items, 24.3MB") +
                                           QString(40, QLatin1Char(' ')) + QLatin1Char('.'));
        QCOMPARE(child.Status1->PanelWidth(0), child.Status1->TextWidth(0) + 5);
        // Adds files of 1, 2 and 3 MiB, waiting each time until the list holds a.bin plus the new
        // ones. The final total is 1024 + 6291456 bytes, shown as 6.00MB, while the window and bar
        // both stay 600 pixels wide.
        for (int i = 0; i < 3; ++i) {
            dir.createSparseFile(QStringLiteral("new%1.bin").arg(i), 1024 * 1024 * (i + 1));
            QTRY_COMPARE_WITH_TIMEOUT(child.List1->Count(), i + 2, 5000);
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
        }
        QCOMPARE(child.Status1->PanelText(0), QStringLiteral("Total: 4 items, 6.00MB"));
        QCOMPARE(child.width(), 600);
        QCOMPARE(child.Status1->width(), 600);
    }

    // Each selection change updates panel 1 at once, with no event loop run. 1310720 bytes is 1.25
    // MiB. The selected folder raises the item count but adds no bytes, and SelectedSizeTotal
    // reports the same byte sum as the panel.
    void selectedSizeFollowsTheSelection()
    {
        TestDir dir;
        dir.createSparseFile("one", 1024);
        dir.createSparseFile("two", 1024);
        dir.createSparseFile("big", 1310720);
        dir.createDir("folder");
        TfrmChild child({});
        child.OpenFolder(dir.path());
        child.show();
        child.List1->CurrentView()->setFocus();
        TPTShellList& list = *child.List1;
        list.SetSelected(rowOf(list, "one"), true);
        QCOMPARE(child.Status1->PanelText(1), QStringLiteral(" Selected: 1 item, 1KB"));
        list.SetSelected(rowOf(list, "two"), true);
        QCOMPARE(child.Status1->PanelText(1), QStringLiteral(" Selected: 2 items, 2KB"));
        list.SetSelected(rowOf(list, "one"), false);
        QCOMPARE(child.Status1->PanelText(1), QStringLiteral(" Selected: 1 item, 1KB"));
        list.SetSelected(rowOf(list, "two"), false);
        list.SetSelected(rowOf(list, "big"), true);
        QCOMPARE(child.Status1->PanelText(1), QStringLiteral(" Selected: 1 item, 1.25MB"));
        // A folder adds nothing.
        list.SetSelected(rowOf(list, "folder"), true);
        QCOMPARE(child.Status1->PanelText(1), QStringLiteral(" Selected: 2 items, 1.25MB"));
        QCOMPARE(TfrmChild::SelectedSizeTotal(), 1310720);
    }

    // 1048575 bytes is one byte under 1 MiB, so it stays in KB: 1048575/1024 rounds to 1024.00.
    // The MB and GB forms end with a space and the KB form does not. 1610612736 bytes is 1.5 GiB.
    void freeSpaceTexts_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("kilobytes") << 1048575.0 << " Disk free space: 1024.00 KB";
        QTest::newRow("one megabyte") << 1048576.0 << " Disk free space: 1.00 MB ";
        QTest::newRow("gigabytes") << 1610612736.0 << " Disk free space: 1.50 GB ";
    }

    void freeSpaceTexts()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(TfrmChild::FreeSpaceText(bytes), text);
    }

    // The include mask appears in parentheses. Exclusions are trimmed, empty ones are dropped and
    // the rest are joined with "; ", so " *.bak ; ~*" becomes "*.bak; ~*" and "old*;" becomes
    // "old*". Folders pass any include mask but not an exclusion, so "s?b" hides sub.
    void captionWithFilterAndExclusions_data()
    {
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("filter") << "*.txt"
                                << ""
                                << " (*.txt)" << QStringList{"sub", "keep.txt", "old.txt"};
        QTest::newRow("exclusions trimmed")
            << ""
            << " *.bak ; ~*"
            << " (Excluded: *.bak; ~*)" << QStringList{"sub", "keep.txt", "old.txt", "z.doc"};
        QTest::newRow("both") << "*.txt"
                              << "old*;"
                              << " (*.txt) (Excluded: old*)" << QStringList{"sub", "keep.txt"};
        QTest::newRow("folders excluded too")
            << ""
            << "s?b"
            << " (Excluded: s?b)" << QStringList{"~temp", "keep.txt", "old.txt", "x.bak", "z.doc"};
        // Blanks are a mask like any other: no file matches it, and the caption shows none.
        QTest::newRow("blank filter") << "  "
                                      << ""
                                      << "" << QStringList{"sub"};
    }

    void captionWithFilterAndExclusions()
    {
        QFETCH(QString, include);
        QFETCH(QString, exclude);
        QFETCH(QString, suffix);
        QFETCH(QStringList, shown);
        TestDir dir;
        dir.createFiles({"keep.txt", "old.txt", "x.bak", "~temp", "z.doc"});
        dir.createDir("sub");
        TfrmChild child({});
        child.OpenFolder(dir.path());
        child.ApplyFileFilters(include, exclude);
        QCOMPARE(child.windowTitle(), dir.path() + suffix);
        QCOMPARE(ListedFileNames(*child.List1), shown);
    }

    // A header context menu request over section 1 sets sort key 1. The next request over the name
    // section switches to key 0, which orders by extension: no extension first, then .doc before
    // .txt.
    void extensionSortFromTheNameHeader()
    {
        TestDir dir;
        dir.createFiles({"a.txt", "b.doc", "c"});
        TfrmChild child({});
        child.OpenFolder(dir.path());
        TPTShellList& list = *child.List1;
        QCOMPARE(ListedFileNames(list), QStringList({"a.txt", "b.doc", "c"}));
        QHeaderView* header = list.DetailsView()->header();
        emit header->customContextMenuRequested(QPoint(header->sectionPosition(1) + 2, 2));
        QCOMPARE(list.SortKey(), 1);
        emit header->customContextMenuRequested(QPoint(2, 2));
        QCOMPARE(list.SortKey(), 0);
        QCOMPARE(ListedFileNames(list), QStringList({"c", "b.doc", "a.txt"}));
    }

    // Worked from the expected order: GZ sorts before TX, TX before TXT because it is shorter, and
    // TXT ties fall back to the names i, j. After upper-casing, Z (code 90) sorts before _A, since
    // '_' has code 95.
    void extensionSortComparesUpperCasedLastExtensions()
    {
        TestDir dir;
        // By the last dot only, a to z without case, other characters by their codes, a
        // shorter extension before a longer one that starts the same, equal ones by name.
        dir.createFiles(
            {"k.Tx", "j.txt", "i.TXT", "h.tar.gz", "g.z", "f._a", "e.\xc3\xa9", "d.E", "c"});
        TfrmChild child({});
        child.OpenFolder(dir.path());
        TPTShellList& list = *child.List1;
        list.SetSort(0);
        QCOMPARE(ListedFileNames(list), QStringList({"c", "d.E", "h.tar.gz", "k.Tx", "i.TXT",
                                                     "j.txt", "g.z", "f._a", "e.\xc3\xa9"}));
    }

    void recordsHistoryAndEnablesCommands()
    {
        TestDir dir;
        dir.createDir("h1");
        dir.createDir("h2");
        // The three actions get only a parent and an object name. The child must find them by
        // those names for the enabled checks below to pass.
        QMainWindow main;
        auto* back = new QAction(&main);
        back->setObjectName(QStringLiteral("actBack"));
        auto* convert = new QAction(&main);
        convert->setObjectName(QStringLiteral("actConvert"));
        auto* openWith = new QAction(&main);
        openWith->setObjectName(QStringLiteral("OpenWithAssociate1"));
        auto* child = new TfrmChild({}, &main);
        main.setCentralWidget(child);
        QSignalSpy active(child, &TfrmChild::becameActive);
        child->OpenFolder(dir.path("h1"));
        // Opening a folder records no history, but once the child is activated each tree path
        // change is added in order.
        QCOMPARE(child->lstHistory.count(), 0);
        child->FormActivate();
        QCOMPARE(active.count(), 1);
        child->Tree1->SetCurrentPath(dir.path("h2"));
        child->Tree1->SetCurrentPath(dir.path("h1"));
        QCOMPARE(child->lstHistory.entries(), QStringList({dir.path("h2"), dir.path("h1")}));
        QVERIFY(back->isEnabled());
        QCOMPARE(child->windowTitle(), dir.path("h1"));

        // The files are created after the list was read, so FillList is needed to list them.
        dir.createFiles({"h1/photo.jpeg", "h1/readme"});
        child->List1->FillList();
        child->List1->SetSelected(rowOf(*child->List1, "photo.jpeg"), true);
        // Selecting the .jpeg file enables converting and opening with an associated program.
        // Adding the file without an extension disables converting.
        QVERIFY(convert->isEnabled());
        QVERIFY(openWith->isEnabled());
        child->List1->SetSelected(rowOf(*child->List1, "readme"), true);
        QVERIFY(!convert->isEnabled());
    }

    void opensALargeFolder()
    {
        TestDir dir;
        QStringList files;
        for (int i = 0; i < 5000; ++i)
            files << QStringLiteral("file%1.txt").arg(i);
        dir.createFiles(files);
        TfrmChild child({});
        child.show();
        child.OpenFolder(dir.path());
        QCOMPARE(child.List1->Count(), 5000);
        // Row 10 holding file10.txt shows that digits are compared by value. In plain character
        // order it would be third, after file0.txt and file1.txt.
        QCOMPARE(child.List1->ItemData(10)->FileName(), QStringLiteral("file10.txt"));
        QCOMPARE(child.Status1->PanelText(0), QStringLiteral("Total: 5000 items"));
    }
    // The panels get a quarter of the status bar each; that must not widen the window every
    // time it is laid out, without anything else happening.
    void keepsItsSizeWhileTheEventLoopRuns()
    {
        TestDir dir;
        dir.createFile("a.txt");
        TfrmChild child({});
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        child.OpenFolder(dir.path());
        // The first wait lets the layout settle, and any size change in the next 300 ms fails the
        // test.
        QTest::qWait(100);
        const QSize settled = child.size();
        QTest::qWait(300);
        QCOMPARE(child.size(), settled);
    }

    void menuHintsReachTheStatusBar_data()
    {
        QTest::addColumn<bool>("fromTree");
        QTest::newRow("list") << false;
        QTest::newRow("tree") << true;
    }
    void menuHintsReachTheStatusBar()
    {
        QFETCH(bool, fromTree);
        // The tracker below receives each built popup menu and runs its checks on it. A missing
        // Copy command or submenu leaves messages empty, so the final comparison fails.
        InstallContextMenus();
        TestDir dir;
        dir.createFile("file.txt", "x");
        TfrmChild child({});
        child.resize(700, 400);
        child.show();
        child.OpenFolder(dir.path());
        child.List1->SetSelected(rowOf(*child.List1, "file.txt"), true);
        const QString totals = child.Status1->PanelText(0);
        QStringList messages;
        SetPopupTracker([&](QMenu& menu) {
            QAction* copy = nullptr;
            QAction* submenu = nullptr;
            for (QAction* action : menu.actions()) {
                // The Copy command is the action whose data equals FirstShellCommandId plus
                // VerbOffset::Copy.
                if (action->data().toInt() == FirstShellCommandId + VerbOffset::Copy)
                    copy = action;
                if (action->menu())
                    submenu = action;
            }
            if (!copy || !submenu)
                return 0;
            // Hovering Copy shows its help text, hovering a submenu clears the message, and
            // hovering Copy again restores the text.
            copy->hover();
            messages << child.Status1->currentMessage();
            submenu->hover();
            messages << child.Status1->currentMessage();
            copy->hover();
            messages << child.Status1->currentMessage();
            return 0;
        });
        if (fromTree)
            QVERIFY(child.Tree1->ShowNodeContextMenu(child.Tree1->SelectedNode(), QPoint(5, 5)));
        else
            QVERIFY(child.List1->ShowSelectionContextMenu(QPoint(5, 5)));
        // Removes the tracker so later menus in the same process are not intercepted.
        SetPopupTracker({});
        const QString help =
            QStringLiteral("Puts the selected items on the clipboard to be copied.");
        QCOMPARE(messages, (QStringList{help, QString(), help}));
        // Closing the menu gives the panels back as they were.
        QCOMPARE(child.Status1->currentMessage(), QString());
        // The totals in panel 0 must match what they were before the menu opened.
        QCOMPARE(child.Status1->PanelText(0), totals);
    }
};

TARNWICK_TEST_MAIN(TestChild)
#include "tst_child.moc"
