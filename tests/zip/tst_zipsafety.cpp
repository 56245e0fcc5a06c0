#include "FileSizeLimit.h"
#include "TestDir.h"
#include "TestMain.h"
#include "ZipTestSupport.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace ziptest;

namespace {
// Test data of a given size (stored, not deflated, where its size matters).
QByteArray noise(int size, quint32 variant)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((quint32(i) * 7919u + variant * 104729u) >> 3);
    return data;
}

// Collects the texts of the warnings and errors a run reports.
void collectProblems(TZipComponent& zip, QStringList& problems)
{
    zip.OnMessage = [&problems](int code, const QString& text) {
        if (code != 0)
            problems << text;
    };
}
} // namespace

// Adding to archives when the files change or fail under the run: what was in the archive
// and what was on disk must survive.
class TestZipSafety : public QObject
{
    Q_OBJECT

    static QStringList entryNames(const TZipComponent& zip)
    {
        QStringList names;
        for (const ZipDirEntry& entry : zip.Entries())
            names << entry.FileName;
        names.sort();
        return names;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Extracts every entry of the component's archive into `folder`.
    static void extractAll(TZipComponent& zip, const QString& folder)
    {
        QDir().mkpath(folder);
        zip.ExtrBaseDir = folder;
        zip.ExtrOptions = ExtrDirNames;
        zip.Extract();
    }

private slots:
    // A file meant to replace an entry that cannot be read (gone, or shorter than when it was
    // found) is not added, and the entry it would have replaced stays in the archive.
    void failedReplacementKeepsTheOldEntry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("file removed before it is read") << "remove";
        QTest::newRow("file shrinks before it is read") << "shrink";
        QTest::newRow("file turned into a pipe before it is read") << "pipe";
    }
    void failedReplacementKeepsTheOldEntry()
    {
        QFETCH(QString, change);
        TestDir dir;
        dir.createFile("a.txt", "old a");
        dir.createFile("b.txt", "b");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("r.zip"));
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"a.txt", "b.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 2);

        dir.createFile("a.txt", "new contents of a");
        dir.createFile("c.txt", "c");
        QStringList errors;
        collectProblems(zip, errors);
        zip.OnProgress = [&](int type, const QString& name, qint64) {
            if (type != 0 || name != "a.txt")
                return;
            if (change == "shrink") {
                QVERIFY(QFile::resize(dir.path("a.txt"), 3));
                return;
            }
            QVERIFY(QFile::remove(dir.path("a.txt")));
            if (change == "pipe")
                QCOMPARE(::mkfifo(QFile::encodeName(dir.path("a.txt")).constData(), 0600), 0);
        };
        zip.FSpecArgs = {"a.txt", "c.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        QVERIFY2(errors.size() == 1 && errors.first().contains("a.txt"),
                 qPrintable(errors.join('\n')));
        QCOMPARE(entryNames(zip), QStringList({"a.txt", "b.txt", "c.txt"}));
        zip.OnProgress = nullptr;
        extractAll(zip, dir.path("out"));
        QCOMPARE(zip.SuccessCount, 3);
        QCOMPARE(contents(dir.path("out/a.txt")), QByteArray("old a"));
        QCOMPARE(contents(dir.path("out/b.txt")), QByteArray("b"));
        QCOMPARE(contents(dir.path("out/c.txt")), QByteArray("c"));
    }

    // Moving into an archive deletes a file only as it was stored: one changed after it was
    // read stays, with its change.
    void moveKeepsFilesChangedAfterTheyWereStored()
    {
        TestDir dir;
        dir.createFile("one.txt", "1");
        dir.createFile("two.txt", "22");
        TZipComponent zip;
        prepare(zip);
        QStringList warnings;
        collectProblems(zip, warnings);
        zip.OnProgress = [&](int type, const QString& name, qint64) {
            if (type != 0 || name != "two.txt")
                return;
            QFile file(dir.path("one.txt"));
            QVERIFY(file.open(QIODevice::Append));
            file.write(" and more");
        };
        zip.setZipFilename(dir.path("m.zip"));
        zip.AddOptions = AddMove;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"one.txt", "two.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 2);
        QCOMPARE(contents(dir.path("one.txt")), QByteArray("1 and more"));
        QVERIFY(!QFileInfo::exists(dir.path("two.txt")));
        QVERIFY2(warnings.size() == 1 && warnings.first().contains("one.txt"),
                 qPrintable(warnings.join('\n')));
    }

    // Moving onto disk volumes: when the volumes cannot be written, the files already moved
    // into the temporary archive must not vanish with it.
    void failedSpanKeepsMovedFiles()
    {
        TestDir dir;
        dir.createFile("src/one.txt", "one");
        dir.createFile("src/two.txt", "two");
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        zip.TempDir = dir.createDir("temp");
        QStringList messages;
        zip.OnMessage = [&](int, const QString& text) {
            messages << text;
        };
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddDiskSpan | AddMove | AddRecurseDirs | AddDirNames;
        // Volumes smaller than the least a volume must hold: nothing can be written.
        zip.MaxVolumeSize = 1000;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 0);
        QCOMPARE(zip.ErrorCode, int(ZipMsg::NoFreeSpace));
        const QString kept = dir.path("set/backup.zip");
        QVERIFY2(messages.last().contains(kept), qPrintable(messages.join('\n')));
        TZipComponent reader;
        prepare(reader);
        reader.setZipFilename(kept);
        QCOMPARE(entryNames(reader), QStringList({"src/one.txt", "src/two.txt"}));
        extractAll(reader, dir.path("out"));
        QCOMPARE(contents(dir.path("out/src/one.txt")), QByteArray("one"));
        QCOMPARE(contents(dir.path("out/src/two.txt")), QByteArray("two"));
        QCOMPARE(QDir(dir.path("temp")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Adding the folder that holds the archive stores neither the archive nor its
    // temporary copy, whether the archive is new or already there.
    void archiveNeverStoresItself_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new archive") << false;
        QTest::newRow("archive already there") << true;
    }
    void archiveNeverStoresItself()
    {
        QFETCH(bool, existing);
        TestDir dir;
        dir.createFile("box/one.txt", "1");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("box/self.zip"));
        zip.AddOptions = AddRecurseDirs | AddDirNames | AddHiddenFiles;
        QDir::setCurrent(dir.path());
        if (existing) {
            zip.FSpecArgs = {"box/one.txt"};
            zip.Add();
            QCOMPARE(zip.SuccessCount, 1);
            dir.createFile("box/two.txt", "2");
        }
        zip.FSpecArgs = {"box"};
        zip.Add();
        QVERIFY(zip.SuccessCount > 0);
        QStringList expected = {"box/one.txt"};
        if (existing)
            expected << "box/two.txt";
        QCOMPARE(entryNames(zip), expected);
    }

    // Stored names never climb with "..": such an entry would be refused on extraction, and
    // after a move it would hold the only copy of the file.
    void storedNamesAreExtractable()
    {
        TestDir dir;
        dir.createFile("sub/one.txt", "1");
        dir.createDir("other");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("n.zip"));
        zip.AddOptions = AddMove | AddDirNames;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"other/../sub/one.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        QCOMPARE(entryNames(zip), QStringList{"sub/one.txt"});
        extractAll(zip, dir.path("out"));
        QCOMPARE(zip.SuccessCount, 1);
        QCOMPARE(contents(dir.path("out/sub/one.txt")), QByteArray("1"));
    }

    // Two files that would go in under one name (folder names left out): the second is
    // reported, not dropped silently, and a move keeps it. A file named twice is no clash.
    void nameClashesAreReported()
    {
        TestDir dir;
        dir.createFile("d/a/same.txt", "from a");
        dir.createFile("d/b/same.txt", "from b");
        TZipComponent zip;
        prepare(zip);
        QStringList warnings;
        collectProblems(zip, warnings);
        zip.setZipFilename(dir.path("c.zip"));
        zip.AddOptions = AddMove | AddRecurseDirs;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"d", "d/a/same.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        QCOMPARE(entryNames(zip), QStringList{"same.txt"});
        QVERIFY2(warnings.size() == 1 && warnings.first().contains("d/b/same.txt"),
                 qPrintable(warnings.join('\n')));
        QCOMPARE(contents(dir.path("d/b/same.txt")), QByteArray("from b"));
        QVERIFY(!QFileInfo::exists(dir.path("d/a/same.txt")));
    }

    // An archive reached through a link is updated where it lies; the link stays a link.
    void archiveThroughALinkIsUpdatedWhereItLies()
    {
        TestDir dir;
        dir.createFile("one.txt", "1");
        dir.createFile("two.txt", "2");
        dir.createDir("real");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("real/a.zip"));
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"one.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        dir.createSymlink(dir.path("real/a.zip"), "link.zip");
        zip.setZipFilename(dir.path("link.zip"));
        zip.FSpecArgs = {"two.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        QVERIFY(QFileInfo(dir.path("link.zip")).isSymLink());
        TZipComponent reader;
        prepare(reader);
        reader.setZipFilename(dir.path("real/a.zip"));
        QCOMPARE(entryNames(reader), QStringList({"one.txt", "two.txt"}));
        QCOMPARE(QDir(dir.path("real")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"a.zip"});
    }

    // An end record whose entry count has wrapped (a writer without Zip64 past 65535 entries
    // keeps only the low 16 bits) still gives every entry: extracting gets them all, and an
    // update keeps them all.
    void wrappedEntryCountKeepsEveryEntry()
    {
        TestDir dir;
        QByteArray data = makeZip({{"one.txt", "1"}, {"two.txt", "2"}, {"three.txt", "3"}});
        // The counts on this disk and in all, as 65537 entries would store them.
        const qsizetype end = data.size() - 22;
        data[end + 8] = 1;
        data[end + 9] = 0;
        data[end + 10] = 1;
        data[end + 11] = 0;
        const QString archive = dir.createFile("w.zip", data);
        dir.createFile("four.txt", "4");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(archive);
        extractAll(zip, dir.path("first"));
        QCOMPARE(zip.SuccessCount, 3);
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"four.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        QCOMPARE(entryNames(zip), QStringList({"four.txt", "one.txt", "three.txt", "two.txt"}));
        extractAll(zip, dir.path("second"));
        QCOMPARE(zip.SuccessCount, 4);
        QCOMPARE(contents(dir.path("second/two.txt")), QByteArray("2"));
        QCOMPARE(contents(dir.path("second/three.txt")), QByteArray("3"));
    }

    // A destination folder that is missing (or cannot be entered) stops the extract: the
    // entries must not land in whatever the current folder is, over its files.
    void missingDestinationExtractsNothing()
    {
        TestDir dir;
        const QString archive = dir.createFile("x.zip", makeZip({{"a.txt", "in zip"}}));
        dir.createFile("current/a.txt", "on disk");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(archive);
        QDir::setCurrent(dir.path("current"));
        zip.ExtrBaseDir = dir.path("missing");
        zip.ExtrOptions = ExtrOverWrite;
        zip.Extract();
        QCOMPARE(zip.SuccessCount, 0);
        QCOMPARE(zip.ErrorCode, int(ZipMsg::CannotCreate));
        QVERIFY(zip.ErrorMessage.contains(dir.path("missing")));
        QCOMPARE(contents(dir.path("current/a.txt")), QByteArray("on disk"));
        // Testing writes nothing and needs no destination.
        zip.ExtrOptions = ExtrTest;
        zip.Extract();
        QCOMPARE(zip.SuccessCount, 1);
    }

    // A volume set with a part missing, damaged or cut short: the entries that cannot be
    // read whole are not written at all, and the others are either whole or not there.
    void brokenVolumeSets_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a part missing") << "missing";
        QTest::newRow("a part damaged") << "damaged";
        QTest::newRow("a part cut short") << "short";
    }
    void brokenVolumeSets()
    {
        QFETCH(QString, damage);
        TestDir dir;
        QList<QByteArray> originals;
        for (int i = 0; i < 3; ++i) {
            originals << noise(120000, quint32(i) + 2);
            dir.createFile(QString("src/f%1.bin").arg(i), originals.last());
        }
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        zip.TempDir = dir.createDir("temp");
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddDiskSpan | AddRecurseDirs | AddDirNames;
        zip.AddCompLevel = 0;
        zip.MaxVolumeSize = 100000;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 3);
        const QString part = dir.path("set/backup002.zip");
        QFile volume(part);
        if (damage == "missing") {
            QVERIFY(volume.remove());
        } else if (damage == "short") {
            QVERIFY(volume.resize(volume.size() / 2));
        } else {
            QVERIFY(volume.open(QIODevice::ReadWrite));
            volume.seek(50000);
            volume.write(QByteArray(16, 'X'));
            volume.close();
        }
        zip.setZipFilename(dir.path("set/backup004.zip"));
        QCOMPARE(zip.Count(), 3);
        zip.ExtrBaseDir = dir.createDir("out");
        zip.ExtrOptions = ExtrDirNames;
        zip.Extract();
        QVERIFY(zip.SuccessCount < 3);
        QVERIFY(zip.ErrorCode != 0);
        int whole = 0;
        for (int i = 0; i < 3; ++i) {
            const QString name = dir.path(QString("out/src/f%1.bin").arg(i));
            if (!QFileInfo::exists(name))
                continue;
            QCOMPARE(contents(name), originals[i]);
            ++whole;
        }
        QCOMPARE(whole, zip.SuccessCount);
        QCOMPARE(QDir(dir.path("out/src")).entryList(QDir::Files | QDir::Hidden).size(), whole);
        QCOMPARE(QDir(dir.path("temp")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A write that fails only when a volume or the joined archive is closed (its last
    // buffered bytes) fails the step; the set is not reported as written or joined.
    void lateWriteErrorsFailSpanning_data()
    {
        QTest::addColumn<bool>("joining");
        QTest::newRow("writing the volumes") << false;
        QTest::newRow("joining the volumes") << true;
    }
    void lateWriteErrorsFailSpanning()
    {
        QFETCH(bool, joining);
        TestDir dir;
        dir.createFile("src/data.bin", noise(300000, 0));
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("plain.zip"));
        zip.AddCompLevel = 0;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src/data.bin"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        const qint64 size = QFileInfo(dir.path("plain.zip")).size();
        if (joining)
            QCOMPARE(zip.WriteSpan(dir.path("plain.zip"), dir.path("set/backup.zip")), 0);
        QString joined;
        int result = 0;
        {
            // Files may not grow past the end record: only its final write fails.
            const FileSizeLimit limit(rlim_t(size - 8));
            QVERIFY(limit.isActive());
            result = joining ? zip.ReadSpan(dir.path("set/backup001.zip"), dir.path("joined.zip"),
                                            joined)
                             : zip.WriteSpan(dir.path("plain.zip"), dir.path("set/backup.zip"));
        }
        QCOMPARE(result, -7);
        QVERIFY(joined.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.path("joined.zip")));
    }

    // Writes that fail part way (as on a full disk) leave the archive as it was when adding
    // to it, and no part of the file that did not fit when extracting.
    void failedWritesLeaveEverythingWhole_data()
    {
        QTest::addColumn<bool>("extracting");
        QTest::newRow("adding") << false;
        QTest::newRow("extracting") << true;
    }
    void failedWritesLeaveEverythingWhole()
    {
        QFETCH(bool, extracting);
        TestDir dir;
        dir.createFile("small.txt", "small");
        dir.createFile("big.bin", noise(300000, 1));
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("box/w.zip"));
        zip.AddCompLevel = 0;
        QDir().mkpath(dir.path("box"));
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = extracting ? QStringList{"small.txt", "big.bin"} : QStringList{"small.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, extracting ? 2 : 1);
        const QByteArray before = contents(dir.path("box/w.zip"));
        dir.createDir("out");
        {
            const FileSizeLimit limit(100000);
            QVERIFY(limit.isActive());
            if (extracting) {
                zip.ExtrBaseDir = dir.path("out");
                zip.Extract();
            } else {
                zip.FSpecArgs = {"big.bin"};
                zip.Add();
            }
        }
        QCOMPARE(zip.SuccessCount, extracting ? 1 : 0);
        QVERIFY(zip.ErrorCode != 0);
        QCOMPARE(contents(dir.path("box/w.zip")), before);
        QCOMPARE(QDir(dir.path("box")).entryList(QDir::Files | QDir::Hidden), QStringList{"w.zip"});
        QCOMPARE(QDir(dir.path("out")).entryList(QDir::Files | QDir::Hidden),
                 extracting ? QStringList{"small.txt"} : QStringList());
    }
};

TARNWICK_TEST_MAIN_CORE(TestZipSafety)
#include "tst_zipsafety.moc"
