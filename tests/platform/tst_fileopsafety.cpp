#include "FileOpTestSupport.h"
#include "TestDir.h"
#include "TestMain.h"
#include "platform/FileOperation.h"

#include <QStandardPaths>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fileoptest;

namespace {
// A file system mounted for as long as the object lives: a folder shown a second time
// elsewhere (a bind mount) or a small memory file system that fills up.
class TemporaryMount
{
public:
    TemporaryMount(const QByteArray& source, const QByteArray& target, const char* type,
                   unsigned long flags, const char* options = nullptr)
        : m_target(target)
    {
        m_mounted = ::mount(source.constData(), target.constData(), type, flags, options) == 0;
    }
    ~TemporaryMount()
    {
        if (m_mounted)
            ::umount2(m_target.constData(), MNT_DETACH);
    }
    TemporaryMount(const TemporaryMount&) = delete;
    TemporaryMount& operator=(const TemporaryMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_target;
    bool m_mounted = false;
};
} // namespace

// What the engine does when its items are odd or change under it while it works.
class TestFileOpSafety : public QObject
{
    Q_OBJECT
private slots:
    // Paths that name no item of their own (outside data can carry them) are refused, and
    // nothing is touched: "x/.." would otherwise work on the folder holding x.
    void unusableSourcesAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source");
        const int copy = int(FileOpKind::Copy);
        const int move = int(FileOpKind::Move);
        const int remove = int(FileOpKind::Delete);
        QTest::newRow("delete a parent reference") << remove << "src/sub/..";
        QTest::newRow("delete a current reference") << remove << "src/sub/.";
        QTest::newRow("move a parent reference") << move << "src/sub/..";
        QTest::newRow("copy a current reference") << copy << "src/sub/.";
        QTest::newRow("copy a relative path") << copy << "relative";
        QTest::newRow("copy the root folder") << copy << "/";
    }
    void unusableSourcesAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, source);
        TestDir dir;
        dir.createFile("src/sub/inner.txt", "inner");
        dir.createFile("src/beside.txt", "beside");
        dir.createFile("dst/dst.txt", "dst");
        dir.createFile("relative", "r");
        const QStringList before = snapshot(dir.path());
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        Recorder recorder;
        recorder.answer = ConflictChoice::Replace;
        recorder.answerForAll = true;
        const QByteArray path =
            source.startsWith("src/") ? native(dir.path(source)) : native(source);
        const bool ok = run(FileOpKind(kind), {path}, native(dir.path("dst")), recorder);
        QDir::setCurrent(previous);
        QVERIFY(!ok);
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY2(recorder.failures.first().startsWith(QFile::decodeName(path) + ": "),
                 qPrintable(recorder.failures.first()));
        QCOMPARE(snapshot(dir.path()), before);
    }

    // A move across volumes deletes its sources only once their copies are synced to the
    // disk (in batches); when that fails, every source stays.
    void crossVolumeMoveSyncsBeforeDeleting_data()
    {
        QTest::addColumn<int>("syncError");
        QTest::addColumn<int>("items");
        QTest::newRow("sync fails") << EIO << 2;
        QTest::newRow("one item") << 0 << 1;
        QTest::newRow("more items than wait for one sync") << 0 << 150;
    }
    void crossVolumeMoveSyncsBeforeDeleting()
    {
        QFETCH(int, syncError);
        QFETCH(int, items);
        TestDir dir;
        QList<QByteArray> sources;
        for (int i = 0; i < items; ++i)
            sources << native(dir.createFile(QString("src/item%1").arg(i), QByteArray::number(i)));
        dir.createDir("dst");
        Recorder recorder;
        FileOpFaults faults;
        faults.crossVolume = true;
        faults.syncError = syncError;
        QCOMPARE(run(FileOpKind::Move, sources, native(dir.path("dst")), recorder, faults),
                 syncError == 0);
        QCOMPARE(recorder.failures.size(), syncError == 0 ? 0 : items);
        if (syncError != 0)
            QVERIFY2(recorder.failures.first().contains(ErrnoText(syncError)),
                     qPrintable(recorder.failures.first()));
        for (int i = 0; i < items; ++i) {
            QCOMPARE(readBytes(native(dir.path(QString("dst/item%1").arg(i)))),
                     QByteArray::number(i));
            QCOMPARE(exists(sources[i]), syncError != 0);
        }
    }

    // Progress ends with every counted item done, so that the dialog never shows "3 of 4"
    // or "5 of 1" at the end of a run that did everything.
    void progressCountsEveryItemOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("crossVolume");
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("files");
        const int move = int(FileOpKind::Move);
        const int copy = int(FileOpKind::Copy);
        const int replace = int(ConflictChoice::Replace);
        const int skip = int(ConflictChoice::Skip);
        QTest::newRow("move across volumes, skipping a folder")
            << move << true << skip << qint64(2);
        QTest::newRow("move merging a folder") << move << false << replace << qint64(4);
        QTest::newRow("move merging across volumes") << move << true << replace << qint64(4);
        QTest::newRow("copy skipping a folder") << copy << false << skip << qint64(4);
    }
    void progressCountsEveryItemOnce()
    {
        QFETCH(int, kind);
        QFETCH(bool, crossVolume);
        QFETCH(int, answer);
        QFETCH(qint64, files);
        TestDir dir;
        dir.createFile("src/f/a", "aa");
        dir.createFile("src/f/sub/b", "bbb");
        dir.createFile("src/f/c", "c");
        dir.createFile("src/g", "gggg");
        dir.createFile("dst/f/old", "o");
        Recorder recorder;
        recorder.answer = ConflictChoice(answer);
        recorder.answerForAll = true;
        FileOpFaults faults;
        faults.crossVolume = crossVolume;
        QVERIFY(run(FileOpKind(kind), {native(dir.path("src/f")), native(dir.path("src/g"))},
                    native(dir.path("dst")), recorder, faults));
        QVERIFY2(recorder.failures.isEmpty(), qPrintable(recorder.failures.join('\n')));
        QCOMPARE(recorder.last.filesDone, recorder.last.filesTotal);
        QCOMPARE(recorder.last.bytesDone, recorder.last.bytesTotal);
        QCOMPARE(recorder.last.filesTotal, files);
    }

    // Deleting, or moving across volumes, a folder that holds a mount point leaves what is
    // mounted there alone: it belongs to another file system (a network share, a disk, or
    // another folder shown there).
    void mountedFoldersAreNotEmptied_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("delete") << int(FileOpKind::Delete);
        QTest::newRow("move across volumes") << int(FileOpKind::Move);
    }
    void mountedFoldersAreNotEmptied()
    {
        QFETCH(int, kind);
        TestDir dir;
        dir.createFile("keep/precious", "p");
        dir.createFile("gone/own", "o");
        dir.createDir("gone/mounted");
        dir.createDir("dst");
        const TemporaryMount mount(native(dir.path("keep")), native(dir.path("gone/mounted")),
                                   nullptr, MS_BIND);
        if (!mount.mounted())
            QSKIP("bind mounts need privileges this run does not have");
        Recorder recorder;
        FileOpFaults faults;
        faults.crossVolume = true;
        QVERIFY(!run(FileOpKind(kind), {native(dir.path("gone"))}, native(dir.path("dst")),
                     recorder, faults));
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY2(recorder.failures.first().startsWith(dir.path("gone/mounted") + ": "),
                 qPrintable(recorder.failures.first()));
        QCOMPARE(readBytes(native(dir.path("keep/precious"))), QByteArray("p"));
        QVERIFY(!exists(native(dir.path("gone/own"))));
    }

    // A real full disk (a small memory file system, so also another volume): a copy or a move
    // that does not fit leaves the source whole and nothing behind on the full disk.
    void fullDiskKeepsEverything_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        const int copy = int(FileOpKind::Copy);
        const int move = int(FileOpKind::Move);
        QTest::newRow("copy a file") << copy << "file";
        QTest::newRow("move a file") << move << "file";
        QTest::newRow("copy a folder") << copy << "folder";
        QTest::newRow("move a folder") << move << "folder";
    }
    void fullDiskKeepsEverything()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        TestDir dir;
        dir.createFile("src/file", big(300000));
        dir.createFile("src/folder/small", "s");
        dir.createFile("src/folder/large", big(300000));
        dir.createDir("full");
        const TemporaryMount mount("tmpfs", native(dir.path("full")), "tmpfs", 0, "size=128k");
        if (!mount.mounted())
            QSKIP("mounting a file system needs privileges this run does not have");
        const QStringList before = snapshot(dir.path("src"));
        Recorder recorder;
        QVERIFY(!run(FileOpKind(kind), {native(dir.path("src/" + item))}, native(dir.path("full")),
                     recorder));
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY2(recorder.failures.first().endsWith(ErrnoText(ENOSPC)),
                 qPrintable(recorder.failures.first()));
        QCOMPARE(snapshot(dir.path("src")), before);
        QCOMPARE(rawNames(dir.path("full")), QList<QByteArray>());
    }

    // A folder reached a second way (a bind mount names it by another path) is still
    // itself: copying or moving it into its own subfolder that way is refused.
    void folderIntoItselfThroughAnotherPathIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("copy") << int(FileOpKind::Copy);
        QTest::newRow("move") << int(FileOpKind::Move);
    }
    void folderIntoItselfThroughAnotherPathIsRefused()
    {
        QFETCH(int, kind);
        TestDir dir;
        dir.createFile("f/sub/x", "x");
        dir.createDir("other");
        const TemporaryMount mount(native(dir.path("f")), native(dir.path("other")), nullptr,
                                   MS_BIND);
        if (!mount.mounted())
            QSKIP("bind mounts need privileges this run does not have");
        const QStringList before = snapshot(dir.path("f"));
        Recorder recorder;
        QVERIFY(!run(FileOpKind(kind), {native(dir.path("f"))}, native(dir.path("other/sub")),
                     recorder));
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY2(recorder.failures.first().contains("inside"),
                 qPrintable(recorder.failures.first()));
        QCOMPARE(snapshot(dir.path("f")), before);
    }

    // Deleting or trashing a link to a folder takes the link, also when its path ends in a
    // slash (which other programs' file lists give folders).
    void removingALinkKeepsTheFolder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        for (const FileOpKind kind : {FileOpKind::Delete, FileOpKind::Trash}) {
            const char* verb = kind == FileOpKind::Delete ? "delete" : "trash";
            QTest::addRow("%s link", verb) << int(kind) << "link";
            QTest::addRow("%s link with a trailing slash", verb) << int(kind) << "link/";
        }
    }
    void removingALinkKeepsTheFolder()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        TestDir dir;
        dir.createFile("keep/precious", "p");
        dir.createSymlink(dir.path("keep"), "link");
        Recorder recorder;
        QVERIFY(run(FileOpKind(kind), {native(dir.path(path))}, {}, recorder));
        QVERIFY2(recorder.failures.isEmpty(), qPrintable(recorder.failures.join('\n')));
        QVERIFY(!exists(native(dir.path("link"))));
        QCOMPARE(readBytes(native(dir.path("keep/precious"))), QByteArray("p"));
    }

    // Trashing an item that is already in the Trash would bury the record of its original
    // place under a second one pointing into the Trash: refused, and the Trash stays as it is.
    void trashingATrashedItemIsRefused()
    {
        TestDir dir;
        dir.createFile("twice.txt", "t");
        Recorder recorder;
        QVERIFY(run(FileOpKind::Trash, {native(dir.path("twice.txt"))}, {}, recorder));
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        const QStringList before = snapshot(trash);
        QVERIFY(before.contains("files/twice.txt = " + QString::number(qHash(QByteArray("t")))));
        QVERIFY(!run(FileOpKind::Trash, {native(trash + "/files/twice.txt")}, {}, recorder));
        QCOMPARE(recorder.failures.size(), 1);
        QCOMPARE(snapshot(trash), before);
    }

    // A file swapped for a pipe after the scan must not block the copy for ever.
    void itemTurnedPipeIsNotRead()
    {
        TestDir dir;
        dir.createFile("src/a", "a");
        dir.createDir("dst");
        Recorder recorder;
        bool swapped = false;
        recorder.onProgress = [&](const FileOpProgress&) {
            if (swapped)
                return;
            swapped = true;
            QVERIFY(::unlink(native(dir.path("src/a")).constData()) == 0);
            QVERIFY(::mkfifo(native(dir.path("src/a")).constData(), 0600) == 0);
        };
        QVERIFY(
            !run(FileOpKind::Copy, {native(dir.path("src/a"))}, native(dir.path("dst")), recorder));
        QVERIFY(swapped);
        QCOMPARE(recorder.failures.size(), 1);
        QCOMPARE(snapshot(dir.path("dst")), QStringList());
    }

    // A move across volumes deletes only what it copied, as it was when copied: an item
    // added to the folder or a file changed while the copy ran stays where it is.
    void crossVolumeMoveKeepsChangesMadeMeanwhile_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("kept");
        QTest::newRow("file added to the folder")
            << "folder"
            << "folder/sub/late" << QByteArray() << "folder/sub";
        QTest::newRow("file in the folder grows")
            << "folder"
            << "folder/sub/two" << big(90000) << "folder/sub/two";
        QTest::newRow("the file grows") << "file"
                                        << "file" << big(50000) << "file";
    }
    void crossVolumeMoveKeepsChangesMadeMeanwhile()
    {
        QFETCH(QString, item);
        QFETCH(QString, changed);
        QFETCH(QByteArray, original);
        QFETCH(QString, kept);
        TestDir dir;
        dir.createFile("src/folder/one", big(70000));
        dir.createFile("src/folder/sub/two", big(90000));
        dir.createFile("src/file", big(50000));
        dir.createDir("dst");
        const QStringList copied = snapshot(dir.path("src/" + item));
        const QByteArray late = "written while the move ran";
        Recorder recorder;
        bool done = false;
        // Once every file is copied, before the source is deleted.
        const qint64 files = item == "folder" ? 2 : 1;
        recorder.onProgress = [&](const FileOpProgress& progress) {
            if (done || progress.filesDone < files)
                return;
            done = true;
            QFile file(dir.path("src/" + changed));
            QVERIFY(file.open(QIODevice::Append));
            file.write(late);
        };
        FileOpFaults faults;
        faults.crossVolume = true;
        QVERIFY(!run(FileOpKind::Move, {native(dir.path("src/" + item))}, native(dir.path("dst")),
                     recorder, faults));
        QVERIFY(done);
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY2(recorder.failures.first().startsWith(dir.path("src/" + kept) + ": "),
                 qPrintable(recorder.failures.first()));
        QCOMPARE(snapshot(dir.path("dst/" + item)), copied);
        QCOMPARE(readBytes(native(dir.path("src/" + changed))), original + late);
        // What was copied and stayed unchanged is gone from the source.
        QVERIFY(!exists(native(dir.path("src/folder/one"))) || item != "folder");
    }
};

TARNWICK_TEST_MAIN_CORE(TestFileOpSafety)
#include "tst_fileopsafety.moc"
