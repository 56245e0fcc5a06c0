/*
 * Checks the low-level shell helpers: building, measuring and comparing item id lists, indexing
 * into them with TPTIdListArray, and the TPTPidlList with its sort, duplicate policy and
 * allocator. It also covers TPTShellLocator with its change callback and byte stream, and the
 * text, file info, key, icon, UI object and link helpers. makeList builds relative id lists from
 * named file ids and bytesOf turns a list into raw bytes, so many tests compare exact layouts
 * rather than paths. initTestCase fixes the default locale to US English, which the digit grouping
 * in the expected size texts relies on. Tests that install the global warning handler or a UI
 * object factory clear it again at the end.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "shell/IdListContainers.h"
#include "shell/ShellControlUtils.h"
#include "shell/ShellErrors.h"
#include "shell/ShellLocator.h"
#include "shell/UPTShConsts.h"
#include "shell/UPTShellUtils.h"

#include "platform/ItemId.h"

#include <QDir>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeDatabase>

namespace {
// A relative list of file ids with the given names.
IdListPtr makeList(const QList<QByteArray>& names)
{
    // Starts from the empty list and appends one single-id list per name; each concatenation
    // replaces the previous list in the smart pointer.
    IdListPtr list(CopyIdList(nullptr, nullptr));
    for (const QByteArray& name : names) {
        IdListPtr one(MakeFileId(name, FileStat()));
        list.reset(ConcatIdLists(nullptr, list.get(), one.get()));
    }
    return list;
}

QByteArray bytesOf(PCItemIDList list)
{
    // IdListSize counts every byte including the terminator, so the array covers the whole list; a
    // null list gives an empty array.
    return list ? QByteArray(reinterpret_cast<const char*>(list), IdListSize(list)) : QByteArray();
}
} // namespace

class TestShellUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void idListBasics()
    {
        QCOMPARE(IdListSize(nullptr), 0);
        IdListPtr empty(CopyIdList(nullptr, nullptr));
        // The empty list still has a size of 2, while a null pointer has size 0, so null and empty
        // are distinct values throughout these tests.
        QCOMPARE(IdListSize(empty.get()), 2);
        IdListPtr three = makeList({"a", "bb", "ccc"});
        QCOMPARE(IdListCount(three.get()), 3);
        QCOMPARE(IdListSize(three.get()), 2 + (3 + 1 + 1 + 17) * 3 + 3);
        // A null first list concatenates to a byte-for-byte copy of the second.
        IdListPtr joined(ConcatIdLists(nullptr, nullptr, three.get()));
        QCOMPARE(bytesOf(joined.get()), bytesOf(three.get()));
        IdListPtr both(ConcatIdLists(nullptr, three.get(), three.get()));
        QCOMPARE(IdListCount(both.get()), 6);
    }

    // levels is how many trailing ids Ancestor drops: 0 keeps all 3, 1 keeps 2, 3 leaves the empty
    // list, and 4 goes past it and yields nullptr (count -1).
    void ancestor_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("count"); // -1: nullptr
        QTest::newRow("0 copies") << 0 << 3;
        QTest::newRow("1 parent") << 1 << 2;
        QTest::newRow("3 desktop") << 3 << 0;
        QTest::newRow("4 nothing") << 4 << -1;
    }
    void ancestor()
    {
        QFETCH(int, levels);
        QFETCH(int, count);
        IdListPtr three = makeList({"a", "b", "c"});
        TPTIdListArray array(three.get());
        PCItemIDList result = array.Ancestor(levels);
        if (count < 0) {
            QCOMPARE(result, nullptr);
        } else {
            QVERIFY(result);
            QCOMPARE(IdListCount(result), count);
            // Compares against the first count names rebuilt from scratch, so the ancestor must
            // keep the leading ids and drop only from the end.
            QCOMPARE(bytesOf(result),
                     bytesOf(makeList(QList<QByteArray>({"a", "b", "c"}).mid(0, count)).get()));
        }
    }

    void items()
    {
        IdListPtr three = makeList({"a", "b", "c"});
        TPTIdListArray array(three.get());
        QCOMPARE(array.Count(), 3);
        // Items(i) yields the i-th id alone as a one-id list; indexes outside 0 to Count-1 throw
        // EShellError.
        QCOMPARE(bytesOf(array.Items(1)), bytesOf(makeList({"b"}).get()));
        QVERIFY_THROWS_EXCEPTION(EShellError, array.Items(3));
        QVERIFY_THROWS_EXCEPTION(EShellError, array.Items(-1));
        try {
            // The error message carries the offending index, here 7.
            array.Items(7);
        } catch (const EShellError& error) {
            QCOMPARE(error.message(), QString("TPTIdListArray - index 7 out of range"));
        }
        IdListPtr empty(CopyIdList(nullptr, nullptr));
        TPTIdListArray onEmpty(empty.get());
        // On the empty list, Items(0) returns the 2-byte empty list and Items(1) returns nullptr,
        // while a null list throws even for index 0.
        QCOMPARE(IdListSize(onEmpty.Items(0)), 2);
        QCOMPARE(onEmpty.Items(1), nullptr);
        TPTIdListArray onNothing(nullptr);
        QVERIFY_THROWS_EXCEPTION(EShellError, onNothing.Items(0));
    }

    void compareIdLists()
    {
        IdListPtr empty(CopyIdList(nullptr, nullptr));
        IdListPtr otherEmpty(CopyIdList(nullptr, nullptr));
        // Two nulls compare equal, null orders before any list including the empty one, and
        // separate empty lists compare equal.
        QCOMPARE(CompareIdLists(nullptr, nullptr), 0);
        QCOMPARE(CompareIdLists(nullptr, empty.get()), -1);
        QCOMPARE(CompareIdLists(empty.get(), otherEmpty.get()), 0);
        TestDir dir;
        IdListPtr a(PathToIdList(dir.createFile("a")));
        // a and a2 are built separately from the same path and compare equal, so the comparison
        // goes by content rather than by pointer.
        IdListPtr a2(PathToIdList(dir.path("a")));
        IdListPtr b(PathToIdList(dir.createFile("b")));
        QCOMPARE(CompareIdLists(a.get(), a2.get()), 0);
        QVERIFY(CompareIdLists(a.get(), b.get()) < 0);
        QCOMPARE(CompareIdLists(empty.get(), a.get()), -1);
        // Bytes that are no ids of ours cannot be compared.
        const std::uint8_t junk[] = {4, 0, 0x7F, 0x7F, 0, 0};
        QCOMPARE(CompareIdLists(a.get(), junk), CompareFailed);
    }

    void bytewiseOrder()
    {
        IdListPtr a = makeList({"a"});
        IdListPtr ab = makeList({"a", "b"});
        IdListPtr b = makeList({"b"});
        // CompareIdListBytes orders by raw bytes, so a single a sorts before a single b.
        QVERIFY(CompareIdListBytes(a.get(), b.get()) < 0);
        QCOMPARE(CompareIdListBytes(a.get(), a.get()), 0);
        // The terminator of the shorter list meets the second id's count byte.
        QVERIFY(CompareIdListBytes(a.get(), ab.get()) < 0);
    }

    void pidlListSortedDuplicates()
    {
        IdListPtr b = makeList({"b"});
        IdListPtr a = makeList({"a"});
        IdListPtr b2 = makeList({"b"});
        TPTPidlList list;
        list.SetSorted(true);
        // In a sorted list Add returns the insert position: b goes to 0, then a is placed before
        // it at 0 as well.
        QCOMPARE(list.Add(b.get()), 0);
        QCOMPARE(list.Add(a.get()), 0);
        // By default an equal list is refused with an exception; dupIgnore returns the existing
        // index (1, where b now sits) without adding, and dupAccept stores a second copy.
        QVERIFY_THROWS_EXCEPTION(EShellError, list.Add(b2.get()));
        list.SetDuplicates(TPTPidlList::dupIgnore);
        QCOMPARE(list.Add(b2.get()), 1);
        QCOMPARE(list.Count(), 2);
        list.SetDuplicates(TPTPidlList::dupAccept);
        list.Add(b2.get());
        QCOMPARE(list.Count(), 3);
        // With two equal entries the search may land on either copy, so only the lower bound is
        // checked.
        QCOMPARE(list.IndexOf(b.get()) >= 1, true);
        QCOMPARE(list.IndexOf(makeList({"zz"}).get()), -1);
    }

    void pidlListOrdersAndFreesAsTold()
    {
        // static because the local struct's override cannot reach automatic variables of the
        // enclosing function.
        static int freed = 0;
        struct CountingMalloc : ShellMalloc
        {
            void Free(void* memory) override
            {
                ++freed;
                ShellMalloc::Free(memory);
            }
        } counting;
        TestDir dir;
        dir.createFiles({"file10", "file2", "a"});
        std::shared_ptr<ShellFolder> folder;
        IdListPtr path(PathToIdList(dir.path()));
        QVERIFY(SUCCEEDED(GetShellFolder(path.get(), folder)));
        TPTPidlList list;
        // The list frees its ids through this allocator, which lets the test count frees.
        list.SetMalloc(&counting);
        list.SetShellFolder(folder.get());
        int marker = 0;
        for (const char* name : {"file10", "file2", "a"}) {
            PItemIDList relative = nullptr;
            QVERIFY(SUCCEEDED(folder->ParseDisplayName(name, relative)));
            // Each relative id is stored with marker as its object; the list frees these ids on
            // Delete and Clear, as the counts below show.
            list.AddObject(relative, &marker);
        }
        QCOMPARE(list.IndexOf(list.IdLists(1)), 1); // unsorted: linear search
        // Sort orders by the folder's comparison, which puts file2 before file10 rather than plain
        // character order.
        list.Sort();
        QStringList order;
        for (int i = 0; i < list.Count(); ++i)
            order << GetDisplayName(folder.get(), list.IdLists(i), dnInFolder);
        QCOMPARE(order, QStringList({"a", "file2", "file10"}));
        QCOMPARE(list.Objects(0), &marker);
        // Zeroed here so only the list's own frees are counted: Delete frees one id, Clear the
        // remaining two, 3 in all.
        freed = 0;
        list.Delete(0);
        QCOMPARE(freed, 1);
        list.Clear();
        QCOMPARE(freed, 3);
    }

    void locatorChanges()
    {
        TestDir dir;
        int changes = 0;
        TPTShellLocator locator;
        locator.OnChange = [&](TPTShellLocator&) {
            ++changes;
        };
        IdListPtr empty(CopyIdList(nullptr, nullptr));
        // Setting the empty list on a fresh locator counts as no change and leaves IdList null.
        locator.SetIdList(empty.get());
        QCOMPARE(changes, 0);
        QCOMPARE(locator.IdList(), nullptr);
        locator.SetPath(dir.path());
        QCOMPARE(changes, 1);
        QCOMPARE(locator.Path(), dir.path());
        // Setting the same path again fires nothing; a path that does not exist fires once and
        // leaves a null list, and Clear on an already null locator fires nothing.
        locator.SetPath(dir.path());
        QCOMPARE(changes, 1);
        locator.SetPath(dir.path("does/not/exist"));
        QCOMPARE(changes, 2);
        QCOMPARE(locator.IdList(), nullptr);
        locator.Clear();
        QCOMPARE(changes, 2);
    }

    void locatorAssign()
    {
        TPTShellLocator trash;
        QVERIFY(trash.ReadData(QByteArray::fromHex("010a")));
        TPTShellLocator target;
        int changes = 0;
        target.OnChange = [&](TPTShellLocator&) {
            ++changes;
        };
        // Assign fires OnChange only when the place differs, so assigning the same special folder
        // again leaves the count at 1.
        target.Assign(&trash);
        QCOMPARE(changes, 1);
        QCOMPARE(target.Kind(), TPTShellLocator::lkSpecialFolder);
        target.Assign(&trash); // the same special folder
        QCOMPARE(changes, 1);
        TPTShellLocator computer;
        QVERIFY(computer.ReadData(QByteArray::fromHex("0111")));
        target.Assign(&computer);
        QCOMPARE(changes, 2);
        QCOMPARE(target.SpecialFolder(), 17);
        // The special folder has an id list but no file system path.
        QCOMPARE(IdListToPath(target.IdList()), QString());
        QVERIFY(target.IdList());
        TPTShellLocator plain;
        target.Assign(&plain); // a nullptr list becomes the 2-byte empty list
        QCOMPARE(changes, 3);
        QCOMPARE(IdListSize(target.IdList()), 2);
        // Assigning nullptr turns the 2-byte empty list into a null list, which counts as a
        // change.
        target.Assign(nullptr);
        QCOMPARE(changes, 4);
        QCOMPARE(target.IdList(), nullptr);
    }

    void locatorStream()
    {
        TestDir dir;
        TPTShellLocator special;
        QVERIFY(special.ReadData(QByteArray::fromHex("0100")));
        QCOMPARE(special.WriteData(), QByteArray::fromHex("0100"));
        TPTShellLocator zero;
        // Five zero bytes read as a special folder numbered 0.
        QVERIFY(zero.ReadData(QByteArray(5, '\0')));
        QCOMPARE(zero.Kind(), TPTShellLocator::lkSpecialFolder);
        QCOMPARE(zero.SpecialFolder(), 0);
        TPTShellLocator place;
        place.SetPath(dir.path());
        const QByteArray stored = place.WriteData();
        // The stored form is a 5-byte header followed by the raw id list bytes.
        QCOMPARE(stored.size(), 5 + IdListSize(place.IdList()));
        TPTShellLocator read;
        int changes = 0;
        read.OnChange = [&](TPTShellLocator&) {
            ++changes;
        };
        // ReadData does not fire OnChange, and the read place must equal the written one.
        QVERIFY(read.ReadData(stored));
        QCOMPARE(changes, 0);
        QCOMPARE(read.Path(), dir.path());
        QVERIFY(read.IsEqual(place));
    }

    void locatorRefusesDamagedStreams_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("special without folder") << QByteArray::fromHex("01");
        QTest::newRow("size cut short") << QByteArray::fromHex("000400");
        QTest::newRow("size beyond data") << QByteArray::fromHex("00ff00000000");
        QTest::newRow("no terminator") << QByteArray::fromHex("0004000000"
                                                              "0400aaaa");
        QTest::newRow("id overruns") << QByteArray::fromHex("0004000000"
                                                            "0900"
                                                            "0000");
        QTest::newRow("trailing bytes") << QByteArray::fromHex("0002000000"
                                                               "0000"
                                                               "ff");
    }
    void locatorRefusesDamagedStreams()
    {
        QFETCH(QByteArray, data);
        TestDir dir;
        TPTShellLocator locator;
        locator.SetPath(dir.path());
        // Every damaged stream is refused and the locator keeps its previous path, so a failed
        // read changes nothing.
        QVERIFY(!locator.ReadData(data));
        QCOMPARE(locator.Path(), dir.path());
    }

    void formatStrPos_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("strings");
        QTest::addColumn<QString>("result");
        // Placeholders are numbered from 1 and may repeat; %10 reads two digits, %% gives a
        // percent sign, %n a line break, %0 ends the output, a !s! suffix is dropped, and a
        // missing string makes the whole result empty.
        QTest::newRow("positions") << "%2 before %1" << QStringList{"a", "b"} << "b before a";
        QTest::newRow("repeat") << "%1%1" << QStringList{"x"} << "xx";
        QTest::newRow("two digits") << "%10"
                                    << (QStringList() << "1"
                                                      << "2"
                                                      << "3"
                                                      << "4"
                                                      << "5"
                                                      << "6"
                                                      << "7"
                                                      << "8"
                                                      << "9"
                                                      << "ten")
                                    << "ten";
        QTest::newRow("percent") << "100%%" << QStringList{} << "100%";
        QTest::newRow("line break") << "a%nb" << QStringList{} << "a\nb";
        QTest::newRow("end") << "a%0b" << QStringList{} << "a";
        QTest::newRow("printf suffix") << "[%1!s!]" << QStringList{"v"} << "[v]";
        QTest::newRow("missing string fails") << "%3" << QStringList{"a"} << "";
        QTest::newRow("empty format") << "" << QStringList{"a"} << "";
        // The expected text puts the second string, X, in the first line and the first string
        // after a blank line.
        QTest::newRow("message") << LoadResString(ShConsts::sCreateFolderFailed)
                                 << QStringList{"Permission denied", "X"}
                                 << "Unable to create the folder 'X'\n\nPermission denied";
    }
    void formatStrPos()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, strings);
        QFETCH(QString, result);
        QCOMPARE(FormatStrPos(format, strings), result);
    }

    void formatStrPosLimit()
    {
        QStringList fifty;
        for (int i = 0; i < 50; ++i)
            fifty << QString::number(i);
        // Up to 50 strings are accepted: %50 picks the last one, 49.
        QCOMPARE(FormatStrPos("%50", fifty), QString("49"));
        fifty << "one too many";
        try {
            // A 51st string throws even though the format uses only %1; QFAIL is reached only when
            // nothing is thrown.
            FormatStrPos("%1", fifty);
            QFAIL("no exception");
        } catch (const EShellError& error) {
            QCOMPARE(error.message(), QString("FormatStrPos: Too many substitution strings"));
        }
    }

    void formatSizeKB_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes round up to whole kilobytes: 1 byte gives 1KB and 1025 gives 2KB; 1234567 / 1024
        // is about 1205.6, shown as 1,206KB with US grouping, and 5 GiB gives 5,242,880KB, so
        // sizes beyond 32 bits are not cut.
        QTest::newRow("zero") << quint64(0) << "0KB";
        QTest::newRow("one byte") << quint64(1) << "1KB";
        QTest::newRow("exactly 1024") << quint64(1024) << "1KB";
        QTest::newRow("1025") << quint64(1025) << "2KB";
        QTest::newRow("thousands") << quint64(1234567) << "1,206KB";
        QTest::newRow("beyond 32 bits") << quint64(5) * 1024 * 1024 * 1024 << "5,242,880KB";
    }
    void formatSizeKB()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FormatSizeKB(bytes), text);
    }

    void createNewFolder()
    {
        TestDir dir;
        QStringList warnings;
        // Warnings are captured through the global handler, which is cleared at the end of the
        // test.
        SetShellWarningHandler([&](const QString& text) { warnings << text; });
        dir.createDir("New Folder");
        dir.createDir("New Folder (2)");
        QString name;
        // New Folder and New Folder (2) exist, so the next free name is New Folder (3).
        QVERIFY(CreateNewFolder(dir.path(), name));
        QCOMPARE(name, QString("New Folder (3)"));
        QVERIFY(QFileInfo(dir.path("New Folder (3)")).isDir());
        for (int n = 4; n <= 50; ++n)
            dir.createDir(QString("New Folder (%1)").arg(n));
        // Once New Folder through New Folder (50) all exist, the naming switches to fldr and then
        // fldr2.
        QVERIFY(CreateNewFolder(dir.path(), name));
        QCOMPARE(name, QString("fldr"));
        QVERIFY(CreateNewFolder(dir.path(), name));
        QCOMPARE(name, QString("fldr2"));
        QVERIFY(warnings.isEmpty());
        // A missing parent makes creation fail with at least two warnings, the first being the
        // create-failed message for New Folder.
        QVERIFY(!CreateNewFolder(dir.path("missing/deeper"), name));
        QVERIFY(warnings.size() >= 2);
        QVERIFY(warnings.first().startsWith("Unable to create the folder 'New Folder'\n\n"));
        SetShellWarningHandler({});
    }

    void fileTimeToLocalDateTime()
    {
        // 2000-01-02 12:00 UTC in 100 ns steps since 1601.
        const quint64 fileTime = (quint64(946814400) + 11644473600ULL) * 10000000ULL;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(946814400, Qt::UTC).toLocalTime();
        // The expected value counts days since 1899-12-30 plus the fraction of the local day; the
        // bounds below allow for the local offset from UTC.
        const double expected = double(QDate(1899, 12, 30).daysTo(local.date())) +
                                local.time().msecsSinceStartOfDay() / 86400000.0;
        QCOMPARE(FileTimeToLocalDateTime(fileTime), expected);
        QVERIFY(FileTimeToLocalDateTime(fileTime) > 36527.0 &&
                FileTimeToLocalDateTime(fileTime) < 36529.0);
    }

    void sizeAndDateTexts()
    {
        TestDir dir;
        const QString file = dir.createFile("data.bin", QByteArray(3000, 'x'));
        IdListPtr list(PathToIdList(file));
        QString size;
        QString modified;
        // 3000 bytes round up to 3KB; a folder gets a date but no size, and the root and the
        // special folder get neither.
        GetSizeAndDate(list.get(), size, modified);
        QCOMPARE(size, QString("3KB"));
        QVERIFY(!modified.isEmpty());
        IdListPtr folder(PathToIdList(dir.path()));
        GetSizeAndDate(folder.get(), size, modified);
        QVERIFY(size.isEmpty());
        QVERIFY(!modified.isEmpty());
        IdListPtr root(PathToIdList("/"));
        GetSizeAndDate(root.get(), size, modified);
        QVERIFY(size.isEmpty() && modified.isEmpty());
        IdListPtr computer(GetSpecialFolderIdList(17));
        GetSizeAndDate(computer.get(), size, modified);
        QVERIFY(size.isEmpty() && modified.isEmpty());
    }

    void typeNames()
    {
        TestDir dir;
        IdListPtr text(PathToIdList(dir.createFile("notes.txt", "hello")));
        // A file's type name is the MIME comment for its content type; the special folder reports
        // System Folder.
        QCOMPARE(GetTypeName(text.get(), SFGAO::FILESYSTEM),
                 QMimeDatabase().mimeTypeForName("text/plain").comment());
        IdListPtr computer(GetSpecialFolderIdList(17 | 0x8000));
        QCOMPARE(GetTypeName(computer.get(), SFGAO::FOLDER), QString("System Folder"));
    }

    void defaultKeys()
    {
        // DefaultKeys is indexed by the dk constants; each shortcut combines modifier bits with a
        // key code.
        const TPTShellControlDefKeyRec* keys = DefaultKeys();
        QCOMPARE(keys[dkSelectAll].text, QString("Ctrl+A"));
        QCOMPARE(keys[dkSelectAll].shortcut, quint16(0x4000 | 'A'));
        QCOMPARE(keys[dkDelete].shortcut, quint16(0x2E));
        QCOMPARE(keys[dkRefresh].shortcut, quint16(0x74));
        QCOMPARE(keys[dkRename].shortcut, quint16(0x71));
        QCOMPARE(keys[dkPaste].shortcut, quint16(0x4000 | 'V'));
        // TextToShortCut ignores case and accepts ^ for Ctrl; a modifier without a key, or an
        // unknown name, gives 0.
        QCOMPARE(TextToShortCut("shift+ctrl+BkSp"), quint16(0x6000 | 0x08));
        QCOMPARE(TextToShortCut("^X"), quint16(0x4000 | 'X'));
        QCOMPARE(TextToShortCut("Alt+F10"), quint16(0x8000 | 0x79));
        QCOMPARE(TextToShortCut("Ctrl+"), quint16(0));
        QCOMPARE(TextToShortCut("Nonsense"), quint16(0));
        const QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        // A Ctrl+C key event maps to the same value as the default copy shortcut.
        QCOMPARE(ShortCutFromKeyEvent(press), keys[dkCopy].shortcut);
    }

    void iconIndexes()
    {
        TestDir dir;
        IdListPtr folder(PathToIdList(dir.createDir("sub")));
        IdListPtr text(PathToIdList(dir.createFile("notes.txt")));
        // Open and closed folder icons and a file icon get distinct indexes, and the same lookup
        // repeated returns the same index.
        const int closed = GetIconIndex(folder.get(), SHGFI::SMALLICON);
        const int open = GetIconIndex(folder.get(), SHGFI::SMALLICON | SHGFI::OPENICON);
        const int file = GetIconIndex(text.get(), SHGFI::SMALLICON);
        QVERIFY(closed != open);
        QVERIFY(file != closed);
        QCOMPARE(GetIconIndex(text.get(), SHGFI::SMALLICON), file);
        ShellImageList& images = GetSystemImageList(0);
        QCOMPARE(images.iconName(closed), QString("folder"));
        QCOMPARE(images.iconName(file), QMimeDatabase().mimeTypeForName("text/plain").iconName());
        // Overlays 1 and 2 have distinct indexes, while 3 has none and gives -1.
        QVERIFY(images.overlayIndex(1) != images.overlayIndex(2));
        QCOMPARE(images.overlayIndex(3), -1);
        images.icon(file); // loads without a theme too
        IdListPtr computer(GetSpecialFolderIdList(17));
        QCOMPARE(images.iconName(GetIconIndex(computer.get(), SHGFI::SMALLICON)),
                 QString("computer"));
    }

    void uiObjectsComeFromTheRegisteredFactory()
    {
        struct Marker : UiObject
        {};
        TestDir dir;
        IdListPtr file(PathToIdList(dir.createFile("x.txt")));
        std::shared_ptr<UiObject> object;
        // Without a registered factory, no UI object is available for any kind.
        QCOMPARE(GetUIObjectOfIdList(file.get(), UiObjectKind::ContextMenu, object), E_NOINTERFACE);
        QString folderPath;
        QStringList names;
        // The factory receives the item's parent folder and the relative ids of the items;
        // registering it for ContextMenu leaves DropTarget unavailable.
        SetUiObjectFactory(UiObjectKind::ContextMenu,
                           [&](const std::shared_ptr<ShellFolder>& folder,
                               const std::vector<PCItemIDList>& items) {
                               folderPath = folder->path();
                               for (PCItemIDList item : items)
                                   names << GetDisplayName(folder.get(), item, dnInFolder);
                               return std::make_shared<Marker>();
                           });
        QCOMPARE(GetUIObjectOfIdList(file.get(), UiObjectKind::ContextMenu, object), S_OK);
        QVERIFY(object);
        QCOMPARE(folderPath, dir.path());
        QCOMPARE(names, QStringList{"x.txt"});
        QCOMPARE(GetUIObjectOfIdList(file.get(), UiObjectKind::DropTarget, object), E_NOINTERFACE);
        // The desktop itself stands for its directory.
        QVERIFY(QDir().mkpath(GetSpecialFolderPath(0)));
        names.clear();
        // The empty list stands for the desktop, passed as its parent directory plus its own name.
        IdListPtr desktop(CopyIdList(nullptr, nullptr));
        QCOMPARE(GetUIObjectOfIdList(desktop.get(), UiObjectKind::ContextMenu, object), S_OK);
        QCOMPARE(names.size(), 1);
        QCOMPARE(folderPath + "/" + names.first(), GetSpecialFolderPath(0));
        SetUiObjectFactory(UiObjectKind::ContextMenu, {});
    }

    void linkData()
    {
        TestDir dir;
        const QString target = dir.createFile("target.txt", "12345");
        const QString link = dir.createSymlink(target, "Link to target.txt");
        TLinkData data;
        // For a symlink, GetLinkData fills the target path, its 5-byte size and an id list that
        // the caller releases with ShellFree.
        QCOMPARE(GetLinkData(link, data, true), S_OK);
        QCOMPARE(data.Path, target);
        QCOMPARE(data.ValidFields, quint8(63));
        QCOMPARE(data.FindData.size, quint64(5));
        QVERIFY(data.IdList);
        QCOMPARE(IdListToPath(data.IdList), target);
        ShellFree(data.IdList);
        // A regular file and a dangling link both fail.
        QVERIFY(FAILED(GetLinkData(target, data, false)));
        QVERIFY(FAILED(GetLinkData(dir.createSymlink(dir.path("gone"), "dangling"), data, false)));
    }
};

TARNWICK_TEST_MAIN(TestShellUtils)
#include "tst_shellutils.moc"
