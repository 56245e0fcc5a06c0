/*
 * Tests that TPTShellList fills a folder with folders first and files in name order, sorts by each
 * key and by header clicks, filters by masks, raises its fill events in a fixed order, and follows
 * file changes through refreshes and change notifications. The helpers read rows back as display
 * names or as all four row texts, backdate files, and check the model's per-name row index, byte
 * total and count of non-file rows against the rows themselves. ShownList gives each test a list
 * already filled from one folder, so the first assertion can read rows straight away. Tests that
 * wait on notifications or refresh timers poll the event loop with timeouts instead of sleeping.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ItemId.h"
#include "platform/SilentAbort.h"
#include "shell/PTCustomListView.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

#include <cstdio>

namespace {
// Collects display names in row order, so each comparison checks the order as well as which items
// are present.
QStringList names(TPTCustomShellList& list)
{
    QStringList result;
    for (int row = 0; row < list.Count(); ++row)
        result << list.ItemData(row)->DisplayName();
    return result;
}

// Sets a file's modification time after its data reached the disk.
void setModified(const QString& path, int daysAgo)
{
    // setFileTime needs an open file, hence ReadWrite. A failing QVERIFY here only returns from
    // this helper, so the calling test carries on after the failure is recorded.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                             QFileDevice::FileModificationTime));
}

// The texts a row shows for its item.
QStringList rowTexts(TPTShListData* data)
{
    // Compared as one list, so a change to any one of the name, size, type or modified text makes
    // two snapshots differ.
    return {data->DisplayName(), data->SizeText(), data->TypeText(), data->ModifiedText()};
}

// Checks what the model keeps beside its rows against the rows themselves: each file row is
// found by its name, and the bytes and the rows that are no files are counted right.
void verifyModelBookkeeping(TPTCustomShellList& list)
{
    qint64 bytes = 0;
    int foreign = 0;
    for (int row = 0; row < list.Count(); ++row) {
        ItemIdView view;
        // Rows whose id list does not decode, or decodes to something other than a file item, are
        // what the model counts as foreign, such as desktop entries.
        if (!DecodeItemId(list.ItemData(row)->RelIdList(), view) || view.kind != ItemKind::File) {
            ++foreign;
            continue;
        }
        // Folders and dangling links add no bytes, while a link to a file adds its stat size. The
        // test below expects small.txt plus its link to give 10 + 10 = 20.
        if (!view.stat.isFolder() && !(view.stat.flags & FileStat::Dangling))
            bytes += qint64(view.stat.size);
        // Each name must map to exactly this one row, so a stale entry left by a sort, refresh or
        // rename fails here.
        QCOMPARE(list.Model()->rowsNamed(view.name), std::vector<int>{row});
    }
    QCOMPARE(list.Model()->fileBytes(), bytes);
    QCOMPARE(list.Model()->foreignRows(), foreign);
}

// A list on a folder, filled and waiting for the test.
struct ShownList
{
    explicit ShownList(const QString& path)
    {
        // With ptsloAutoFill cleared, the list does not fill by itself. SetPath still fills the
        // list before the constructor returns, since tests read rows straight after construction.
        list.SetOptions(list.Options() & ~ptsloAutoFill);
        list.Folder().SetPath(path);
    }
    TPTShellList list;
};
} // namespace

class TestShellList : public QObject
{
    Q_OBJECT
private slots:
    // Expected order: the folder first, then files by name, with numbers compared by value (file2
    // before file10) and the dot file kept among them. 3000 bytes shows as 3KB even though
    // 3000/1024 is about 2.93, so sizes show rounded up to whole kilobytes.
    void fillsSortedFoldersFirstWithTexts()
    {
        TestDir dir;
        dir.createFile("file10.txt", QByteArray(3000, 'x'));
        dir.createFile("file2.txt", "ab");
        dir.createDir("zeta");
        dir.createFile(".hidden");
        ShownList shown(dir.path());
        QCOMPARE(names(shown.list), QStringList({"zeta", ".hidden", "file2.txt", "file10.txt"}));
        TPTShListData* file10 = shown.list.ItemData(3);
        QCOMPARE(file10->SizeText(), QStringLiteral("3KB"));
        QVERIFY(!file10->IsFolder());
        QVERIFY(shown.list.ItemData(0)->IsFolder());
        QCOMPARE(file10->Path(), dir.path("file10.txt"));
        QCOMPARE(file10->FileName(), QStringLiteral("file10.txt"));
        QCOMPARE(shown.list.Model()->columnCount(), 4);
        QCOMPARE(shown.list.Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Size"));
        QCOMPARE(
            shown.list.Model()->data(shown.list.Model()->index(3, 1), Qt::DisplayRole).toString(),
            QStringLiteral("3KB"));
        // The first item is focused, not selected.
        QCOMPARE(shown.list.FocusedRow(), 0);
        QCOMPARE(shown.list.SelectedCount(), 0);
    }

    // Sizes are a 10, c 2000 and b 5000 bytes. Key 2 sorts by size ascending (a, c, b), -2
    // reverses it (b, c, a), and key 4 sorts by modified time with the oldest first: b (3 days), c
    // (2), a (1).
    void sortsByEveryColumnAndHeaderClicks()
    {
        TestDir dir;
        setModified(dir.createFile("b.txt", QByteArray(5000, 'x')), 3);
        setModified(dir.createFile("a.txt", QByteArray(10, 'x')), 1);
        setModified(dir.createFile("c.txt", QByteArray(2000, 'x')), 2);
        ShownList shown(dir.path());
        TPTShellList& list = shown.list;
        QCOMPARE(names(list), QStringList({"a.txt", "b.txt", "c.txt"}));
        list.SetSort(2);
        QCOMPARE(names(list), QStringList({"a.txt", "c.txt", "b.txt"}));
        list.SetSort(-2);
        QCOMPARE(names(list), QStringList({"b.txt", "c.txt", "a.txt"}));
        list.SetSort(4);
        QCOMPARE(names(list), QStringList({"b.txt", "c.txt", "a.txt"}));
        // Clicking "Size" twice: ascending, then descending, and the arrow follows.
        QHeaderView* header = list.DetailsView()->header();
        // A click on header section 1 becomes sort key 2, i.e. the column index plus one. A second
        // click on the same section negates the key.
        emit header->sectionClicked(1);
        QCOMPARE(list.SortKey(), 2);
        QCOMPARE(list.DetailsView()->SortColumn(), 1);
        QVERIFY(list.DetailsView()->SortAscending());
        emit header->sectionClicked(1);
        QCOMPARE(list.SortKey(), -2);
        QVERIFY(!list.DetailsView()->SortAscending());
        QCOMPARE(names(list), QStringList({"b.txt", "c.txt", "a.txt"}));
        // A handler that sorts takes over the click.
        list.OnColumnClick = [](TPTCustomShellList* sender, int) {
            sender->SetSort(1);
        };
        emit header->sectionClicked(2);
        QCOMPARE(list.SortKey(), 1);
    }

    // a.txt (300 bytes) moves from row 0 to row 1 when sorted by size, so the selection must
    // follow the item rather than stay on the row.
    void keepsSelectionAcrossSorting()
    {
        TestDir dir;
        dir.createFile("a.txt", QByteArray(300, 'x'));
        dir.createFile("b.txt", QByteArray(100, 'x'));
        ShownList shown(dir.path());
        shown.list.SetSelected(0, true);
        QCOMPARE(shown.list.SelectedData()->FileName(), QStringLiteral("a.txt"));
        shown.list.SetSort(2);
        QCOMPARE(shown.list.SelectedData()->FileName(), QStringLiteral("a.txt"));
        QVERIFY(shown.list.IsSelected(1));
    }

    // Masks are split on ';' and matched without regard to case (A.TXT matches *.txt). Folders
    // show whatever the filter. An empty filter shows everything, ";;" leaves only the folder, and
    // "*.*" also matches "d", which has no dot.
    void filtersFilesByMasks_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"sub", "A.TXT", "b.doc", "c.png", "d"};
        QTest::newRow("two masks") << "*.txt;*.doc" << QStringList{"sub", "A.TXT", "b.doc"};
        QTest::newRow("star") << "*" << all;
        QTest::newRow("star dot star") << "*.*" << all;
        QTest::newRow("none") << "" << all;
        QTest::newRow("separators only") << ";;" << QStringList{"sub"};
        QTest::newRow("question mark") << "?.png" << QStringList{"sub", "c.png"};
    }

    void filtersFilesByMasks()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        TestDir dir;
        dir.createDir("sub");
        dir.createFiles({"A.TXT", "b.doc", "c.png", "d"});
        ShownList list(dir.path());
        // Auto-fill is turned back on before the filter is set. The explicit FillList then makes
        // sure the new filter has been applied before the names are read.
        list.list.SetOptions(list.list.Options() | ptsloAutoFill);
        list.list.SetFileFilter(filter);
        list.list.FillList();
        QCOMPARE(names(list.list), shown);
    }

    void raisesEventsInOrder()
    {
        TestDir dir;
        dir.createFiles({"x.txt", "y.txt"});
        TPTShellList list;
        QStringList events;
        // Each handler appends a tag, so one list comparison checks both the order and the count
        // of events.
        list.OnFillStart = [&](TPTCustomShellList*) {
            events << "start";
        };
        list.OnFillComplete = [&](TPTCustomShellList*) {
            events << "complete";
        };
        list.OnFolderChanged = [&](TPTCustomShellList*) {
            events << "changed";
        };
        list.OnAddItem = [&](TPTCustomShellList*, ShellFolder*, PCItemIDList, PCItemIDList,
                             std::uint32_t, bool& allow) {
            events << "add";
            // The first add is refused (allow is false), so of x.txt and y.txt only one becomes a
            // row. The count of 1 below depends on this.
            allow = events.count("add") != 1;
        };
        // Expected sequence: start, one add per enumerated item (including the refused one),
        // complete, and only then changed.
        list.Folder().SetPath(dir.path());
        QCOMPARE(events, QStringList({"start", "add", "add", "complete", "changed"}));
        QCOMPARE(list.Count(), 1);
        // Refills tell about every item leaving.
        int deleted = 0;
        list.OnDeleteItem = [&](TPTCustomShellList*, int, TPTShListData* data) {
            QVERIFY(data);
            ++deleted;
        };
        // The refill raises OnDeleteItem once, for the one row present. The item refused earlier
        // never became a row, so it raises nothing.
        list.FillList();
        QCOMPARE(deleted, 1);
    }

    void unreadableFolderEndsQuietlyEmpty()
    {
        TestDir dir;
        dir.createFile("gone/x.txt");
        TPTShellList list;
        list.Folder().SetPath(dir.path("gone"));
        QCOMPARE(list.Count(), 1);
        QVERIFY(QDir(dir.path("gone")).removeRecursively());
        int completed = 0;
        list.OnFillComplete = [&](TPTCustomShellList*) {
            ++completed;
        };
        // The folder was removed after the first fill. FillList throws EAbort, yet the old row is
        // still cleared and OnFillComplete still fires exactly once.
        QVERIFY_THROWS_EXCEPTION(EAbort, list.FillList());
        QCOMPARE(list.Count(), 0);
        QCOMPARE(completed, 1);
    }

    void refreshAddsAndRemovesOnlyWhatChanged()
    {
        TestDir dir;
        dir.createFiles({"b.txt", "d.txt"});
        ShownList shown(dir.path());
        TPTShellList& list = shown.list;
        // Row 1 holds d.txt. Its pointer is kept to check that an unchanged file keeps its item
        // object across a refresh.
        TPTShListData* kept = list.ItemData(1);
        dir.createFile("a.txt");
        QVERIFY(QFile::remove(dir.path("b.txt")));
        list.RefreshList();
        // New items are appended in enumeration order, not sorted in.
        QCOMPARE(names(list), QStringList({"d.txt", "a.txt"}));
        QCOMPARE(list.ItemData(0), kept);
        // An item whose file changed is replaced.
        dir.createFile("d.txt", "longer now");
        list.RefreshList();
        QCOMPARE(names(list), QStringList({"a.txt", "d.txt"}));
        QCOMPARE(list.ItemData(1)->SizeText(), QStringLiteral("1KB"));
    }

    void notificationRefreshesTheNamedItems()
    {
        TestDir dir;
        dir.createFiles({"gone.txt", "kept.txt", "old.txt"});
        ShownList shown(dir.path());
        TPTShellList& list = shown.list;
        // Hidden items off and a *.txt filter mean .dot.txt (hidden) and skipped.doc (not matched)
        // must not be added. So only new.txt and moved.txt count as adds.
        list.SetOptions(list.Options() & ~ptsloShowHidden);
        list.SetFileFilter(QStringLiteral("*.txt"));
        list.FillList();
        QCOMPARE(names(list), QStringList({"gone.txt", "kept.txt", "old.txt"}));
        TPTShListData* kept = list.ItemData(1);
        QStringList events;
        list.OnFillStart = [&](TPTCustomShellList*) {
            events << "start";
        };
        list.OnFillComplete = [&](TPTCustomShellList*) {
            events << "complete";
        };
        list.OnDeleteItem = [&](TPTCustomShellList*, int, TPTShListData* data) {
            events << "delete " + data->DisplayName();
        };
        list.OnAddItem = [&](TPTCustomShellList*, ShellFolder*, PCItemIDList, PCItemIDList,
                             std::uint32_t, bool&) {
            events << "add";
        };
        dir.createFile("new.txt");
        // The rename reaches the list as old.txt leaving and moved.txt arriving, which accounts
        // for one of the two expected deletes and one of the two adds.
        QVERIFY(QFile::rename(dir.path("old.txt"), dir.path("moved.txt")));
        QVERIFY(QFile::remove(dir.path("gone.txt")));
        dir.createFile(".dot.txt");
        dir.createFile("skipped.doc");
        // Notifications may be spread over more than one refresh, so the final size and the add
        // count are polled for instead of checked once.
        QTRY_COMPARE_WITH_TIMEOUT(names(list).size(), 3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(events.count("add"), 2, 5000);
        QCOMPARE(list.ItemData(0), kept);
        QStringList rest = names(list).mid(1);
        rest.sort();
        QCOMPARE(rest, QStringList({"moved.txt", "new.txt"}));
        // Each refresh: start, the items leaving, the items coming, complete.
        QCOMPARE(events.count("delete gone.txt") + events.count("delete old.txt"), 2);
        QCOMPARE(events.first(), QStringLiteral("start"));
        QCOMPARE(events.last(), QStringLiteral("complete"));
        // Each refresh must go start, deletes, adds, complete without going back a step, and a new
        // start may only follow a complete. "start, delete gone.txt, add, complete, start, delete
        // old.txt, add, complete" passes; "add" followed by "delete" in one refresh fails because
        // delete's index 1 is below add's 2.
        QString phase = "complete";
        for (const QString& event : events) {
            const QString kind = event.section(' ', 0, 0);
            static const QStringList after = {"start", "delete", "add", "complete"};
            const bool allowed = kind == "start" ? phase == "complete"
                                                 : after.indexOf(kind) >= after.indexOf(phase) &&
                                                       phase != "complete";
            QVERIFY2(allowed, qPrintable(events.join(", ")));
            phase = kind;
        }
    }

    void showsNewFilesAfterTheRefreshDelay_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("delay");
        // The refresh delay depends on whether the list has focus, so each row pairs a focus state
        // with the delay it should wait for.
        QTest::newRow("focused") << true << int(TPTCustomShellList::FocusedRefreshMs);
        QTest::newRow("unfocused") << false << int(TPTCustomShellList::UnfocusedRefreshMs);
    }

    void showsNewFilesAfterTheRefreshDelay()
    {
        QFETCH(bool, focused);
        QFETCH(int, delay);
        TestDir dir;
        dir.createFile("old.txt");
        QWidget window;
        auto* list = new TPTShellList(&window);
        list->Folder().SetPath(dir.path());
        QLineEdit* other = new QLineEdit(&window);
        other->move(0, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (focused)
            list->CurrentView()->setFocus();
        else
            other->setFocus();
        // Focus changes are delivered through the event loop, so HasListFocus is polled until it
        // matches.
        QTRY_COMPARE(list->HasListFocus(), focused);
        QElapsedTimer timer;
        timer.start();
        dir.createFile("new.txt");
        // Allows 2 s past the delay for the notification to arrive and the refresh to run.
        QTRY_COMPARE_WITH_TIMEOUT(list->Count(), 2, delay + 2000);
        // Timers may fire up to 5% early.
        QVERIFY2(timer.elapsed() >= delay * 95 / 100 - 20,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(list->ItemData(1)->DisplayName(), QStringLiteral("new.txt"));
    }

    void modelFindsRowsByNameAndCountsBytes()
    {
        TestDir dir;
        dir.createFile("small.txt", QByteArray(10, 'x'));
        // A sparse 3 GiB file gives a total above 32 bits without writing 3 GiB to disk, so a
        // narrow byte counter would fail.
        dir.createSparseFile("large.bin", 3LL << 30);
        dir.createDir("folder");
        dir.createSymlink(dir.path("small.txt"), "link");
        dir.createSymlink(dir.path("missing"), "dangling");
        ShownList shown(dir.path());
        TPTShellList& list = shown.list;
        // Files and links to files count, folders and dangling links do not.
        QCOMPARE(list.Model()->fileBytes(), (3LL << 30) + 20);
        verifyModelBookkeeping(list);
        QVERIFY(list.Model()->rowsNamed("missing").empty());
        list.SetSort(-2);
        verifyModelBookkeeping(list);
        QVERIFY(QFile::remove(dir.path("large.bin")));
        dir.createFile("new.txt", QByteArray(5, 'x'));
        list.RefreshList();
        // After large.bin is removed and new.txt added: 10 (small.txt) + 10 (link) + 5 = 25.
        QCOMPARE(list.Model()->fileBytes(), 25);
        verifyModelBookkeeping(list);
        const int row = int(names(list).indexOf("new.txt"));
        // A rename through the model's EditRole must move the name index too, so the old name
        // finds no rows afterwards.
        QVERIFY(list.Model()->setData(list.Model()->index(row, 0), "renamed.txt", Qt::EditRole));
        QCOMPARE(list.ItemData(row)->DisplayName(), QStringLiteral("renamed.txt"));
        QVERIFY(list.Model()->rowsNamed("new.txt").empty());
        verifyModelBookkeeping(list);
        // The desktop holds items that are no files.
        list.Folder().SetIdList(nullptr);
        QVERIFY(list.Model()->foreignRows() > 0);
        verifyModelBookkeeping(list);
    }

    void notificationFollowsFilesChangedInPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("written to") << "append";
        QTest::newRow("times set") << "touch";
        QTest::newRow("replaced under its name") << "replace";
    }

    // Each row changes data.log in place under the same name: appended to (size and time change),
    // touched (time only), or replaced by another file (a new file under the old name).
    void notificationFollowsFilesChangedInPlace()
    {
        QFETCH(QString, change);
        TestDir dir;
        dir.createFile("a.txt", QByteArray(100, 'x'));
        const QString path = dir.createFile("data.log", QByteArray(10, 'x'),
                                            QDateTime::currentDateTime().addDays(-3));
        dir.createFile("z.txt");
        ShownList shown(dir.path());
        TPTShellList& list = shown.list;
        QVERIFY(list.WatchesFolder());
        const QStringList before = names(list);
        const int row = int(before.indexOf("data.log"));
        TPTShListData* data = list.ItemData(row);
        const QStringList oldTexts = rowTexts(data);
        list.SetSelected(row, true);
        int deleted = 0;
        list.OnDeleteItem = [&](TPTCustomShellList*, int, TPTShListData*) {
            ++deleted;
        };
        if (change == "append") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.write(QByteArray(5000, 'y')) == 5000);
        } else if (change == "touch") {
            setModified(path, 0);
        } else {
            dir.createFile("data.log.part", QByteArray(3000, 'z'));
            // std::rename overwrites an existing target, whereas QFile::rename fails when the new
            // name exists, hence the C call here.
            QVERIFY(std::rename(qPrintable(dir.path("data.log.part")), qPrintable(path)) == 0);
        }
        // What a fresh fill of the folder shows for the file now.
        ShownList fresh(dir.path());
        const QStringList newTexts = rowTexts(fresh.list.ItemData(row));
        QVERIFY(newTexts != oldTexts);
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(list.ItemData(row)), newTexts, 5000);
        // The same item in the same place, still selected; nothing left the list.
        QCOMPARE(list.ItemData(row), data);
        QCOMPARE(names(list), before);
        QVERIFY(list.IsSelected(row));
        QCOMPARE(deleted, 0);
        verifyModelBookkeeping(list);
    }

    void writesDoNotPutOffTheRefresh()
    {
        TestDir dir;
        const QString path = dir.createFile("busy.log");
        ShownList shown(dir.path());
        TPTShellList& list = shown.list;
        QVERIFY(list.WatchesFolder());
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QElapsedTimer timer;
        timer.start();
        dir.createFile("new.txt");
        // A write every 100 ms, each reported; the refresh comes when the timer runs out all
        // the same, not once the writing stops.
        while (list.Count() < 2 && timer.elapsed() < 8000) {
            QVERIFY(file.write("line\n") == 5);
            QVERIFY(file.flush());
            QTest::qWait(100);
        }
        QCOMPARE(list.Count(), 2);
        // The refresh must come within UnfocusedRefreshMs plus 2 s of new.txt being created,
        // despite the steady stream of writes.
        QVERIFY2(timer.elapsed() < TPTCustomShellList::UnfocusedRefreshMs + 2000,
                 qPrintable(QString::number(timer.elapsed())));
        // Each write adds 5 bytes to busy.log, and any non-zero size shows rounded up to 1KB once
        // a later refresh picks it up.
        QTRY_COMPARE_WITH_TIMEOUT(list.ItemData(0)->SizeText(), QStringLiteral("1KB"), 5000);
    }

    void keysOpenAndGoUp()
    {
        TestDir dir;
        dir.createFile("sub/inner.txt");
        dir.createFile("top.txt");
        dir.createSymlink(dir.path("sub"), "link");
        TPTShellList list;
        list.Folder().SetPath(dir.path());
        list.show();
        // The link to sub sorts in among the folders, before sub by name, and ahead of top.txt.
        QCOMPARE(names(list), QStringList({"link", "sub", "top.txt"}));
        list.SetSelected(1, true);
        // Return opens the selected row (sub), and Backspace goes back up to the parent.
        QTest::keyClick(list.CurrentView(), Qt::Key_Return);
        QCOMPARE(list.Folder().Path(), dir.path("sub"));
        QCOMPARE(names(list), QStringList({"inner.txt"}));
        QTest::keyClick(list.CurrentView(), Qt::Key_Backspace);
        QCOMPARE(list.Folder().Path(), dir.path());
        // A link to a folder opens as that folder.
        list.OpenItem(0);
        QCOMPARE(list.Folder().Path(), dir.path("link"));
        QCOMPARE(names(list), QStringList({"inner.txt"}));
        list.GoUp(1);
        // A file raises the open event; the handler takes the opening over.
        bool asked = false;
        list.OnDblClickOpen = [&](TPTCustomShellList*, bool& handled) {
            asked = true;
            // Setting handled stops the list from opening top.txt itself, so the folder below
            // stays the same.
            handled = true;
        };
        list.OpenItem(2);
        QVERIFY(asked);
        QCOMPARE(list.Folder().Path(), dir.path());
        // Ctrl+A selects everything, F5 fills again.
        QTest::keyClick(list.CurrentView(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list.SelectedCount(), 3);
        dir.createFile("added.txt");
        // F5 refills from disk, so added.txt makes four rows.
        QTest::keyClick(list.CurrentView(), Qt::Key_F5);
        QCOMPARE(list.Count(), 4);
    }

    // Every view style must show the same model and the same selection. vsReport uses the details
    // view, and vsList uses the icon view with top-to-bottom flow.
    void viewStylesShareModelAndSelection()
    {
        TestDir dir;
        dir.createFiles({"a", "b", "c"});
        ShownList shown(dir.path());
        TPTShellList& list = shown.list;
        list.SetSelected(1, true);
        for (auto style : {TPTCustomShellList::vsIcon, TPTCustomShellList::vsSmallIcon,
                           TPTCustomShellList::vsList, TPTCustomShellList::vsReport}) {
            list.SetViewStyle(style);
            QCOMPARE(list.CurrentView()->model(), list.Model());
            QVERIFY(list.CurrentView()->selectionModel()->isRowSelected(1, {}));
        }
        QCOMPARE(list.CurrentView(), list.DetailsView());
        list.SetViewStyle(TPTCustomShellList::vsList);
        QCOMPARE(list.CurrentView(), list.IconView());
        QCOMPARE(list.IconView()->flow(), QListView::TopToBottom);
    }

    void listsTheDesktop()
    {
        TPTShellList list;
        // A null id list selects the desktop. The test expects at least four entries, "Home"
        // first, and a non-empty name in every row.
        list.Folder().SetIdList(nullptr);
        list.FillList();
        QVERIFY(list.Count() >= 4);
        QCOMPARE(list.ItemData(0)->DisplayName(), QStringLiteral("Home"));
        for (int row = 0; row < list.Count(); ++row)
            QVERIFY(!list.Model()
                         ->data(list.Model()->index(row, 0), Qt::DisplayRole)
                         .toString()
                         .isEmpty());
    }

    void virtualFoldersUseTheirOwnColumns()
    {
        TPTShellList list;
        // The virtual computer folder still has four columns, but column 1 is "Type" where a
        // file-system folder has "Size".
        list.Folder().SetPath(QStringLiteral("computer:///"));
        QVERIFY(list.Count() >= 1);
        QCOMPARE(list.Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Name"));
        QVERIFY(list.Model()->columnCount() == 4);
        QCOMPARE(list.Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Type"));
    }
};

TARNWICK_TEST_MAIN(TestShellList)
#include "tst_shelllist.moc"
