/*
 * Tests the destroy engine. runDestroy is driven through the DestroyOptions hooks (flush,
 * passDone, confirmSharedContents) and the ToolCallbacks (error, cancelled), and each test checks
 * the DestroyResult counts against what is left on disk. The helpers withoutFolders,
 * destroyQuestion, copyOnWriteKind and copyOnWriteFileSystem are checked on their own. Each test
 * builds its files in its own TestDir, which removes them afterwards.
 */
#include "FileSizeLimit.h"
#include "TestDir.h"
#include "TestMain.h"
#include "tools/DestroyFiles.h"
#include "tools/FileAccess.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {
// An unreadable or absent file yields a "<missing>" marker, so a deleted file never compares equal
// to empty contents.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestDestroyFiles : public QObject
{
    Q_OBJECT
private slots:
    // Every pass writes the pattern over the whole file and is flushed before the next.
    void overwritesAndFlushesEachPass()
    {
        TestDir dir;
        const QString file = dir.createFile("five", "hello");
        const QString empty = dir.createFile("empty");
        int flushes = 0;
        QStringList seen;
        DestroyOptions options;
        // The hook counts calls but still does a real fdatasync, so the engine's flushing behaves
        // as usual.
        options.flush = [&](int fd) {
            ++flushes;
            return ::fdatasync(fd);
        };
        // Each entry records the name, the pass number, the contents after the pass and the
        // flushes so far, so one list shows both the order and the flush after every pass.
        options.passDone = [&](const QString& path, int pass) {
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(QFileInfo(path).fileName())
                        .arg(pass)
                        .arg(QString::fromLatin1(readAll(path)))
                        .arg(flushes);
        };
        const DestroyResult result = runDestroy({file, empty}, options);
        QCOMPARE(result.destroyed, 2);
        QCOMPARE(result.failed, 0);
        QStringList expected;
        // With default options ten passes are expected; the 5-byte file reads XXXXX after every
        // pass and its flush count equals the pass number.
        for (int pass = 1; pass <= 10; ++pass)
            expected << QStringLiteral("five %1 XXXXX %1").arg(pass);
        // The empty file still gets a pass and a flush each time: its contents stay empty (hence
        // the two spaces) and its flush count continues from 10, giving 11 to 20.
        for (int pass = 1; pass <= 10; ++pass)
            expected << QStringLiteral("empty %1  %2").arg(pass).arg(10 + pass);
        QCOMPARE(seen, expected);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(empty));
    }

    void largeFileIsCoveredWhole()
    {
        TestDir dir;
        // (3 << 20) + 17 = 3145745 bytes, which is 17 bytes past 3 MiB, so a trailing partial
        // stretch must be overwritten as well.
        const qsizetype size = (3 << 20) + 17;
        const QString file = dir.createFile("big", QByteArray(size, 'a'));
        bool whole = false;
        DestroyOptions options;
        // One pass is enough to see whether every byte was reached.
        options.passes = 1;
        options.passDone = [&](const QString& path, int) {
            whole = readAll(path) == QByteArray(size, 'X');
        };
        QCOMPARE(runDestroy({file}, options).destroyed, 1);
        QVERIFY(whole);
    }

    // A link is removed as a link; its target keeps its contents.
    void linkTargetSurvives()
    {
        TestDir dir;
        const QString target = dir.createFile("target", "precious");
        const QString link = dir.createSymlink(target, "link");
        int passes = 0;
        DestroyOptions options;
        options.passDone = [&](const QString&, int) {
            ++passes;
        };
        const DestroyResult result = runDestroy({link}, options);
        QCOMPARE(result.destroyed, 1);
        // No pass ran, so nothing was written through the link into its target.
        QCOMPARE(passes, 0);
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readAll(target), QByteArray("precious"));
    }

    // A file that cannot be overwritten is reported and kept; the run goes on.
    void unwritableFileIsKept()
    {
        TestDir dir;
        const QString readOnly = dir.createFile("readonly", "keep");
        // The owner may only read, so the overwrite fails.
        QFile::setPermissions(readOnly, QFile::ReadOwner);
        const QString missing = dir.path("missing");
        const QString other = dir.createFile("other", "go");
        QStringList errors;
        ToolCallbacks callbacks;
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        // Errors are expected in input order, and the file after the two failures is still
        // destroyed.
        const DestroyResult result = runDestroy({readOnly, missing, other}, {}, callbacks);
        QCOMPARE(result.destroyed, 1);
        QCOMPARE(result.failed, 2);
        QCOMPARE(errors, QStringList({"Unable to delete file " + readOnly,
                                      "Unable to delete file " + missing}));
        QCOMPARE(readAll(readOnly), QByteArray("keep"));
        QVERIFY(!QFile::exists(other));
    }

    // A pass that fails halfway, as on a full disk, keeps the file and reports it.
    void failedPassKeepsTheFile()
    {
        TestDir dir;
        const QString file = dir.createFile("big", QByteArray(1 << 20, 'a'));
        QStringList errors;
        ToolCallbacks callbacks;
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        DestroyResult result;
        {
            // The limit is 256 << 10 = 262144 bytes against a 1 << 20 = 1048576-byte file, so the
            // first pass fails partway. The limit's scope ends before the checks below run.
            const FileSizeLimit limit(256 << 10);
            // If setrlimit was refused the test would prove nothing, so it stops here.
            QVERIFY(limit.isActive());
            result = runDestroy({file}, {}, callbacks);
        }
        QCOMPARE(result.destroyed, 0);
        QCOMPARE(result.failed, 1);
        QCOMPARE(errors, QStringList{"Unable to delete file " + file});
        // The file keeps its full size; neither deletion nor truncation happened after the failed
        // pass.
        QCOMPARE(QFileInfo(file).size(), qint64(1 << 20));
    }

    void hardLinksNeedASecondAnswer_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no keeps the file") << false;
        QTest::newRow("yes destroys it") << true;
    }
    void hardLinksNeedASecondAnswer()
    {
        QFETCH(bool, answer);
        TestDir dir;
        const QString file = dir.createFile("file", "shared");
        const QString twin = dir.path("twin");
        // The second name raises the link count to two, which the question reports as "1 other
        // names".
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(twin).constData()),
                 0);
        QStringList asked;
        DestroyOptions options;
        // Records the question text built from the path and count the engine passes, and answers
        // with the row's value.
        options.confirmSharedContents = [&](const QString& path, qint64 others) {
            asked << sharedContentsQuestion(path, others);
            return answer;
        };
        const DestroyResult result = runDestroy({file}, options);
        QCOMPARE(asked, QStringList{file + " has 1 other names (hard links) that share its "
                                           "contents.\nOverwriting it destroys the contents under "
                                           "those names too.\nDo you want to overwrite it?"});
        QCOMPARE(result.kept, answer ? 0 : 1);
        QCOMPARE(result.destroyed, answer ? 1 : 0);
        QCOMPARE(QFile::exists(file), !answer);
        // Both names share the contents, so after a yes the twin reads six X's, one for each byte
        // of "shared".
        QCOMPARE(readAll(twin), answer ? QByteArray("XXXXXX") : QByteArray("shared"));
    }

    void cancelKeepsTheFile()
    {
        TestDir dir;
        const QString file = dir.createFile("file", "data");
        int passes = 0;
        DestroyOptions options;
        options.passDone = [&](const QString&, int) {
            ++passes;
        };
        ToolCallbacks callbacks;
        // Polled during the run; it asks to stop once three passes have reported.
        callbacks.cancelled = [&] {
            return passes == 3;
        };
        const DestroyResult result = runDestroy({file}, options, callbacks);
        QVERIFY(result.cancelled);
        QCOMPARE(passes, 3);
        // Cancelling after three passes keeps the file, already overwritten with four X's for the
        // four bytes of "data".
        QCOMPARE(readAll(file), QByteArray("XXXX"));
    }

    // A folder that reaches the engine anyway is reported and kept with all it holds; a link
    // to a folder is removed as a link.
    void foldersAreNeverDestroyed()
    {
        TestDir dir;
        const QString folder = dir.createDir("folder");
        const QString inside = dir.createFile("folder/inside", "keep");
        const QString link = dir.createSymlink(folder, "folder-link");
        QStringList errors;
        ToolCallbacks callbacks;
        callbacks.error = [&](const QString& text) {
            errors << text;
        };
        // The folder fails and the link to it counts as destroyed, which gives one of each.
        const DestroyResult result = runDestroy({folder, link}, {}, callbacks);
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.destroyed, 1);
        QCOMPARE(errors, QStringList{"Unable to delete file " + folder});
        QCOMPARE(readAll(inside), QByteArray("keep"));
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void selectionLeavesFolders()
    {
        TestDir dir;
        const QString folder = dir.createDir("folder");
        const QString file = dir.createFile("file");
        const QString folderLink = dir.createSymlink(folder, "folder-link");
        const QString fileLink = dir.createSymlink(file, "file-link");
        // Folders and links to folders are dropped, while files and links to files are kept in
        // their original order.
        QCOMPARE(withoutFolders({folder, file, folderLink, fileLink}),
                 QStringList({file, fileLink}));
    }

    void question_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("expected");
        // Even a count of 0 uses the plural "files", and without file system kinds there is no
        // warning sentence.
        QTest::newRow("none")
            << 0 << QStringList()
            << "You have selected 0 files to destroy.\nThere is NO WAY to recover "
               "destroyed files.\nDo you want to proceed?";
        // The kinds appear joined by ", " in the order given.
        QTest::newRow("copy on write")
            << 2 << QStringList{"btrfs", "nfs"}
            << "You have selected 2 files to destroy.\nThere is NO WAY to recover destroyed "
               "files.\nSome of them lie on a file system (btrfs, nfs) where overwriting does not "
               "reach the old data, which may stay on the disk.\nDo you want to proceed?";
    }
    void question()
    {
        QFETCH(int, count);
        QFETCH(QStringList, kinds);
        QFETCH(QString, expected);
        QCOMPARE(destroyQuestion(count, kinds), expected);
    }

    void copyOnWriteKinds_data()
    {
        QTest::addColumn<quint64>("magic");
        QTest::addColumn<QString>("kind");
        QTest::newRow("btrfs") << quint64(0x9123683E) << "btrfs";
        QTest::newRow("zfs") << quint64(0x2FC12FC1) << "zfs";
        QTest::newRow("nfs") << quint64(0x6969) << "nfs";
        QTest::newRow("cifs") << quint64(0xFF534D42) << "cifs";
        QTest::newRow("fuse") << quint64(0x65735546) << "fuse";
        // An empty kind means that file system gets no copy-on-write warning.
        QTest::newRow("ext4") << quint64(0xEF53) << "";
        QTest::newRow("xfs") << quint64(0x58465342) << "";
        QTest::newRow("tmpfs") << quint64(0x01021994) << "";
    }
    void copyOnWriteKinds()
    {
        QFETCH(quint64, magic);
        QFETCH(QString, kind);
        QCOMPARE(copyOnWriteKind(magic), kind);
    }

    // A file under /proc is expected to give no kind.
    void copyOnWriteOfAPath() { QCOMPARE(copyOnWriteFileSystem("/proc/self/status"), QString()); }
};

// Uses QCoreApplication after isolating HOME and the XDG folders, since these tests need no
// widgets.
TARNWICK_TEST_MAIN_CORE(TestDestroyFiles)
#include "tst_destroyfiles.moc"
