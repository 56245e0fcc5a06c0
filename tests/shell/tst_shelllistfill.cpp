#include "ShellListNames.h"
#include "TestDir.h"
#include "TestMain.h"
#include "platform/SilentAbort.h"
#include "shell/ChangeHandlerThread.h"
#include "shell/ShellList.h"
#include "shell/ShellListData.h"

#include <QDir>
#include <QPointer>
#include <QThread>

// Fills whose items come in from the event loop, as those of a folder too large to read
// within the fill's budget do. The budget is 0 here, so that every fill of a file-system
// folder completes late, whatever the folder's size.

namespace {
// A list without the fill its creation queues, raising its events into `events`.
struct RecordedList
{
    RecordedList()
    {
        list.SetOptions(list.Options() & ~ptsloAutoFill);
        list.OnFillStart = [this](TPTCustomShellList*) {
            events << "start";
        };
        list.OnFillComplete = [this](TPTCustomShellList*) {
            events << "complete";
        };
        list.OnAddItem = [this](TPTCustomShellList*, ShellFolder*, PCItemIDList, PCItemIDList,
                                std::uint32_t, bool&) {
            events << "add";
        };
    }
    bool waitForItems()
    {
        return QTest::qWaitFor([this] { return !list.IsFilling(); }, 10000);
    }
    TPTShellList list;
    QStringList events;
};

void createNumberedFiles(TestDir& dir, const QString& prefix, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << prefix + QString::number(i) + QStringLiteral(".txt");
    dir.createFiles(files);
}
} // namespace

class TestShellListFill : public QObject
{
    Q_OBJECT
private slots:
    void init() { TPTCustomShellList::SetFillBudgetMs(0); }
    void cleanup() { TPTCustomShellList::SetFillBudgetMs(TPTCustomShellList::FillBudgetMs); }

    void itemsComeFromTheEventLoopInOrder()
    {
        TestDir dir;
        dir.createFiles({"x.txt", "y.txt"});
        RecordedList recorded;
        TPTShellList& list = recorded.list;
        list.OnFolderChanged = [&](TPTCustomShellList*) {
            recorded.events << "changed";
        };
        list.Folder().SetPath(dir.path());
        QVERIFY(list.IsFilling());
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.cursor().shape(), Qt::BusyCursor);
        QCOMPARE(recorded.events, QStringList({"start", "changed"}));
        QVERIFY(recorded.waitForItems());
        QCOMPARE(recorded.events, QStringList({"start", "changed", "add", "add", "complete"}));
        QCOMPARE(ListedFileNames(list), QStringList({"x.txt", "y.txt"}));
        QCOMPARE(list.cursor().shape(), Qt::ArrowCursor);
    }

    // The same folder filled at once and late: the same items in the same order, the first
    // one current and none selected.
    void lateFillShowsWhatAFillAtOnceShows_data()
    {
        QTest::addColumn<int>("sortKey");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("showHidden");
        QTest::newRow("by name") << 1 << "" << true;
        QTest::newRow("by size, descending") << -2 << "" << true;
        QTest::newRow("by type") << 3 << "" << true;
        QTest::newRow("by modified time") << 4 << "" << true;
        QTest::newRow("by the compare event") << 0 << "" << true;
        QTest::newRow("filtered") << 1 << "*.txt" << true;
        QTest::newRow("hidden left out") << 1 << "" << false;
    }

    void lateFillShowsWhatAFillAtOnceShows()
    {
        QFETCH(int, sortKey);
        QFETCH(QString, filter);
        QFETCH(bool, showHidden);
        TestDir dir;
        dir.createFile("b.txt", QByteArray(5000, 'x'), QDateTime::currentDateTime().addDays(-3));
        dir.createFile("a.doc", QByteArray(10, 'x'), QDateTime::currentDateTime().addDays(-1));
        dir.createFile("c.png", QByteArray(2000, 'x'), QDateTime::currentDateTime().addDays(-2));
        dir.createFile(".hidden.txt", "h");
        dir.createDir("folder");
        const auto fill = [&](int budget, RecordedList& recorded) {
            TPTShellList& list = recorded.list;
            TPTCustomShellList::SetFillBudgetMs(budget);
            list.SetOptions(list.Options() & ~ptsloShowHidden);
            if (showHidden)
                list.SetOptions(list.Options() | ptsloShowHidden);
            list.SetFileFilter(filter);
            list.SetSort(sortKey);
            // Changing the options filled the list with the desktop: only the folder's fill
            // counts.
            recorded.events.clear();
            list.Folder().SetPath(dir.path());
        };
        RecordedList atOnce;
        fill(60000, atOnce);
        QVERIFY(!atOnce.list.IsFilling());
        RecordedList late;
        fill(0, late);
        QVERIFY(late.list.IsFilling());
        QVERIFY(late.waitForItems());
        QCOMPARE(ListedFileNames(late.list), ListedFileNames(atOnce.list));
        QCOMPARE(late.events, atOnce.events);
        QCOMPARE(late.list.FocusedRow(), 0);
        QCOMPARE(late.list.SelectedCount(), 0);
        QCOMPARE(late.list.Model()->fileBytes(), atOnce.list.Model()->fileBytes());
        for (int row = 0; row < late.list.Count(); ++row)
            QCOMPARE(late.list.ItemData(row)->AcceptedAttributes(),
                     atOnce.list.ItemData(row)->AcceptedAttributes());
    }

    // Whatever starts a new fill while one is reading drops the reading: its items never
    // show and it never completes.
    void aNewFillDropsTheReading_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("fill again") << "fill" << QStringList{"a1.txt", "a2.doc"};
        QTest::newRow("another folder") << "navigate" << QStringList{"b1.txt"};
        QTest::newRow("a new filter") << "filter" << QStringList{"a1.txt"};
        QTest::newRow("refresh") << "refresh" << QStringList{"a1.txt", "a2.doc"};
        QTest::newRow("hidden items shown") << "hidden" << QStringList{".a3", "a1.txt", "a2.doc"};
        // Not a new fill: the reading goes on and sorts by the new key.
        QTest::newRow("another sort") << "sort" << QStringList{"a2.doc", "a1.txt"};
    }

    void aNewFillDropsTheReading()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        TestDir dir;
        dir.createFile("a/a1.txt", QByteArray(300, 'x'));
        dir.createFile("a/a2.doc", QByteArray(100, 'x'));
        dir.createFile("a/.a3");
        dir.createFile("b/b1.txt");
        RecordedList recorded;
        TPTShellList& list = recorded.list;
        list.SetOptions(list.Options() & ~ptsloShowHidden);
        recorded.events.clear();
        list.Folder().SetPath(dir.path("a"));
        QVERIFY(list.IsFilling());
        if (action == "fill") {
            list.FillList();
        } else if (action == "navigate") {
            list.Folder().SetPath(dir.path("b"));
        } else if (action == "filter") {
            list.SetOptions(list.Options() | ptsloAutoFill);
            list.SetFileFilter(QStringLiteral("*.txt"));
        } else if (action == "refresh") {
            list.RefreshList();
        } else if (action == "hidden") {
            list.SetOptions(list.Options() | ptsloShowHidden);
        } else {
            list.SetSort(2);
        }
        const int fills = action == "sort" ? 1 : 2;
        QCOMPARE(recorded.events.count("start"), fills);
        QVERIFY(recorded.waitForItems());
        QCOMPARE(ListedFileNames(list), shown);
        // Time for an arrival of the dropped reading, which must change nothing.
        QTest::qWait(50);
        QCOMPARE(ListedFileNames(list), shown);
        QCOMPARE(recorded.events.count("complete"), 1);
        QCOMPARE(recorded.events.count("add"), shown.size());
    }

    void flushPendingTakesTheReadingNow()
    {
        TestDir dir;
        createNumberedFiles(dir, "f", 300);
        RecordedList recorded;
        recorded.list.Folder().SetPath(dir.path());
        QVERIFY(recorded.list.IsFilling());
        recorded.list.FlushPending(false);
        QVERIFY(!recorded.list.IsFilling());
        QCOMPARE(recorded.list.Count(), 300);
        QCOMPARE(recorded.list.ItemData(2)->FileName(), QStringLiteral("f2.txt"));
        QCOMPARE(recorded.events.count("complete"), 1);
    }

    // A folder that cannot be opened fails before FillList returns, as it always did.
    void unreadableFolderFailsAtOnce()
    {
        TestDir dir;
        dir.createFile("gone/x.txt");
        RecordedList recorded;
        recorded.list.Folder().SetPath(dir.path("gone"));
        QVERIFY(recorded.waitForItems());
        QCOMPARE(recorded.list.Count(), 1);
        QVERIFY(QDir(dir.path("gone")).removeRecursively());
        QVERIFY_THROWS_EXCEPTION(EAbort, recorded.list.FillList());
        QVERIFY(!recorded.list.IsFilling());
        QCOMPARE(recorded.list.Count(), 0);
        QCOMPARE(recorded.events.count("complete"), 2);
    }

    void fileCreatedDuringTheReadingShowsUp()
    {
        TestDir dir;
        createNumberedFiles(dir, "f", 2000);
        RecordedList recorded;
        TPTShellList& list = recorded.list;
        list.Folder().SetPath(dir.path());
        QVERIFY(list.IsFilling());
        QVERIFY(list.WatchesFolder());
        dir.createFile("new.txt");
        QVERIFY(recorded.waitForItems());
        QTRY_COMPARE_WITH_TIMEOUT(list.Count(), 2001,
                                  TPTCustomShellList::UnfocusedRefreshMs + 3000);
        QCOMPARE(ListedFileNames(list).count("new.txt"), 1);
    }

    // A change reported before the items are in, about an item the reading had passed
    // already, is refreshed once they are in.
    void changeReportedBeforeTheItemsAreInIsRefreshed()
    {
        TestDir dir;
        dir.createFile("a.txt");
        RecordedList recorded;
        TPTShellList& list = recorded.list;
        // Only the change sent below is reported.
        list.SetOptions(list.Options() & ~ptsloDynamicRefresh);
        list.Folder().SetPath(dir.path());
        QVERIFY(list.IsFilling());
        // The reading of one file ends meanwhile; its items wait for the event loop.
        QThread::msleep(200);
        dir.createFile("b.txt");
        ChangeNotifyEvent change(PTM_CHANGENOTIFY, 0, {"b.txt"}, true);
        QCoreApplication::sendEvent(&list, &change);
        QVERIFY(list.RefreshPending());
        QVERIFY(recorded.waitForItems());
        QTRY_COMPARE_WITH_TIMEOUT(ListedFileNames(list), QStringList({"a.txt", "b.txt"}),
                                  TPTCustomShellList::UnfocusedRefreshMs + 3000);
    }

    void destroyingTheListDuringTheReadingIsSafe()
    {
        TestDir dir;
        createNumberedFiles(dir, "f", 3000);
        bool completed = false;
        QPointer<TPTShellList> list = new TPTShellList;
        list->OnFillComplete = [&](TPTCustomShellList*) {
            completed = true;
        };
        list->Folder().SetPath(dir.path());
        QVERIFY(list->IsFilling());
        delete list;
        QTest::qWait(100);
        QVERIFY(!completed);
        QVERIFY(list.isNull());
    }
};

TARNWICK_TEST_MAIN(TestShellListFill)
#include "tst_shelllistfill.moc"
