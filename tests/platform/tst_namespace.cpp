/*
 * Tests the item namespace over the real file system. Paths parse into id lists that start at
 * Computer, then the drive whose mount point holds the path, then one id per folder below it. The
 * tests also cover display names per SHGDN flag, attributes and VALIDATE, enumeration and hiding
 * rules, column sort orders, names with raw bytes, renaming, the desktop's contents, special
 * folder numbers, Computer's columns, and trash listing with .trashinfo parsing. The helpers parse
 * paths from the desktop folder, bind the parent of a list's last id, and read names or attributes
 * through that parent. Some tests swap the volume source, and some write into the user's real
 * desktop and trash folders.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/FileSystemFolder.h"
#include "platform/ShellFolder.h"
#include "platform/TrashFolder.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
IdListPtr parse(const QString& path)
{
    PItemIDList list = nullptr;
    const HRESULT hr = SHGetDesktopFolder()->ParseDisplayName(path, list);
    // On failure the caller gets a null pointer, whatever ParseDisplayName left in the out value.
    return IdListPtr(SUCCEEDED(hr) ? list : nullptr);
}

// The parent folder and the last id of an absolute list.
std::shared_ptr<ShellFolder> parentOf(PCItemIDList list)
{
    // Copies all ids but the last, giving the absolute list of the parent folder that the last id
    // is relative to.
    IdListPtr parent(CopyIdListPrefix(nullptr, list, IdListCount(list) - 1));
    std::shared_ptr<ShellFolder> folder;
    return SUCCEEDED(SHBindToFolder(parent.get(), folder)) ? folder : nullptr;
}

std::uint32_t attributesOf(const QString& path, std::uint32_t asked)
{
    IdListPtr list = parse(path);
    if (!list)
        return 0xDEADBEEF;
    PCItemIDList last = LastId(list.get());
    // The bits go in as the question and come back as the answer; onlyAskedBitsAreAnswered shows
    // that only asked bits can come back set.
    std::uint32_t bits = asked;
    return SUCCEEDED(parentOf(list.get())->GetAttributesOf(1, &last, bits)) ? bits : 0xDEADBEEF;
}

// Display names of a folder's items in enumeration order.
QStringList enumerate(ShellFolder& folder, std::uint32_t flags)
{
    std::unique_ptr<EnumIdList> items;
    if (FAILED(folder.EnumObjects(flags, items)))
        return {QStringLiteral("<failed>")};
    QStringList names;
    PItemIDList item = nullptr;
    while (items->Next(item) == S_OK) {
        IdListPtr owned(item);
        QString name;
        // INFOLDER gives the name relative to this folder, the same form the expected lists use.
        folder.GetDisplayNameOf(item, SHGDN::INFOLDER, name);
        names << name;
    }
    return names;
}

QStringList sortedNames(ShellFolder& folder, int column)
{
    std::unique_ptr<EnumIdList> items;
    folder.EnumObjects(SHCONTF::FOLDERS | SHCONTF::NONFOLDERS | SHCONTF::INCLUDEHIDDEN, items);
    std::vector<IdListPtr> ids;
    PItemIDList item = nullptr;
    while (items->Next(item) == S_OK)
        ids.emplace_back(item);
    std::sort(ids.begin(), ids.end(), [&](const IdListPtr& a, const IdListPtr& b) {
        // The sort order is read through ShortFromResult; a negative value puts a before b.
        return ShortFromResult(folder.CompareIDs(column, a.get(), b.get())) < 0;
    });
    QStringList names;
    for (const IdListPtr& id : ids) {
        QString name;
        folder.GetDisplayNameOf(id.get(), SHGDN::INFOLDER, name);
        names << name;
    }
    return names;
}

std::shared_ptr<ShellFolder> bindPath(const QString& path)
{
    IdListPtr list = parse(path);
    std::shared_ptr<ShellFolder> folder;
    if (!list || FAILED(SHBindToFolder(list.get(), folder)))
        return nullptr;
    return folder;
}
} // namespace

class TestNamespace : public QObject
{
    Q_OBJECT
private slots:
    // The list holds Computer, the drive, and one id for each path component below the mount
    // point. For a drive mounted at "/home" and a file "/home/u/x", the rest "/u/x" has two
    // slashes, so the count is 4. For "/" every slash in the path counts.
    void pathsRoundTripThroughTheirDrive()
    {
        TestDir dir;
        const QString file = dir.createFile("a/b c/file.txt", "x");
        IdListPtr list = parse(file);
        QVERIFY(list);
        QCOMPARE(SHGetPathFromIDList(list.get()), file);
        const QList<Volume> volumes = currentVolumes();
        const Volume& drive = volumes[volumeIndexOfPath(volumes, file)];
        const int below = drive.mountPoint == "/" ? file.count('/')
                                                  : file.mid(drive.mountPoint.size()).count('/');
        QCOMPARE(IdListCount(list.get()), 2 + below);
        ItemIdView first;
        ItemIdView second;
        QVERIFY(DecodeItemId(list.get(), first));
        QVERIFY(DecodeItemId(NextId(list.get()), second));
        QCOMPARE(first.kind, ItemKind::Computer);
        QCOMPARE(second.kind, ItemKind::Drive);
        QCOMPARE(QFile::decodeName(second.name.toByteArray()), drive.mountPoint);
        // A list compared with itself must give 0.
        QCOMPARE(ShortFromResult(SHGetDesktopFolder()->CompareIDs(0, list.get(), list.get())), 0);
    }

    void everyDriveParsesToItself()
    {
        for (const Volume& volume : currentVolumes()) {
            // Mount points that are not readable as folders are skipped.
            if (!QFileInfo(volume.mountPoint).isDir())
                continue;
            IdListPtr list = parse(volume.mountPoint);
            QVERIFY2(list, qPrintable(volume.mountPoint));
            // A mount point parses to only Computer and the drive itself.
            QCOMPARE(IdListCount(list.get()), 2);
            QCOMPARE(SHGetPathFromIDList(list.get()), volume.mountPoint);
            QString name;
            QVERIFY(SUCCEEDED(
                parentOf(list.get())->GetDisplayNameOf(LastId(list.get()), SHGDN::NORMAL, name)));
            // The drive's normal display name is the volume's shortName, not its path.
            QCOMPARE(name, volume.shortName());
        }
    }

    void nestedDrivesTakeTheLongestMountPoint()
    {
        TestDir dir;
        const QString file = dir.createFile("outer/inner/deep/file.txt");
        // A fake volume list with an "outer" drive and an "inner" drive nested in it; the file
        // under inner must resolve to the longest matching mount point.
        SetVolumeSource([&dir] {
            Volume root;
            root.mountPoint = "/";
            Volume outer;
            outer.mountPoint = dir.path("outer");
            Volume inner;
            inner.mountPoint = dir.path("outer/inner");
            return QList<Volume>{root, outer, inner};
        });
        IdListPtr list = parse(file);
        // ".." is resolved, leading to outer/inner2, which does not exist, so the parse must fail.
        IdListPtr outerList = parse(dir.path("outer/x/../inner2"));
        // The real volume source is restored before any check can return early.
        SetVolumeSource({});
        QVERIFY(list);
        QCOMPARE(IdListCount(list.get()), 4); // Computer, inner drive, deep, file.txt
        ItemIdView drive;
        QVERIFY(DecodeItemId(NextId(list.get()), drive));
        QCOMPARE(QFile::decodeName(drive.name.toByteArray()), dir.path("outer/inner"));
        QCOMPARE(SHGetPathFromIDList(list.get()), file);
        QVERIFY(!outerList); // "inner2" does not exist
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::newRow("home normal") << "home" << SHGDN::NORMAL << "Home";
        QTest::newRow("home parsing") << "home" << SHGDN::FORPARSING << home;
        QTest::newRow("computer normal") << "computer:///" << SHGDN::NORMAL << "Computer";
        QTest::newRow("computer parsing") << "computer:///" << SHGDN::FORPARSING << "computer:///";
        QTest::newRow("root drive") << "/" << SHGDN::INFOLDER << "/";
        QTest::newRow("file in folder") << "file" << SHGDN::INFOLDER << "a b.txt";
        // FORPARSING alone gives the full path; combined with INFOLDER it gives just the name.
        QTest::newRow("file for parsing") << "file" << SHGDN::FORPARSING << "*/a b.txt";
        QTest::newRow("file for parsing in folder")
            << "file" << (SHGDN::FORPARSING | SHGDN::INFOLDER) << "a b.txt";
        QTest::newRow("file for address bar") << "file" << SHGDN::FORADDRESSBAR << "*/a b.txt";
    }
    void displayNames()
    {
        QFETCH(QString, item);
        QFETCH(uint, flags);
        QFETCH(QString, expected);
        TestDir dir;
        const QString file = dir.createFile("a b.txt");
        IdListPtr list;
        // Home is built directly as a virtual id, since "home" is not a path the parser accepts.
        if (item == "home")
            list.reset(MakeVirtualId(ItemKind::Home));
        else
            list = parse(item == "file" ? file : item);
        QVERIFY(list);
        QString name;
        QVERIFY(SUCCEEDED(parentOf(list.get())->GetDisplayNameOf(LastId(list.get()), flags, name)));
        QCOMPARE(name, expected.startsWith("*/") ? dir.path(expected.mid(2)) : expected);
    }

    void parseFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "/no/such/path/here";
        QTest::newRow("relative path") << "relative/path";
        QTest::newRow("empty") << "";
    }
    void parseFailures()
    {
        QFETCH(QString, name);
        // The out value starts as non-null, so the test proves that a failed parse writes null
        // into it.
        PItemIDList list = reinterpret_cast<PItemIDList>(1);
        QVERIFY(FAILED(SHGetDesktopFolder()->ParseDisplayName(name, list)));
        QCOMPARE(list, nullptr);
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<uint>("present");
        QTest::addColumn<uint>("absent");
        using namespace SFGAO;
        // Each row gives bits that must be set and bits that must be clear for one item.
        QTest::newRow("file") << "file.txt"
                              << (FILESYSTEM | CANCOPY | CANLINK | CANRENAME | CANDELETE)
                              << (FOLDER | LINK | GHOSTED | READONLY | HASSUBFOLDER |
                                  FILESYSANCESTOR);
        QTest::newRow("folder with folders")
            << "dir" << (FOLDER | FILESYSTEM | HASSUBFOLDER) << (LINK | GHOSTED | FILESYSANCESTOR);
        QTest::newRow("folder without folders")
            << "dir/sub" << (FOLDER | FILESYSTEM) << HASSUBFOLDER;
        QTest::newRow("link to file") << "link-file" << (LINK | FILESYSTEM) << FOLDER;
        QTest::newRow("link to folder") << "link-dir" << (LINK | FOLDER) << 0u;
        // A dangling link still counts as a file-system item and is not a folder.
        QTest::newRow("dangling link") << "dangling" << (LINK | FILESYSTEM) << FOLDER;
        QTest::newRow("dot name") << ".secret" << GHOSTED << 0u;
        // A name listed in the folder's ".hidden" file is ghosted like a dot name.
        QTest::newRow("listed in .hidden") << "listed" << GHOSTED << 0u;
        QTest::newRow("read-only file") << "locked.txt" << READONLY << 0u;
        // The folder "ro" has no write permission, so its items can be copied and linked but not
        // renamed, deleted or moved.
        QTest::newRow("item of read-only folder")
            << "ro/inner.txt" << (CANCOPY | CANLINK) << (CANRENAME | CANDELETE | CANMOVE);
        QTest::newRow("read-only folder") << "ro" << (READONLY | FOLDER) << 0u;
    }
    void attributes()
    {
        QFETCH(QString, item);
        QFETCH(uint, present);
        QFETCH(uint, absent);
        TestDir dir;
        dir.createFile("file.txt", "abc");
        dir.createDir("dir/sub");
        dir.createSymlink(dir.path("file.txt"), "link-file");
        dir.createSymlink(dir.path("dir"), "link-dir");
        dir.createSymlink(dir.path("missing"), "dangling");
        dir.createFile(".secret");
        dir.createFile("listed");
        dir.createFile(".hidden", "other\nlisted\n");
        // locked.txt is readable by its owner only, which must show as READONLY.
        QFile::setPermissions(dir.createFile("locked.txt"), QFile::ReadOwner);
        dir.createFile("ro/inner.txt");
        // "ro" loses write permission only after inner.txt exists in it.
        QFile::setPermissions(dir.path("ro"), QFile::ReadOwner | QFile::ExeOwner);
        // Every bit except VALIDATE is asked for, so the answer does not depend on a fresh check
        // of the item.
        const std::uint32_t bits = attributesOf(dir.path(item), 0xFFFFFFFFu & ~SFGAO::VALIDATE);
        // Write permission comes back before the checks, so a failed check still leaves a folder
        // the test directory can remove.
        QFile::setPermissions(dir.path("ro"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(bits != 0xDEADBEEF);
        QCOMPARE(bits & present, present);
        QCOMPARE(bits & absent, 0u);
    }

    void onlyAskedBitsAreAnswered()
    {
        TestDir dir;
        dir.createFile(".x");
        // A dot file is not a folder, so asking only FOLDER must return 0, not the ghosted bit.
        QCOMPARE(attributesOf(dir.path(".x"), SFGAO::FOLDER), 0u);
        QCOMPARE(attributesOf(dir.path(".x"), SFGAO::GHOSTED | SFGAO::FILESYSTEM),
                 SFGAO::GHOSTED | SFGAO::FILESYSTEM);
    }

    // Without VALIDATE an id whose file is already removed still gets an answer; with VALIDATE the
    // call must notice the file is gone and fail.
    void validateNoticesVanishedItems()
    {
        TestDir dir;
        const QString file = dir.createFile("gone.txt");
        IdListPtr list = parse(file);
        QVERIFY(QFile::remove(file));
        PCItemIDList last = LastId(list.get());
        std::uint32_t bits = SFGAO::FOLDER;
        QVERIFY(SUCCEEDED(parentOf(list.get())->GetAttributesOf(1, &last, bits)));
        bits = SFGAO::FOLDER | SFGAO::VALIDATE;
        QVERIFY(FAILED(parentOf(list.get())->GetAttributesOf(1, &last, bits)));
    }

    void enumerationFlags_data()
    {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QStringList>("names");
        using namespace SHCONTF;
        // The link to a folder counts as a folder and the dangling link as a file. Without
        // INCLUDEHIDDEN, dot names and names listed in ".hidden" are left out.
        QTest::newRow("folders") << FOLDERS << QStringList{"dir", "link-dir"};
        QTest::newRow("files") << NONFOLDERS << QStringList{"-dash", "a.txt", "dangling"};
        QTest::newRow("hidden too") << (FOLDERS | NONFOLDERS | INCLUDEHIDDEN)
                                    << QStringList{"-dash",    ".hidden", ".x",       "a.txt",
                                                   "dangling", "dir",     "link-dir", "listed"};
    }
    void enumerationFlags()
    {
        QFETCH(uint, flags);
        QFETCH(QStringList, names);
        TestDir dir;
        dir.createFiles({"a.txt", ".x", "-dash", "listed"});
        dir.createFile(".hidden", "listed\n");
        dir.createDir("dir");
        dir.createSymlink(dir.path("dir"), "link-dir");
        dir.createSymlink(dir.path("nowhere"), "dangling");
        auto folder = bindPath(dir.path());
        QVERIFY(folder);
        QStringList listed = enumerate(*folder, flags);
        listed.sort();
        QCOMPARE(listed, names);
    }

    // Binding happens while the folder exists; once it is removed, EnumObjects fails with ENOENT
    // and leaves no enumerator.
    void unreadableFolderFailsQuietly()
    {
        TestDir dir;
        dir.createDir("doomed");
        auto folder = bindPath(dir.path("doomed"));
        QVERIFY(folder);
        QVERIFY(QDir(dir.path("doomed")).removeRecursively());
        std::unique_ptr<EnumIdList> items;
        const HRESULT hr = folder->EnumObjects(SHCONTF::FOLDERS | SHCONTF::NONFOLDERS, items);
        QVERIFY(FAILED(hr));
        // ErrnoOfHResult gives back the errno carried in the failure code.
        QCOMPARE(ErrnoOfHResult(hr), ENOENT);
        QVERIFY(!items);
    }

    void ordering_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order");
        // Column 0 puts folders first and compares numbers by value: "file2" comes before "file10"
        // and "File11".
        QTest::newRow("name: folders first, numbers by value")
            << 0 << QStringList{"b-folder", "Z-folder", "a", "file2", "file10", "File11"};
        // Column 1 keeps the folders first, then sorts by size: a (0), file10 (4), File11 (5),
        // file2 (6).
        QTest::newRow("size then name")
            << 1 << QStringList{"b-folder", "Z-folder", "a", "file10", "File11", "file2"};
        // Only file2 carries the older time, so it leads; the rest share one time and fall back to
        // the name order of column 0.
        QTest::newRow("modified then name")
            << 3 << QStringList{"file2", "b-folder", "Z-folder", "a", "file10", "File11"};
    }
    void ordering()
    {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        TestDir dir;
        const QDateTime old = QDateTime::fromString("2001-01-01T00:00:00", Qt::ISODate);
        const QDateTime recent = QDateTime::fromString("2020-01-01T00:00:00", Qt::ISODate);
        dir.createFile("file10", "1234");
        dir.createFile("file2", "123456");
        dir.createFile("File11", "12345");
        dir.createFile("a", "");
        dir.createDir("Z-folder");
        dir.createDir("b-folder");
        // Set here: the fixture's time is overwritten when it flushes the data on closing.
        for (const char* name : {"file10", "File11", "a", "Z-folder", "b-folder", "file2"}) {
            const qint64 seconds =
                (name == QLatin1String("file2") ? old : recent).toSecsSinceEpoch();
            // Access and modification times are set to the same value; flag 0 follows symlinks,
            // and none are involved here.
            const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
            QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(dir.path(name)).constData(), times, 0),
                     0);
        }
        auto folder = bindPath(dir.path());
        QCOMPARE(sortedNames(*folder, column), order);
    }

    // Names with raw bytes, a newline, or a leading dash must still list, compare consistently,
    // and map back to the exact bytes they were created with.
    void hostileNamesListAndCompare()
    {
        TestDir dir;
        const QByteArray invalid1 = QFile::encodeName(dir.path()) + "/bad\xff"
                                                                    "1";
        const QByteArray invalid2 = QFile::encodeName(dir.path()) + "/bad\xfe"
                                                                    "1";
        // Created through POSIX open() with the bytes as given, so no encoding step can change the
        // name.
        for (const QByteArray& name : {invalid1, invalid2})
            QVERIFY(::close(::open(name.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
        dir.createFiles({"line\nbreak", "-rf"});
        auto folder = bindPath(dir.path());
        std::unique_ptr<EnumIdList> items;
        QVERIFY(SUCCEEDED(folder->EnumObjects(SHCONTF::NONFOLDERS, items)));
        std::vector<IdListPtr> ids;
        PItemIDList item = nullptr;
        while (items->Next(item) == S_OK)
            ids.emplace_back(item);
        // Two raw-byte names plus "line\nbreak" and "-rf" make four non-folder items.
        QCOMPARE(ids.size(), std::size_t(4));
        QSet<QByteArray> paths;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Joins the folder's absolute list with the item's id and converts the result back to
            // a native path, which must be the original byte name.
            IdListPtr absolute(ConcatIdLists(nullptr, folder->absIdList(), ids[i].get()));
            paths << NativePathFromIdList(absolute.get());
            for (std::size_t j = 0; j < ids.size(); ++j) {
                const int order =
                    ShortFromResult(folder->CompareIDs(0, ids[i].get(), ids[j].get()));
                // Only an item compared with itself gives 0, and swapping the arguments flips the
                // sign.
                QCOMPARE(order == 0, i == j);
                QCOMPARE(order,
                         -ShortFromResult(folder->CompareIDs(0, ids[j].get(), ids[i].get())));
            }
        }
        QVERIFY(paths.contains(invalid1));
        QVERIFY(paths.contains(invalid2));
    }

    void renameInPlace()
    {
        TestDir dir;
        dir.createFile("old.txt", "data");
        dir.createFile("taken.txt", "keep");
        IdListPtr list = parse(dir.path("old.txt"));
        auto folder = parentOf(list.get());
        PCItemIDList last = LastId(list.get());
        PItemIDList renamed = nullptr;
        // On success the new relative id is returned through the last argument, which the caller
        // then owns.
        QVERIFY(SUCCEEDED(folder->SetNameOf(last, "new name.txt", &renamed)));
        IdListPtr owned(renamed);
        QString name;
        folder->GetDisplayNameOf(renamed, SHGDN::INFOLDER, name);
        QCOMPARE(name, QString("new name.txt"));
        QVERIFY(QFile::exists(dir.path("new name.txt")));
        QVERIFY(!QFile::exists(dir.path("old.txt")));
        // Empty, containing a slash, "..", or already used by another file: each is refused, and
        // taken.txt keeps its content.
        for (const QString& refused :
             {QString(), QString("a/b"), QString(".."), QString("taken.txt")})
            QVERIFY2(FAILED(folder->SetNameOf(renamed, refused, nullptr)), qPrintable(refused));
        QFile kept(dir.path("taken.txt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        QVERIFY(QFile::exists(dir.path("new name.txt")));
    }

    // The desktop lists its virtual folders in a fixed order first, then the files of its real
    // directory; writes note.txt into the real desktop folder.
    void desktopHoldsVirtualFoldersThenItsDirectory()
    {
        const QString desktop = DesktopDirectory();
        QVERIFY(QDir().mkpath(desktop));
        // Opening for writing creates the empty file; the temporary QFile closes it at once.
        QFile(desktop + "/note.txt").open(QIODevice::WriteOnly);
        auto root = SHGetDesktopFolder();
        QCOMPARE(enumerate(*root, SHCONTF::FOLDERS | SHCONTF::NONFOLDERS),
                 QStringList({"Home", "Computer", "Network", "Trash", "note.txt"}));
        QString name;
        // A null id asks for the desktop folder's own name, and its parsing name is the directory.
        root->GetDisplayNameOf(nullptr, SHGDN::FORPARSING, name);
        QCOMPARE(name, desktop);
        std::unique_ptr<EnumIdList> items;
        root->EnumObjects(SHCONTF::FOLDERS | SHCONTF::NONFOLDERS, items);
        PItemIDList item = nullptr;
        QString last;
        while (items->Next(item) == S_OK) {
            IdListPtr owned(item);
            // The item enumerated last must map back to the file's real path.
            last = SHGetPathFromIDList(item);
        }
        QCOMPARE(last, desktop + "/note.txt");
    }

    void specialFolders_data()
    {
        QTest::addColumn<int>("csidl");
        QTest::addColumn<QString>("name");
        // Each row pairs a special folder number with the display name its location must have; the
        // location must also bind as a folder.
        QTest::newRow("desktop") << 0 << "Desktop";
        QTest::newRow("trash") << 10 << "Trash";
        QTest::newRow("computer") << 17 << "Computer";
        QTest::newRow("network") << 18 << "Network";
        QTest::newRow("send to") << 9 << "SendTo";
    }
    void specialFolders()
    {
        QFETCH(int, csidl);
        QFETCH(QString, name);
        PItemIDList list = nullptr;
        QVERIFY(SUCCEEDED(SHGetSpecialFolderLocation(csidl, list)));
        IdListPtr owned(list);
        SHFileInfo info;
        QVERIFY(SHGetFileInfo(list, SHGFI::DISPLAYNAME, info));
        QCOMPARE(info.displayName, name);
        std::shared_ptr<ShellFolder> folder;
        QVERIFY(SUCCEEDED(SHBindToFolder(list, folder)));
    }

    void unknownSpecialFolderFails()
    {
        PItemIDList list = nullptr;
        // 5 is not a supported special folder number; the call returns E_INVALIDARG and leaves the
        // list null.
        QCOMPARE(SHGetSpecialFolderLocation(5, list), E_INVALIDARG);
        QCOMPARE(list, nullptr);
    }

    void computerHasDriveColumns()
    {
        std::shared_ptr<ShellFolder> computer;
        IdListPtr list(MakeVirtualId(ItemKind::Computer));
        QVERIFY(SUCCEEDED(SHBindToFolder(list.get(), computer)));
        ShellDetails* details = computer->details();
        QVERIFY(details);
        QStringList headers;
        DetailsInfo info;
        // A null item asks for column headers; columns are read until GetDetailsOf fails, which
        // gives the column count.
        for (int column = 0; SUCCEEDED(details->GetDetailsOf(nullptr, column, info)); ++column)
            headers << info.text;
        QCOMPARE(headers, QStringList({"Name", "Type", "Total Size", "Free Space"}));
        // The root mount point is among Computer's folders.
        QVERIFY(enumerate(*computer, SHCONTF::FOLDERS).contains("/"));
    }

    // Writes into the real user trash: an entry with both its file and its .trashinfo is listed
    // under its file name.
    void trashListsInfoFiles()
    {
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        QVERIFY(QDir().mkpath(trash + "/files") && QDir().mkpath(trash + "/info"));
        QFile file(trash + "/files/report.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2000, 'x'));
        file.close();
        QFile info(trash + "/info/report.txt.trashinfo");
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write("[Trash Info]\nPath=/home/someone/My%20Docs/report.txt\n"
                   "DeletionDate=2024-03-01T10:20:30\n");
        info.close();
        QFile orphan(trash + "/info/orphan.trashinfo"); // its file is gone: not listed
        QVERIFY(orphan.open(QIODevice::WriteOnly));
        orphan.close();

        IdListPtr list(MakeVirtualId(ItemKind::Trash));
        std::shared_ptr<ShellFolder> folder;
        QVERIFY(SUCCEEDED(SHBindToFolder(list.get(), folder)));
        QCOMPARE(enumerate(*folder, SHCONTF::FOLDERS | SHCONTF::NONFOLDERS),
                 QStringList{"report.txt"});
        std::unique_ptr<EnumIdList> items;
        folder->EnumObjects(SHCONTF::NONFOLDERS, items);
        PItemIDList item = nullptr;
        QCOMPARE(items->Next(item), S_OK);
        IdListPtr owned(item);
        DetailsInfo detail;
        // Column 1 shows the original folder, percent-decoded and without the file name.
        QVERIFY(SUCCEEDED(folder->details()->GetDetailsOf(item, 1, detail)));
        QCOMPARE(detail.text, QString("/home/someone/My Docs"));
        QVERIFY(SUCCEEDED(folder->details()->GetDetailsOf(item, 2, detail)));
        QVERIFY(!detail.text.isEmpty());
        QVERIFY(SUCCEEDED(folder->details()->GetDetailsOf(item, 3, detail)));
        // Column 3 must start with the same leading digit as the DeletionDate written above.
        QVERIFY(detail.text.startsWith("2"));
    }

    void trashInfoParsing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("path");
        // "%2F" decodes into a slash inside the path rather than being refused.
        QTest::newRow("absolute") << QByteArray("[Trash Info]\nPath=/a/b%2Fc\n") << true
                                  << QByteArray("/a/b/c");
        // A relative Path is joined to the trash's top directory, given here as "/mnt/t".
        QTest::newRow("relative to top")
            << QByteArray("[Trash Info]\nPath=x/y\n") << true << QByteArray("/mnt/t/x/y");
        // A file without the [Trash Info] group, a %00 that would decode to a zero byte, or empty
        // text is refused, and originalPath stays empty.
        QTest::newRow("other group") << QByteArray("[Other]\nPath=/a\n") << false << QByteArray();
        QTest::newRow("zero byte refused")
            << QByteArray("[Trash Info]\nPath=/a%00b\n") << false << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << QByteArray();
    }
    void trashInfoParsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, path);
        TrashInfo info;
        QCOMPARE(ParseTrashInfo(text, "/mnt/t", info), ok);
        QCOMPARE(info.originalPath, path);
    }
};

TARNWICK_TEST_MAIN_CORE(TestNamespace)
#include "tst_namespace.moc"
