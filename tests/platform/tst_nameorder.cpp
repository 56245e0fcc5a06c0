/*
 * Tests the order of file names: the byte keys from AppendFileNameKey must compare like
 * CompareFileNames on every pair of a varied name list. A bound file-system folder's keyed RankIDs
 * must equal the base ShellFolder's pairwise ranking for the first five columns. RanksFromOrder
 * must share ranks between equal neighbours, and ItemOfName must answer like enumeration under the
 * same flags. bindPath parses a path from the desktop and binds the folder, and enumerate collects
 * every id under IdListPtr ownership.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/FileSystemFolder.h"
#include "platform/NameOrder.h"
#include "platform/ShellFolder.h"

#include <QFile>

#include <algorithm>

namespace {
int sign(int value)
{
    // Reduces a comparison result of any size to -1, 0 or 1, so key order can be matched with
    // CompareFileNames.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

QByteArray keyOf(QByteArrayView name)
{
    QByteArray key;
    // The key is appended, not assigned; keysAppendToWhatIsThere depends on this.
    AppendFileNameKey(name, key);
    return key;
}

std::shared_ptr<ShellFolder> bindPath(const QString& path)
{
    // The parsed list is owned by IdListPtr only once parsing succeeded, and is freed whether or
    // not binding then works.
    PItemIDList list = nullptr;
    std::shared_ptr<ShellFolder> folder;
    if (FAILED(SHGetDesktopFolder()->ParseDisplayName(path, list)))
        return nullptr;
    IdListPtr owned(list);
    return SUCCEEDED(SHBindToFolder(owned.get(), folder)) ? folder : nullptr;
}

std::vector<IdListPtr> enumerate(ShellFolder& folder)
{
    std::unique_ptr<EnumIdList> items;
    std::vector<IdListPtr> ids;
    if (FAILED(folder.EnumObjects(SHCONTF::FOLDERS | SHCONTF::NONFOLDERS | SHCONTF::INCLUDEHIDDEN,
                                  items)))
        return ids;
    PItemIDList item = nullptr;
    // Next returns S_OK for as long as it hands out an id; each id is owned by the vector from
    // then on.
    while (items->Next(item) == S_OK)
        ids.emplace_back(item);
    return ids;
}
} // namespace

class TestNameOrder : public QObject
{
    Q_OBJECT
private slots:
    void keysOrderLikeTheComparison()
    {
        // Numbers by value, case and accents, punctuation, names the collation finds equal,
        // prefixes, and bytes that are not UTF-8.
        const QList<QByteArray> names = {
            "file2.txt",
            "file10.txt",
            "File2.txt",
            "file02.txt",
            "file2.TXT",
            "a",
            "A",
            "\xc3\xa4",
            "a\xcc\x88",
            "b",
            "\xc3\xa9.txt",
            "e.txt",
            "_x",
            "-x",
            " x",
            "x y",
            "x",
            "01",
            "1",
            "001",
            "\xff\xfe",
            "\xff",
            "abc\xc3",
            "abc",
            "\xc7\x86",
            "z\xe2\x80\x8b",
            "Z",
            "~",
            "10",
            "9",
            "a.b.c",
            "a-b",
        };
        for (const QByteArray& a : names) {
            for (const QByteArray& b : names) {
                // Raw byte comparison of the two keys must give the same sign as the comparison of
                // the names, for all 32 × 32 ordered pairs, including each name against itself.
                const int keys = sign(keyOf(a).compare(keyOf(b)));
                QVERIFY2(keys == CompareFileNames(a, b),
                         (a.toHex() + " vs " + b.toHex()).constData());
            }
        }
        // The comparison itself: 0 only for the same bytes, and antisymmetric.
        QCOMPARE(CompareFileNames("a\xcc\x88", "\xc3\xa4") != 0, true);
        // CompareFileNames returns exactly -1 or 1 for different names; "file2" sorts before
        // "file10" by numeric value.
        QCOMPARE(CompareFileNames("file2.txt", "file10.txt"), -1);
        QCOMPARE(CompareFileNames("file10.txt", "file2.txt"), 1);
    }

    void keysAppendToWhatIsThere()
    {
        QByteArray both = "prefix";
        AppendFileNameKey("name", both);
        QCOMPARE(both, "prefix" + keyOf("name"));
        // The key ends with the name's own bytes, so different names never share a key; this
        // agrees with the comparison returning 0 only for identical bytes.
        QVERIFY(keyOf("name").endsWith("name"));
    }

    void folderRanksAgreeWithPairwiseOrder()
    {
        TestDir dir;
        const QDateTime now = QDateTime::currentDateTime();
        // The sizes and times differ between files, so the size and modified columns order them
        // differently from the name column.
        dir.createFile("file10.txt", QByteArray(300, 'x'), now.addDays(-3));
        dir.createFile("file2.txt", QByteArray(20, 'x'), now.addDays(-1));
        dir.createFile("File2.TXT", QByteArray(20, 'x'), now.addDays(-1));
        dir.createFile("photo.png", QByteArray(20, 'x'), now.addDays(-2));
        dir.createFile("notes.md", QByteArray(5000, 'x'), now.addDays(-3));
        dir.createFile("Makefile", QByteArray(1, 'x'), now.addDays(-5));
        dir.createFile(".hidden", QByteArray(), now.addDays(-4));
        dir.createFile("\xc3\xa9t\xc3\xa9.txt", QByteArray(7, 'x'), now.addDays(-2));
        dir.createDir("beta");
        dir.createDir("Alpha");
        dir.createSymlink(dir.path("beta"), "link to beta");
        dir.createSymlink(dir.path("missing"), "dangling");
        QVERIFY(QFile(dir.path()).exists());
        const std::shared_ptr<ShellFolder> folder = bindPath(dir.path());
        QVERIFY(folder);
        const std::vector<IdListPtr> owned = enumerate(*folder);
        // INCLUDEHIDDEN brings in ".hidden", and the dangling symlink is listed as well: 8 files,
        // 2 folders and 2 links.
        QCOMPARE(owned.size(), std::size_t(12));
        std::vector<PCItemIDList> ids;
        for (const IdListPtr& id : owned)
            ids.push_back(id.get());
        for (int column = 0; column < 5; ++column) {
            const std::vector<int> keyed = folder->RankIDs(column, ids);
            // The qualified call skips the override and runs ShellFolder's own pairwise ranking,
            // which serves as the reference.
            const std::vector<int> pairwise = folder->ShellFolder::RankIDs(column, ids);
            QCOMPARE(keyed, pairwise);
            // Names are unique, so every rank is different.
            std::vector<int> sorted = keyed;
            std::sort(sorted.begin(), sorted.end());
            // After sorting, no two neighbours may be equal, so no rank repeats.
            QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
        }
    }

    void ranksFromOrderShareRanksOfEqualItems()
    {
        // Items 0..4 ordered 3, 1, 4, 0, 2 with 1 and 4 equal.
        const std::vector<int> ranks =
            RanksFromOrder({3, 1, 4, 0, 2}, [](int a, int b) { return a + b == 5; });
        QCOMPARE(ranks, std::vector<int>({3, 1, 4, 0, 1}));
    }

    void itemOfNameAnswersLikeEnumeration()
    {
        TestDir dir;
        dir.createFile("plain.txt", "abc");
        dir.createFile(".secret");
        dir.createDir("sub");
        const std::shared_ptr<ShellFolder> folder = bindPath(dir.path());
        QVERIFY(folder);
        const std::uint32_t all = SHCONTF::FOLDERS | SHCONTF::NONFOLDERS;
        PItemIDList id = nullptr;
        // The same bytes as the enumerated id.
        QCOMPARE(folder->ItemOfName("plain.txt", all, id), S_OK);
        IdListPtr found(id);
        bool same = false;
        for (const IdListPtr& listed : enumerate(*folder))
            same = same || (IdListSize(listed.get()) == IdListSize(found.get()) &&
                            std::memcmp(listed.get(), found.get(), IdListSize(found.get())) == 0);
        QVERIFY(same);
        // Left out by the flags.
        QCOMPARE(folder->ItemOfName(".secret", all, id), S_FALSE);
        QVERIFY(!id);
        QCOMPARE(folder->ItemOfName(".secret", all | SHCONTF::INCLUDEHIDDEN, id), S_OK);
        // This id was never handed to an IdListPtr, so it is freed by hand.
        ShellFree(id);
        // A folder is left out when only NONFOLDERS is asked for, and a file when only FOLDERS is.
        QCOMPARE(folder->ItemOfName("sub", SHCONTF::NONFOLDERS, id), S_FALSE);
        QCOMPARE(folder->ItemOfName("plain.txt", SHCONTF::FOLDERS, id), S_FALSE);
        // Gone, and names that are no names of this folder.
        QVERIFY(FAILED(folder->ItemOfName("missing", all, id)));
        QVERIFY(!id);
        // Empty, ".", "..", a name with a slash, and a name with an embedded zero byte are all
        // refused with E_INVALIDARG before any lookup.
        for (const QByteArray& bad : {QByteArray(), QByteArray("."), QByteArray(".."),
                                      QByteArray("sub/x"), QByteArray("a\0b", 3)})
            QCOMPARE(folder->ItemOfName(bad, all, id), E_INVALIDARG);
        // Folders that only enumerate say so.
        QCOMPARE(SHGetDesktopFolder()->ItemOfName("plain.txt", all, id), E_NOTIMPL);
    }
};

TARNWICK_TEST_MAIN_CORE(TestNameOrder)
#include "tst_nameorder.moc"
