#include "TestDir.h"
#include "TestMain.h"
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

namespace {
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
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                             QFileDevice::FileModificationTime));
}

// A list on a folder, filled and waiting for the test.
struct ShownList
{
    explicit ShownList(const QString& path)
    {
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
            allow = events.count("add") != 1;
        };
        list.Folder().SetPath(dir.path());
        QCOMPARE(events, QStringList({"start", "add", "add", "complete", "changed"}));
        QCOMPARE(list.Count(), 1);
        // Refills tell about every item leaving.
        int deleted = 0;
        list.OnDeleteItem = [&](TPTCustomShellList*, int, TPTShListData* data) {
            QVERIFY(data);
            ++deleted;
        };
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
        QVERIFY(QFile::rename(dir.path("old.txt"), dir.path("moved.txt")));
        QVERIFY(QFile::remove(dir.path("gone.txt")));
        dir.createFile(".dot.txt");
        dir.createFile("skipped.doc");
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
        QTRY_COMPARE(list->HasListFocus(), focused);
        QElapsedTimer timer;
        timer.start();
        dir.createFile("new.txt");
        QTRY_COMPARE_WITH_TIMEOUT(list->Count(), 2, delay + 2000);
        // Timers may fire up to 5% early.
        QVERIFY2(timer.elapsed() >= delay * 95 / 100 - 20,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(list->ItemData(1)->DisplayName(), QStringLiteral("new.txt"));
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
        QCOMPARE(names(list), QStringList({"link", "sub", "top.txt"}));
        list.SetSelected(1, true);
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
            handled = true;
        };
        list.OpenItem(2);
        QVERIFY(asked);
        QCOMPARE(list.Folder().Path(), dir.path());
        // Ctrl+A selects everything, F5 fills again.
        QTest::keyClick(list.CurrentView(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list.SelectedCount(), 3);
        dir.createFile("added.txt");
        QTest::keyClick(list.CurrentView(), Qt::Key_F5);
        QCOMPARE(list.Count(), 4);
    }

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
