/*
 * Drives FileOperation through copy, move, delete, trash and link on real folders made by TestDir,
 * using helpers from the fileoptest namespace. run executes one operation and returns its success.
 * Recorder collects progress, conflict questions and failures, and gives the conflict answers.
 * snapshot, rawNames and readBytes describe what ends up on disk. FileOpFaults injects write
 * errors, a cross-volume target and the absence of unnamed files, so failures can be checked to
 * leave source and destination as they were. Slots that cancel part-way build a FileOperation
 * directly and call cancel from the progress callback.
 */
#include "FileOpTestSupport.h"
#include "TestDir.h"
#include "TestMain.h"
#include "platform/FileOperation.h"
#include "platform/FileTrash.h"
#include "platform/TrashFolder.h"

#include <QDir>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fileoptest;

class TestFileOperation : public QObject
{
    Q_OBJECT
private slots:
    // Copies a folder holding a file with an old time and mode 0500, a 300000-byte file, an
    // absolute link pointing outside the tree and a relative link. The links are copied as links,
    // so outside/secret is never copied and both targets stay exactly as written.
    void copyKeepsTreeModesTimesAndLinks()
    {
        TestDir dir;
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        dir.createFile("src/top/a.txt", "alpha", old);
        dir.createFile("src/top/sub/b.bin", big(300000), old);
        dir.createFile("outside/secret", "not copied");
        dir.createSymlink(dir.path("outside"), "src/top/outlink");
        dir.createSymlink("sub/b.bin", "src/top/rellink");
        QFile::setPermissions(dir.path("src/top/a.txt"), QFile::ReadOwner | QFile::ExeOwner);
        dir.createDir("dst");
        const QStringList before = snapshot(dir.path("src"));

        Recorder recorder;
        QVERIFY(run(FileOpKind::Copy, {native(dir.path("src/top"))}, native(dir.path("dst")),
                    recorder));
        QVERIFY2(recorder.failures.isEmpty(), qPrintable(recorder.failures.join('\n')));
        QCOMPARE(snapshot(dir.path("dst")), before);
        QCOMPARE(snapshot(dir.path("src")), before);
        QCOMPARE(linkTarget(dir.path("dst/top/outlink")), dir.path("outside"));
        QCOMPARE(linkTarget(dir.path("dst/top/rellink")), QString("sub/b.bin"));
        QCOMPARE(modeOf(dir.path("dst/top/a.txt")), 0500);
        QCOMPARE(QFileInfo(dir.path("dst/top/sub/b.bin")).lastModified(), old);
        // Four files are counted: the two regular files and the two links. The bytes are 5 for
        // alpha plus 300000, which gives 300005, so the links add no bytes.
        QCOMPARE(recorder.last.filesDone, 4);
        QCOMPARE(recorder.last.filesTotal, 4);
        QCOMPARE(recorder.last.bytesDone, 300005);
        QCOMPARE(recorder.last.bytesTotal, 300005);
    }

    void moveWithinAndAcrossVolumes_data()
    {
        QTest::addColumn<bool>("crossVolume");
        QTest::newRow("same volume") << false;
        QTest::newRow("other volume") << true;
    }
    // crossVolume makes the destination count as another volume. Both rows must give the same
    // result: the folder, its dangling link included, arrives whole and both sources are gone.
    void moveWithinAndAcrossVolumes()
    {
        QFETCH(bool, crossVolume);
        TestDir dir;
        dir.createFile("src/folder/inner/x", big(5000));
        dir.createFile("src/file", "f");
        dir.createSymlink("/nonexistent", "src/folder/dangling");
        dir.createDir("dst");
        const QStringList folder = snapshot(dir.path("src/folder"));
        Recorder recorder;
        FileOpFaults faults;
        faults.crossVolume = crossVolume;
        QVERIFY(run(FileOpKind::Move,
                    {native(dir.path("src/folder")), native(dir.path("src/file"))},
                    native(dir.path("dst")), recorder, faults));
        QVERIFY(recorder.failures.isEmpty());
        QCOMPARE(snapshot(dir.path("dst/folder")), folder);
        QCOMPARE(readBytes(native(dir.path("dst/file"))), QByteArray("f"));
        QVERIFY(!exists(native(dir.path("src/folder"))));
        QVERIFY(!exists(native(dir.path("src/file"))));
    }

    void faultsLeaveEverythingAsItWas_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<qint64>("failAfter");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("unnamed");
        const int copy = int(FileOpKind::Copy);
        const int move = int(FileOpKind::Move);
        // failAfter is how many bytes are written before the injected errno, and 0 fails the very
        // first write. unnamed says whether unnamed files may be used, so both ways of writing a
        // new file are covered.
        QTest::newRow("copy file, write error") << copy << "file" << qint64(70000) << EIO << true;
        QTest::newRow("copy file, disk full") << copy << "file" << qint64(70000) << ENOSPC << true;
        QTest::newRow("copy file, disk full at once")
            << copy << "file" << qint64(0) << ENOSPC << true;
        // Failing after 150000 bytes lets one of the two 100000-byte files finish first, so a
        // completed file must be taken back as well.
        QTest::newRow("copy folder, disk full")
            << copy << "folder" << qint64(150000) << ENOSPC << true;
        QTest::newRow("move file across volumes, write error")
            << move << "file" << qint64(70000) << EIO << true;
        QTest::newRow("move folder across volumes, disk full")
            << move << "folder" << qint64(150000) << ENOSPC << true;
        QTest::newRow("copy file under a temporary name, write error")
            << copy << "file" << qint64(70000) << EIO << false;
        QTest::newRow("copy file under a temporary name, disk full at once")
            << copy << "file" << qint64(0) << ENOSPC << false;
        QTest::newRow("move file across volumes under a temporary name, disk full")
            << move << "file" << qint64(70000) << ENOSPC << false;
    }
    // crossVolume is forced so that moves also write data and can hit the fault. Whatever fails,
    // src and dst must match their snapshots, and exactly one failure must be reported, ending
    // with the errno text.
    void faultsLeaveEverythingAsItWas()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(qint64, failAfter);
        QFETCH(int, error);
        QFETCH(bool, unnamed);
        TestDir dir;
        dir.createFile("src/file", big(200000));
        dir.createFile("src/folder/one", big(100000));
        dir.createFile("src/folder/two/three", big(100000));
        dir.createFile("dst/existing", "keep");
        const QStringList source = snapshot(dir.path("src"));
        const QStringList destination = snapshot(dir.path("dst"));
        Recorder recorder;
        FileOpFaults faults;
        faults.failWriteAfter = failAfter;
        faults.writeError = error;
        faults.crossVolume = true;
        faults.noUnnamedFiles = !unnamed;
        QVERIFY(!run(FileOpKind(kind), {native(dir.path("src/" + item))}, native(dir.path("dst")),
                     recorder, faults));
        QCOMPARE(snapshot(dir.path("src")), source);
        QCOMPARE(snapshot(dir.path("dst")), destination);
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY2(recorder.failures.first().endsWith(": " + ErrnoText(error)),
                 qPrintable(recorder.failures.first()));
    }

    // The write fails after 50000 of the 100000 bytes, and the old dst/file must still be there,
    // checked through the hash of its contents. A second run without faults then replaces it
    // completely.
    void replaceKeepsTheOldFileUntilTheNewIsComplete()
    {
        TestDir dir;
        dir.createFile("src/file", big(100000));
        dir.createFile("dst/file", "old contents");
        Recorder recorder;
        recorder.answer = ConflictChoice::Replace;
        FileOpFaults faults;
        faults.failWriteAfter = 50000;
        faults.writeError = ENOSPC;
        QVERIFY(!run(FileOpKind::Copy, {native(dir.path("src/file"))}, native(dir.path("dst")),
                     recorder, faults));
        QCOMPARE(recorder.conflicts, 1);
        QCOMPARE(snapshot(dir.path("dst")),
                 QStringList{"file = " + QString::number(qHash(QByteArray("old contents")))});

        Recorder again;
        again.answer = ConflictChoice::Replace;
        QVERIFY(
            run(FileOpKind::Copy, {native(dir.path("src/file"))}, native(dir.path("dst")), again));
        QCOMPARE(readBytes(native(dir.path("dst/file"))), big(100000));
    }

    // There are two files of 3 MiB each. Cancelling once more than 4 MiB has been written lands
    // inside the second file, after the first has finished. So a completed copy must be removed
    // too, without reporting a failure, and dst keeps only its existing file.
    void cancelLeavesNothing()
    {
        TestDir dir;
        dir.createFile("src/folder/a", big(3 << 20));
        dir.createFile("src/folder/b", big(3 << 20));
        dir.createFile("dst/existing", "keep");
        const QStringList destination = snapshot(dir.path("dst"));
        Recorder recorder;
        // Built directly rather than through run, so the progress callback can reach it and
        // cancel.
        FileOperation operation(FileOpKind::Copy, {native(dir.path("src/folder"))},
                                native(dir.path("dst")), recorder);
        FileOpFaults faults;
        faults.crossVolume = true;
        operation.setFaults(faults);
        recorder.onProgress = [&](const FileOpProgress& progress) {
            if (progress.bytesDone > (4 << 20))
                operation.cancel();
        };
        QVERIFY(!operation.run());
        QVERIFY(operation.cancelled());
        QVERIFY(recorder.failures.isEmpty());
        QCOMPARE(snapshot(dir.path("dst")), destination);
        QCOMPARE(readBytes(native(dir.path("src/folder/b"))), big(3 << 20));
    }

    void newFilesShowOnlyWhenComplete_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("unnamed file") << true << false;
        QTest::newRow("unnamed file, cancelled") << true << true;
        QTest::newRow("temporary name") << false << false;
        QTest::newRow("temporary name, cancelled") << false << true;
    }
    void newFilesShowOnlyWhenComplete()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, cancel);
        TestDir dir;
        const QDateTime old(QDate(2003, 4, 5), QTime(6, 7, 8));
        dir.createFile("src/file.bin", big(3 << 20), old);
        QFile::setPermissions(dir.path("src/file.bin"), QFile::ReadOwner | QFile::ReadGroup);
        dir.createDir("dst");
        // Rows that use unnamed files need the file system to support them, and are skipped where
        // the destination cannot make them.
        if (unnamed && !hasUnnamedFiles(dir.path("dst")))
            QSKIP("The test folder's file system makes no unnamed files.");
        Recorder recorder;
        FileOperation operation(FileOpKind::Copy, {native(dir.path("src/file.bin"))},
                                native(dir.path("dst")), recorder);
        FileOpFaults faults;
        faults.noUnnamedFiles = !unnamed;
        operation.setFaults(faults);
        // What the folder holds once the data is written but before the file is done.
        QList<QByteArray> midway;
        bool looked = false;
        recorder.onProgress = [&](const FileOpProgress& progress) {
            // Looks once, at the first progress with bytes written and no file finished yet. With
            // unnamed files the folder must still look empty; otherwise it must hold one name
            // starting with .tarnwick-.
            if (looked || progress.bytesDone == 0 || progress.filesDone > 0)
                return;
            looked = true;
            midway = rawNames(dir.path("dst"));
            if (cancel)
                operation.cancel();
        };
        // run fails exactly in the cancelled rows, and even then must report no failures.
        QCOMPARE(operation.run(), !cancel);
        QVERIFY(looked);
        QVERIFY2(recorder.failures.isEmpty(), qPrintable(recorder.failures.join('\n')));
        if (unnamed) {
            QCOMPARE(midway, QList<QByteArray>());
        } else {
            QCOMPARE(midway.size(), 1);
            QVERIFY2(midway.first().startsWith(".tarnwick-"), midway.first().constData());
        }
        if (cancel) {
            QCOMPARE(rawNames(dir.path("dst")), QList<QByteArray>());
            return;
        }
        QCOMPARE(rawNames(dir.path("dst")), QList<QByteArray>{"file.bin"});
        QCOMPARE(readBytes(native(dir.path("dst/file.bin"))), big(3 << 20));
        // The finished file keeps the source's mode 0440 and its modification time, and the last
        // progress names it by its final name.
        QCOMPARE(modeOf(dir.path("dst/file.bin")), 0440);
        QCOMPARE(QFileInfo(dir.path("dst/file.bin")).lastModified(), old);
        QCOMPARE(recorder.last.filesDone, 1);
        QCOMPARE(recorder.last.currentName, QByteArray("file.bin"));
    }

    void conflicts_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("forAll");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("aContents");
        // dst already holds a.txt, a (2).txt and b. Skip asks twice and changes nothing, and
        // keep-both must pass over the taken number: a.txt arrives as a (3).txt and b as b (2).
        QTest::newRow("skip") << int(ConflictChoice::Skip) << false << 2
                              << QStringList{"a.txt", "a (2).txt", "b"} << QByteArray("old a");
        // Answering for all covers b as well, so only one question is asked.
        QTest::newRow("replace for all")
            << int(ConflictChoice::Replace) << true << 1 << QStringList{"a.txt", "a (2).txt", "b"}
            << QByteArray("new a");
        QTest::newRow("keep both")
            << int(ConflictChoice::KeepBoth) << false << 2
            << QStringList{"a.txt", "a (2).txt", "a (3).txt", "b", "b (2)"} << QByteArray("old a");
        // Cancel at the first question ends the run, so b is never asked about and dst keeps its
        // old contents.
        QTest::newRow("cancel") << int(ConflictChoice::Cancel) << false << 1
                                << QStringList{"a.txt", "a (2).txt", "b"} << QByteArray("old a");
    }
    void conflicts()
    {
        QFETCH(int, answer);
        QFETCH(bool, forAll);
        QFETCH(int, questions);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, aContents);
        TestDir dir;
        dir.createFile("src/a.txt", "new a");
        dir.createFile("src/b", "new b");
        dir.createFile("dst/a.txt", "old a");
        dir.createFile("dst/a (2).txt", "older a");
        dir.createFile("dst/b", "old b");
        Recorder recorder;
        recorder.answer = ConflictChoice(answer);
        recorder.answerForAll = forAll;
        run(FileOpKind::Copy, {native(dir.path("src/a.txt")), native(dir.path("src/b"))},
            native(dir.path("dst")), recorder);
        QCOMPARE(recorder.conflicts, questions);
        QList<QByteArray> expected;
        for (const QString& name : names)
            expected << name.toUtf8();
        // The expected names are sorted because the comparison with rawNames depends on order.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rawNames(dir.path("dst")), expected);
        QCOMPARE(readBytes(native(dir.path("dst/a.txt"))), aContents);
        QCOMPARE(readBytes(native(dir.path("dst/a (2).txt"))), QByteArray("older a"));
        QVERIFY(recorder.failures.isEmpty());
    }

    void replacingAcrossKindsIsRefused_data()
    {
        QTest::addColumn<QString>("folderSide");
        QTest::newRow("file over folder") << "dst";
        QTest::newRow("folder over file") << "src";
    }
    // Replace is the answer, yet neither a file over a folder nor a folder over a file goes ahead.
    // The move fails with one failure, and dst and src/item are left untouched.
    void replacingAcrossKindsIsRefused()
    {
        QFETCH(QString, folderSide);
        TestDir dir;
        const QString other = folderSide == "src" ? "dst" : "src";
        dir.createFile(folderSide + "/item/inside", "in folder");
        dir.createFile(other + "/item", "a file");
        const QStringList destination = snapshot(dir.path("dst"));
        Recorder recorder;
        recorder.answer = ConflictChoice::Replace;
        QVERIFY(!run(FileOpKind::Move, {native(dir.path("src/item"))}, native(dir.path("dst")),
                     recorder));
        QCOMPARE(recorder.failures.size(), 1);
        QCOMPARE(snapshot(dir.path("dst")), destination);
        QVERIFY(exists(native(dir.path("src/item"))));
    }

    void replacingAFolderMergesIt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("crossVolume");
        QTest::newRow("move") << int(FileOpKind::Move) << false;
        QTest::newRow("move across volumes") << int(FileOpKind::Move) << true;
        QTest::newRow("copy") << int(FileOpKind::Copy) << false;
    }
    // Replacing a folder with a folder merges the two: dst/f keeps old, gains new, and both takes
    // the source's contents. This holds for a move, a cross-volume move and a copy.
    void replacingAFolderMergesIt()
    {
        QFETCH(int, kind);
        QFETCH(bool, crossVolume);
        FileOpFaults faults;
        faults.crossVolume = crossVolume;
        TestDir dir;
        dir.createFile("src/f/new", "n");
        dir.createFile("src/f/both", "from src");
        dir.createFile("dst/f/old", "o");
        dir.createFile("dst/f/both", "from dst");
        Recorder recorder;
        recorder.answer = ConflictChoice::Replace;
        recorder.answerForAll = true;
        const QStringList source = snapshot(dir.path("src"));
        QVERIFY(run(FileOpKind(kind), {native(dir.path("src/f"))}, native(dir.path("dst")),
                    recorder, faults));
        QCOMPARE(QDir(dir.path("dst/f")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"both", "new", "old"}));
        QCOMPARE(readBytes(native(dir.path("dst/f/both"))), QByteArray("from src"));
        if (FileOpKind(kind) == FileOpKind::Move)
            QVERIFY(!exists(native(dir.path("src/f"))));
        else
            QCOMPARE(snapshot(dir.path("src")), source);
    }

    void folderIntoItselfIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::newRow("copy into itself") << int(FileOpKind::Copy) << "f";
        QTest::newRow("copy into its subfolder") << int(FileOpKind::Copy) << "f/sub";
        QTest::newRow("move into its subfolder") << int(FileOpKind::Move) << "f/sub";
    }
    // The target is the folder itself or a folder inside it. The single failure must contain
    // "inside", and nothing on disk may change.
    void folderIntoItselfIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, target);
        TestDir dir;
        dir.createFile("f/sub/x", "x");
        const QStringList before = snapshot(dir.path());
        Recorder recorder;
        QVERIFY(
            !run(FileOpKind(kind), {native(dir.path("f"))}, native(dir.path(target)), recorder));
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY(recorder.failures.first().contains("inside"));
        QCOMPARE(snapshot(dir.path()), before);
    }

    // Copying into the folder the file already sits in makes a numbered copy without asking.
    void copyIntoItsOwnFolderKeepsBoth()
    {
        TestDir dir;
        dir.createFile("a.txt", "a");
        Recorder recorder;
        QVERIFY(run(FileOpKind::Copy, {native(dir.path("a.txt"))}, native(dir.path()), recorder));
        QCOMPARE(recorder.conflicts, 0);
        QCOMPARE(readBytes(native(dir.path("a (2).txt"))), QByteArray("a"));
    }

    // Each name is tried both with and without unnamed files. The last name is one x followed by
    // 127 two-byte characters, which gives 1 + 254 = 255 bytes, the same length as the two names
    // before it.
    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("unnamed");
        const std::pair<const char*, QByteArray> names[] = {
            {"newline", "line\nbreak"},
            {"leading dash", "-rf"},
            {"invalid utf-8", "bad\xff\xfe name"},
            {"255 bytes", QByteArray(255, 'n')},
            {"255 bytes, nearly all of them extension", "a." + QByteArray(253, 'x')},
            {"255 bytes of two-byte characters", "x" + QString(127, QChar(0xe9)).toUtf8()}};
        for (const auto& [row, name] : names) {
            QTest::newRow(row) << name << true;
            QTest::addRow("%s, temporary name", row) << name << false;
        }
    }
    void hostileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, unnamed);
        TestDir dir;
        dir.createDir("src");
        dir.createDir("dst");
        dir.createDir("moved");
        // Paths are joined as raw bytes, so names that are not valid UTF-8 reach the file system
        // unchanged.
        const QByteArray src = native(dir.path("src/")) + name;
        writeBytes(src, "payload");
        Recorder recorder;
        FileOpFaults faults;
        faults.noUnnamedFiles = !unnamed;
        QVERIFY(run(FileOpKind::Copy, {src}, native(dir.path("dst")), recorder, faults));
        QCOMPARE(readBytes(native(dir.path("dst/")) + name), QByteArray("payload"));
        // A second copy keeps both, still within the name limit.
        recorder.answer = ConflictChoice::KeepBoth;
        QVERIFY(run(FileOpKind::Copy, {src}, native(dir.path("dst")), recorder, faults));
        QCOMPARE(rawNames(dir.path("dst")).size(), 2);
        QVERIFY(run(FileOpKind::Move, {native(dir.path("dst/")) + name}, native(dir.path("moved")),
                    recorder, faults));
        QCOMPARE(readBytes(native(dir.path("moved/")) + name), QByteArray("payload"));
        // Trash and delete take no destination.
        QVERIFY(run(FileOpKind::Trash, {native(dir.path("moved/")) + name}, {}, recorder));
        QVERIFY(!exists(native(dir.path("moved/")) + name));
        QVERIFY(run(FileOpKind::Delete, {src}, {}, recorder));
        QVERIFY(!exists(src));
        QVERIFY2(recorder.failures.isEmpty(), qPrintable(recorder.failures.join('\n')));
    }

    // Two files with the same name are trashed. The second gets a numbered name instead of
    // overwriting the first. Each info file holds the original path with its space
    // percent-encoded, and parses back to the byte path with a deletion time within a minute of
    // now.
    void trashWritesInfoFirstAndNeverOverwrites()
    {
        TestDir dir;
        dir.createFile("a/same name.txt", "first");
        dir.createFile("b/same name.txt", "second");
        Recorder recorder;
        QVERIFY(run(FileOpKind::Trash, {native(dir.path("a/same name.txt"))}, {}, recorder));
        QVERIFY(run(FileOpKind::Trash, {native(dir.path("b/same name.txt"))}, {}, recorder));
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        QCOMPARE(readBytes(native(trash + "/files/same name.txt")), QByteArray("first"));
        QCOMPARE(readBytes(native(trash + "/files/same name (2).txt")), QByteArray("second"));
        for (const auto& [name, origin] :
             {std::pair{QString("same name.txt"), QString("a/same name.txt")},
              std::pair{QString("same name (2).txt"), QString("b/same name.txt")}}) {
            const QByteArray text = readBytes(native(trash + "/info/" + name + ".trashinfo"));
            QVERIFY2(text.startsWith("[Trash Info]\nPath=/"), text.constData());
            QVERIFY(text.contains("same%20name.txt"));
            TrashInfo info;
            QVERIFY(ParseTrashInfo(text, {}, info));
            QCOMPARE(info.originalPath, native(dir.path(origin)));
            QVERIFY(qAbs(info.deletionDate.secsTo(QDateTime::currentDateTime())) < 60);
        }
        // The trash folder itself ends up private to the user, with mode 0700.
        QCOMPARE(modeOf(trash), 0700);
    }

    void trashSkipsStrayItemsAndShortensLongNames()
    {
        TestDir dir;
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
        // An item left in files/ without its info file must not be overwritten.
        QDir().mkpath(trash + "/files");
        QDir().mkpath(trash + "/info");
        writeBytes(native(trash + "/files/stray"), "stray");
        dir.createFile("stray", "mine");
        const QByteArray longName(255, 'L');
        writeBytes(native(dir.path()) + '/' + longName, "long");
        Recorder recorder;
        QVERIFY(run(FileOpKind::Trash,
                    {native(dir.path("stray")), native(dir.path()) + '/' + longName}, {},
                    recorder));
        // The stray item is left as it was, and the new item takes the next free number instead.
        QCOMPARE(readBytes(native(trash + "/files/stray")), QByteArray("stray"));
        QCOMPARE(readBytes(native(trash + "/files/stray (2)")), QByteArray("mine"));
        QVERIFY(!exists(native(trash + "/info/stray.trashinfo")));
        // The 255-byte name is cut to 245 bytes in the trash, so the info name with its 10-byte
        // .trashinfo suffix also stays within 255 bytes. The info file still records the full
        // original name.
        const QByteArray shortened(245, 'L');
        QCOMPARE(readBytes(native(trash + "/files/") + shortened), QByteArray("long"));
        TrashInfo info;
        QVERIFY(ParseTrashInfo(readBytes(native(trash + "/info/") + shortened + ".trashinfo"), {},
                               info));
        QCOMPARE(info.originalPath, native(dir.path()) + '/' + longName);
    }

    void volumeTrashNeedsARealStickyFolder_data()
    {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<bool>("usesShared");
        QTest::newRow("sticky .Trash") << "sticky" << true;
        QTest::newRow(".Trash without sticky bit") << "plain" << false;
        QTest::newRow(".Trash as link to a sticky folder") << "link" << false;
        QTest::newRow("no .Trash") << "none" << false;
    }
    // A shared .Trash at the volume's top is used, as .Trash/<uid>, only in the sticky row. A
    // folder without the sticky bit, a link to a sticky folder, or no folder at all each fall back
    // to .Trash-<uid>. Either way the chosen folder is 0700 with files and info inside.
    void volumeTrashNeedsARealStickyFolder()
    {
        QFETCH(QString, shared);
        QFETCH(bool, usesShared);
        TestDir dir;
        const QString top = dir.createDir("volume");
        dir.createDir("elsewhere");
        ::chmod(native(dir.path("elsewhere")).constData(), 01777);
        if (shared == "sticky" || shared == "plain") {
            dir.createDir("volume/.Trash");
            ::chmod(native(top + "/.Trash").constData(), shared == "sticky" ? 01777 : 0777);
        } else if (shared == "link") {
            dir.createSymlink(dir.path("elsewhere"), "volume/.Trash");
        }
        TrashTarget target;
        QVERIFY(VolumeTrash(native(top), target));
        const QString uid = QString::number(::getuid());
        QCOMPARE(QFile::decodeName(target.trashDir),
                 usesShared ? top + "/.Trash/" + uid : top + "/.Trash-" + uid);
        QCOMPARE(modeOf(QFile::decodeName(target.trashDir)), 0700);
        QVERIFY(QFileInfo(QFile::decodeName(target.trashDir) + "/files").isDir());
        QVERIFY(QFileInfo(QFile::decodeName(target.trashDir) + "/info").isDir());
        // Nothing may be created through the link in the folder it points to.
        QVERIFY(!QFileInfo::exists(dir.path("elsewhere/") + uid));
        // Items of a volume's trash are stored relative to the volume's top.
        const QByteArray text = TrashInfoText(native(top) + "/sub/x y", native(top),
                                              QDateTime({2024, 5, 6}, {7, 8, 9}));
        // The path is relative with its space escaped, and the date is written without a time
        // zone.
        QCOMPARE(text,
                 QByteArray("[Trash Info]\nPath=sub/x%20y\nDeletionDate=2024-05-06T07:08:09\n"));
    }

    // gone holds a link to keep. Deleting gone removes the link itself, and keep/precious must
    // survive.
    void deleteRemovesLinksNotTheirTargets()
    {
        TestDir dir;
        dir.createFile("keep/precious", "p");
        dir.createFile("gone/sub/file", "f");
        dir.createSymlink(dir.path("keep"), "gone/link");
        Recorder recorder;
        QVERIFY(run(FileOpKind::Delete, {native(dir.path("gone"))}, {}, recorder));
        QVERIFY(!exists(native(dir.path("gone"))));
        QCOMPARE(readBytes(native(dir.path("keep/precious"))), QByteArray("p"));
    }

    // An empty destination puts the link beside its target. The second run with the same prefix
    // gets a number before the extension: Link to target (2).txt.
    void linkMakesNumberedLinks()
    {
        TestDir dir;
        dir.createFile("target.txt", "t");
        Recorder recorder;
        for (int i = 0; i < 2; ++i) {
            FileOperation operation(FileOpKind::Link, {native(dir.path("target.txt"))}, {},
                                    recorder);
            operation.setLinkPrefix("Link to ");
            QVERIFY(operation.run());
        }
        QCOMPARE(QFileInfo(dir.path("Link to target.txt")).symLinkTarget(), dir.path("target.txt"));
        QCOMPARE(QFileInfo(dir.path("Link to target (2).txt")).symLinkTarget(),
                 dir.path("target.txt"));
    }

    void itemsFromSeveralFolders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("copy") << int(FileOpKind::Copy);
        QTest::newRow("move") << int(FileOpKind::Move);
    }
    // Items from two folders, one of them a folder, go to one destination. Three files are
    // counted, and the sources remain only for a copy.
    void itemsFromSeveralFolders()
    {
        QFETCH(int, kind);
        TestDir dir;
        dir.createFile("a/one", "1");
        dir.createFile("b/two", "2");
        dir.createFile("a/three/four", "4");
        dir.createDir("dst");
        Recorder recorder;
        QVERIFY(
            run(FileOpKind(kind),
                {native(dir.path("a/one")), native(dir.path("b/two")), native(dir.path("a/three"))},
                native(dir.path("dst")), recorder));
        QCOMPARE(readBytes(native(dir.path("dst/one"))), QByteArray("1"));
        QCOMPARE(readBytes(native(dir.path("dst/two"))), QByteArray("2"));
        QCOMPARE(readBytes(native(dir.path("dst/three/four"))), QByteArray("4"));
        QCOMPARE(exists(native(dir.path("a/one"))), FileOpKind(kind) == FileOpKind::Copy);
        QCOMPARE(exists(native(dir.path("b/two"))), FileOpKind(kind) == FileOpKind::Copy);
        QCOMPARE(recorder.last.filesDone, 3);
    }

    // The missing destination is reported once for the whole run, not once per item, with its path
    // and the ENOENT text, and nothing is created.
    void missingDestinationIsReportedOnce()
    {
        TestDir dir;
        dir.createFile("src/a", "a");
        dir.createFile("src/b", "b");
        const QStringList before = snapshot(dir.path());
        Recorder recorder;
        QVERIFY(!run(FileOpKind::Copy, {native(dir.path("src/a")), native(dir.path("src/b"))},
                     native(dir.path("gone")), recorder));
        QCOMPARE(recorder.failures, QStringList{dir.path("gone") + ": " + ErrnoText(ENOENT)});
        QCOMPARE(snapshot(dir.path()), before);
    }

    // A missing source fails under its own name, while the other item is still copied.
    void missingSourceIsReportedByName()
    {
        TestDir dir;
        dir.createFile("there", "t");
        dir.createDir("dst");
        Recorder recorder;
        QVERIFY(!run(FileOpKind::Copy, {native(dir.path("gone")), native(dir.path("there"))},
                     native(dir.path("dst")), recorder));
        QCOMPARE(recorder.failures, QStringList{dir.path("gone") + ": " + ErrnoText(ENOENT)});
        QCOMPARE(readBytes(native(dir.path("dst/there"))), QByteArray("t"));
    }
};

TARNWICK_TEST_MAIN_CORE(TestFileOperation)
#include "tst_fileoperation.moc"
