/*
 * Tests the folder size scan and the report it returns. scanFolderSizes walks a folder and yields
 * one row per folder, with its own file and byte counts and the totals for it and everything below
 * it. Progress messages and cancellation checks go through ToolCallbacks. The report feeds several
 * outputs: CSV export, locale-formatted display rows, a print table, and a row order that can be
 * sorted by column, with the direction flipping when the same column is sorted again. Most cases
 * build their tree with buildTree, so the expected counts and byte sums follow from the sizes
 * written there.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "tools/FolderSizeScan.h"
#include "tools/ToolTexts.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Data (the folder asked for) beside "Data Old" and "Database", with a hidden folder, a
// symbolic link to a sibling, a folder name with a comma and one with a quote, and a sparse
// 5 GiB file.
void buildTree(TestDir& dir)
{
    dir.createFile("Data/one.txt", QByteArray(10, 'a'));
    dir.createFile("Data/two.bin", QByteArray(20, 'b'));
    // The link's target text "../Data Old" is 11 characters, the size it is counted with. The scan
    // must not follow the link into Data Old.
    dir.createSymlink("../Data Old", "Data/link");
    dir.createFile("Data/.hidden/secret", "12345");
    dir.createFile("Data/a,b/x", "abc");
    dir.createDir("Data/q\"uote");
    // Sparse, yet counted at its full 5 GiB length, which needs 64-bit totals.
    dir.createSparseFile("Data/sub/big.img", Q_INT64_C(5) << 30);
    dir.createDir("Data/sub/deep");
    // Data Old and Database share the prefix Data but are siblings of it, so they must stay out of
    // a scan of Data.
    dir.createFile("Data Old/old.txt", QByteArray(100, 'o'));
    dir.createFile("Database/db", "1234567");
}

// Row paths in report order, so the whole order can be compared at once.
QStringList paths(const FolderSizeReport& report)
{
    QStringList list;
    for (const FolderSizeRow& row : report.rows)
        list << row.path;
    return list;
}
} // namespace

class TestFolderSize : public QObject
{
    Q_OBJECT
private slots:
    void scanCountsOnlyTheFolderAndBelow()
    {
        TestDir dir;
        buildTree(dir);
        QStringList progress;
        ToolCallbacks callbacks;
        callbacks.progress = [&](const QString& text) {
            progress << text;
        };
        // The trailing slash is dropped: the report's folder and its first row use the path
        // without it.
        const FolderSizeReport report = scanFolderSizes(dir.path("Data/"), callbacks);

        QVERIFY(!report.cancelled);
        QCOMPARE(report.folder, dir.path("Data"));
        QCOMPARE(report.caption(), "Folder Sizes - " + dir.path("Data"));
        const QString root = dir.path("Data");
        // Rows come parent first: ".hidden" sorts before the letter names, and sub precedes
        // sub/deep.
        QCOMPARE(paths(report),
                 QStringList({root, root + "/.hidden", root + "/a,b", root + "/q\"uote",
                              root + "/sub", root + "/sub/deep"}));
        const FolderSizeRow& top = report.rows.at(0);
        // one.txt 10 + two.bin 20 + link 11 = 41 bytes.
        QCOMPARE(top.files, 3); // the link counts with its own size, 11 bytes
        QCOMPARE(top.bytes, 41);
        // Three files here plus secret, x and big.img. Bytes: 41 + 5 + 3 + 5368709120 =
        // 5368709169.
        QCOMPARE(top.totalFiles, 6);
        QCOMPARE(top.totalBytes, Q_INT64_C(5368709169));
        // Row 4 is sub, which holds only big.img.
        QCOMPARE(report.rows.at(4).bytes, Q_INT64_C(5) << 30);
        QCOMPARE(report.totalFiles(), 6);
        QCOMPARE(report.totalBytes(), Q_INT64_C(5368709169));
        QCOMPARE(report.totalsLabel(), QString(" Total: 6 folders"));

        // Each stage's count ends at six. The absence of "Getting folder list: 7" shows that no
        // seventh folder, such as the linked Data Old, was listed.
        QVERIFY(progress.contains(" Getting folder list: 6"));
        QVERIFY(progress.contains(" Totaling folder sizes: 6"));
        QVERIFY(progress.contains(" Calculating subfolder totals: 6"));
        QVERIFY(!progress.contains(" Getting folder list: 7"));
    }

    void csvExport()
    {
        TestDir dir;
        buildTree(dir);
        const FolderSizeReport report = scanFolderSizes(dir.path("Data"));
        QFile expected(QFINDTESTDATA("data/folder-sizes.csv"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // The expected file holds @ROOT@ where the test directory's path goes, substituted here as
        // UTF-8.
        QCOMPARE(report.toCsv(), expected.readAll().replace("@ROOT@", dir.path().toUtf8()));
    }

    // Hostile folder names must not break the cell and line structure of the export.
    void csvCells_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("cell");
        QTest::newRow("plain") << "/plain" << QByteArray("/plain");
        // A comma forces the cell into quotes.
        QTest::newRow("comma") << "/a,b" << QByteArray("\"/a,b\"");
        // Quotes inside a quoted cell are doubled.
        QTest::newRow("quote") << "/q\"x" << QByteArray("\"/q\"\"x\"");
        QTest::newRow("line feed") << "/line\nbreak" << QByteArray("\"/line\nbreak\"");
        // A CR right before LF is removed and the LF stays inside quotes. A lone CR is kept, but
        // the cell is still quoted.
        QTest::newRow("CR before LF dropped") << "/cr\r\nlf" << QByteArray("\"/cr\nlf\"");
        QTest::newRow("lone CR") << "/lone\rcr" << QByteArray("\"/lone\rcr\"");
        // The literal is split so the "e" is not read as another hex digit of the \x9f escape. The
        // cell is the path in UTF-8.
        QTest::newRow("UTF-8") << QString::fromUtf8("/gr\u00fc\u00dfe")
                               << QByteArray("/gr\xc3\xbc\xc3\x9f"
                                             "e");
    }
    void csvCells()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, cell);
        FolderSizeReport report;
        // Fields are path, files, bytes, total files, total bytes.
        report.rows = {{path, 1, 2, 3, 4}};
        const QByteArray csv = report.toCsv();
        // Finding the cell between two CRLFs shows the row is on its own line after another one,
        // and that lines end in CRLF even when the cell holds a bare LF or CR.
        QVERIFY2(csv.contains("\r\n" + cell + ",1,2,3,4\r\n"), csv.constData());
    }

    void displayAndPrint()
    {
        TestDir dir;
        buildTree(dir);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const FolderSizeReport report = scanFolderSizes(dir.path("Data"));
        // Only the large byte total is long enough to show the locale's grouping.
        QCOMPARE(report.displayRow(0, english),
                 QStringList({dir.path("Data"), "3", "41", "6", "5,368,709,169"}));
        const QList<QStringList> table = report.printTable(english);
        // Header, six folder rows, an empty row and the totals row make nine.
        QCOMPARE(table.size(), 9);
        QCOMPARE(table.first(), QStringList({" Folder", "Files", "Bytes", "Files (with Subfolders)",
                                             "Bytes (with Subfolders)"}));
        QCOMPARE(table.at(7), QStringList(5, QString()));
        QCOMPARE(table.last(),
                 QStringList({" Total: 6 folders", "6", "5,368,709,169", QString(), QString()}));
        // The group separator follows the locale: commas for QLocale::c(), dots for German.
        QCOMPARE(formatByteCount(1234567, QLocale::c()), QString("1,234,567"));
        QCOMPARE(formatByteCount(1234567, QLocale(QLocale::German)), QString("1.234.567"));
    }

    void sorting()
    {
        FolderSizeReport report;
        // Byte counts are 300, 10 and 20.
        report.rows = {{"/a", 1, 300, 3, 330}, {"/a/b", 2, 10, 2, 10}, {"/a b", 5, 20, 5, 20}};
        // The first sort on a column is ascending: 10, 20, 300.
        report.sortBy(FolderSizeReport::Bytes);
        QCOMPARE(paths(report), QStringList({"/a/b", "/a b", "/a"}));
        QVERIFY(report.ascending());
        // Sorting by the same column again reverses the direction.
        report.sortBy(FolderSizeReport::Bytes);
        QCOMPARE(paths(report), QStringList({"/a", "/a b", "/a/b"}));
        QVERIFY(!report.ascending());
        // Folder order puts "/a b" before "/a", unlike plain string comparison, which puts the
        // prefix "/a" first.
        report.sortBy(FolderSizeReport::Folder);
        QCOMPARE(paths(report), QStringList({"/a b", "/a", "/a/b"}));
        report.sortBy(FolderSizeReport::Folder);
        QCOMPARE(paths(report), QStringList({"/a/b", "/a", "/a b"}));
        // A new column starts ascending again after a descending sort: total files 2, 3, 5, which
        // happens to match the current order.
        report.sortBy(FolderSizeReport::TotalFiles);
        QCOMPARE(paths(report), QStringList({"/a/b", "/a", "/a b"}));
        QCOMPARE(report.sortColumn(), int(FolderSizeReport::TotalFiles));

        FolderSizeReport single;
        single.rows = {{"/x", 1, 1, 1, 1}};
        // With one row, the sort column still reads Folder after sortBy(Files).
        single.sortBy(FolderSizeReport::Files);
        QCOMPARE(single.sortColumn(), int(FolderSizeReport::Folder));
    }

    void folderOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("root first") << "/"
                                    << "/a" << -1;
        QTest::newRow("parent before child") << "/a"
                                             << "/a/b" << -1;
        // A space sorts before the separator, so "/a b" comes before "/a/b" and this pair compares
        // as 1.
        QTest::newRow("child before longer sibling") << "/a/b"
                                                     << "/a b" << 1;
        // The separator sorts before the digit "0".
        QTest::newRow("separator before digits") << "/a/z"
                                                 << "/a0" << -1;
        QTest::newRow("equal") << "/a/b"
                               << "/a/b" << 0;
    }
    void folderOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(compareFolderPaths(a, b), expected);
        // Swapping the arguments must negate the result.
        QCOMPARE(compareFolderPaths(b, a), -expected);
    }

    // The subfolder totals against their definition (every folder whose path starts with
    // the folder's path and a separator) on names that share prefixes.
    void subfolderTotalsMatchDefinition()
    {
        TestDir dir;
        const QStringList names{"a", "a b", "a-b", "ab", "a.b"};
        // A fixed seed gives the same tree on every run.
        QRandomGenerator random(7);
        // "" is the root t itself. Each new folder picks a random existing folder as its parent.
        QStringList folders{""};
        for (int i = 0; i < 150; ++i) {
            const QString parent = folders.at(random.bounded(int(folders.size())));
            const QString folder = parent + "/" + names.at(random.bounded(int(names.size())));
            // A name already used under the same parent is skipped, so there may be fewer than 150
            // folders, each listed once.
            if (folders.contains(folder))
                continue;
            folders << folder;
            dir.createDir("t" + folder);
            // Zero to two files per folder, each 0 to 49 bytes, so some folders are empty.
            for (int f = random.bounded(3); f > 0; --f)
                dir.createFile("t" + folder + "/f" + QString::number(f),
                               QByteArray(random.bounded(50), 'x'));
        }
        const FolderSizeReport report = scanFolderSizes(dir.path("t"));
        // One row per created folder plus the root, since folders began with it.
        QCOMPARE(report.rows.size(), folders.size());
        for (const FolderSizeRow& row : report.rows) {
            qint64 files = 0, bytes = 0;
            for (const FolderSizeRow& other : report.rows)
                if (other.path == row.path || other.path.startsWith(row.path + "/")) {
                    files += other.files;
                    bytes += other.bytes;
                }
            QCOMPARE(row.totalFiles, files);
            QCOMPARE(row.totalBytes, bytes);
        }
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("listing") << ToolTexts::gettingFolderList;
        QTest::newRow("totaling") << ToolTexts::totalingFolderSizes;
        QTest::newRow("subfolder totals") << ToolTexts::calculatingSubfolderTotals;
    }
    void cancel()
    {
        QFETCH(QString, stage);
        TestDir dir;
        buildTree(dir);
        bool stop = false;
        ToolCallbacks callbacks;
        callbacks.progress = [&](const QString& text) {
            // Once a progress text starting with the stage name has been seen, every later
            // cancellation query answers true.
            stop = stop || text.startsWith(stage);
        };
        callbacks.cancelled = [&] {
            return stop;
        };
        const FolderSizeReport report = scanFolderSizes(dir.path("Data"), callbacks);
        // Cancelling at any stage gives a report marked cancelled with no rows, not a partial
        // list.
        QVERIFY(report.cancelled);
        QVERIFY(report.rows.isEmpty());
    }

    // Another volume mounted below the folder belongs to its own drive.
    void mountedVolumesAreLeftOut()
    {
        struct stat dev, pts;
        // The case is skipped unless both /dev and /dev/pts exist on different devices.
        if (stat("/dev", &dev) != 0 || stat("/dev/pts", &pts) != 0 || dev.st_dev == pts.st_dev)
            QSKIP("needs /dev/pts mounted apart from /dev");
        // Scans the real /dev: /dev itself must appear and the mounted /dev/pts must not.
        const QStringList found = paths(scanFolderSizes("/dev"));
        QVERIFY(found.contains("/dev"));
        QVERIFY(!found.contains("/dev/pts"));
    }

    void unreadableFolderContributesNothing()
    {
        // The superuser can read the folder whatever its mode, so the expected result would not
        // hold.
        if (::geteuid() == 0)
            QSKIP("permissions do not stop the superuser");
        TestDir dir;
        dir.createFile("top/closed/inner/file", "12345");
        dir.createFile("top/open/file", "12");
        // Write only: without read and execute permission the scan can neither list nor enter
        // closed.
        QFile::setPermissions(dir.path("top/closed"), QFile::WriteOwner);
        const FolderSizeReport report = scanFolderSizes(dir.path("top"));
        // Permissions are restored before any comparison, because a failing QCOMPARE returns at
        // once and would leave the folder closed.
        QFile::setPermissions(dir.path("top/closed"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // closed still gets a row, but the inner folder it hides does not.
        QCOMPARE(paths(report),
                 QStringList({dir.path("top"), dir.path("top/closed"), dir.path("top/open")}));
        // Only open/file's 2 bytes count; the 5 bytes inside closed are never reached.
        QCOMPARE(report.rows.at(0).totalBytes, 2);
    }
};

TARNWICK_TEST_MAIN_CORE(TestFolderSize)
#include "tst_foldersize.moc"
