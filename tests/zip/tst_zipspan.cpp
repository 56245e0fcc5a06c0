/*
 * Tests for writing archives across numbered volume files and joining them again. Each slot fills
 * a TestDir, adds with AddDiskSpan under a volume size or a stubbed VolumeInfoOf, then checks the
 * volume files, the directory read back through a numbered volume, and the results of extracting
 * or ReadSpan. OnAskDisk callbacks count or record the prompts the component raises.
 * setZipFilename switches between the base name used for writing and a numbered volume used for
 * reading. The current folder is set to the TestDir so that relative FSpecArgs resolve inside it.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "ZipTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace ziptest;

// Archives written across numbered volume files and joined again.
class TestZipSpan : public QObject
{
    Q_OBJECT

    static QByteArray randomBytes(int size)
    {
        // Each call starts a fresh generator at seed 42, so the bytes repeat from call to call and
        // from run to run.
        QRandomGenerator generator(42);
        QByteArray data(size, '\0');
        for (char& c : data)
            c = char(generator.bounded(256));
        return data;
    }

    // Source files whose archive is about 3 000 000 bytes (random data does not shrink).
    static void fillSource(TestDir& dir)
    {
        dir.createFile("src/a.bin", randomBytes(1500000));
        // The hex text is twice the input's length and is cut back to 1,000,000 bytes; its bytes
        // take only the 16 hex digit values.
        dir.createFile("src/b.bin", randomBytes(1000000).toHex().left(1000000));
        // right() of the whole length keeps all 1,400,000 bytes.
        dir.createFile("src/c.bin", randomBytes(1400000).right(1400000));
    }

    static QStringList volumes(const QString& folder)
    {
        // A name sort puts the zero-padded numbers in volume order; the pattern would also match
        // backup.zip itself.
        return QDir(folder).entryList({"backup*.zip"}, QDir::Files, QDir::Name);
    }

private slots:
    void fixedDriveVolumes()
    {
        TestDir dir;
        fillSource(dir);
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        int prompts = 0;
        zip.OnAskDisk = [&](const QString&) {
            // The increment makes this true on every call, so every prompt is accepted but
            // counted; the check below expects no prompt for a fixed drive.
            return ++prompts > 0;
        };
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddDiskSpan | AddRecurseDirs | AddDirNames;
        zip.AddCompLevel = 0;
        // With 10,000 bytes kept free on the first disk, backup001 holds 990,000 bytes and the
        // next volume a full 1,000,000, as the size checks below expect.
        zip.MaxVolumeSize = 1000000;
        zip.KeepFreeOnDisk1 = 10000;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 3);
        QCOMPARE(prompts, 0);
        const QStringList names = volumes(dir.path("set"));
        QCOMPARE(names,
                 QStringList({"backup001.zip", "backup002.zip", "backup003.zip", "backup004.zip"}));
        QCOMPARE(QFileInfo(dir.path("set/backup001.zip")).size(), 990000);
        QCOMPARE(QFileInfo(dir.path("set/backup002.zip")).size(), 1000000);
        // The last volume lists the whole set; no local header is split from its name and extra.
        zip.setZipFilename(dir.path("set/backup004.zip"));
        QCOMPARE(zip.Count(), 3);
        QVERIFY(zip.IsSpanned());
        for (const ZipDirEntry& entry : zip.Entries()) {
            const QString volume = dir.path(
                QString("set/backup%1.zip").arg(entry.DiskNumberStart + 1, 3, 10, QChar('0')));
            // 30 is the fixed size of a local header. DiskNumberStart counts from 0, so disk 0
            // maps to backup001.zip, and the header with its name and extra must end inside that
            // volume.
            QVERIFY(entry.LocalHeaderOffset + 30 + entry.FileNameLength + entry.ExtraFieldLength <=
                    QFileInfo(volume).size());
        }
        // Extracting joins the set first.
        dir.createDir("out");
        zip.ExtrBaseDir = dir.path("out");
        zip.ExtrOptions = ExtrDirNames;
        zip.Extract();
        QCOMPARE(zip.SuccessCount, 3);
        for (const QString name : {"a.bin", "b.bin", "c.bin"}) {
            QFile original(dir.path("src/" + name)), copy(dir.path("out/src/" + name));
            QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
            QVERIFY(original.readAll() == copy.readAll());
        }
        // An unattended run does not overwrite volumes that are there.
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.FSpecArgs = {"src"};
        // backup001 to backup004 are still there, so this add writes nothing and stops with
        // NeedsUser.
        zip.Add();
        QCOMPARE(zip.SuccessCount, 0);
        QCOMPARE(zip.ErrorCode, int(ZipMsg::NeedsUser));
    }

    void firstVolumeChosen()
    {
        TestDir dir;
        fillSource(dir);
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddDiskSpan | AddRecurseDirs | AddDirNames;
        zip.MaxVolumeSize = 1500000;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 3);
        zip.setZipFilename(dir.path("set/backup001.zip"));
        // The first volume has no directory to list, so Count is 0 and FirstFileOfSet names the
        // cause.
        QCOMPARE(zip.Count(), 0);
        QCOMPARE(zip.ErrorCode, int(ZipMsg::FirstFileOfSet));
        QString joined;
        // ReadSpan fails with -7 whether it is given the first or the second volume, and leaves
        // `joined` empty; for the second, the message is NthDiskOfSet with 2 put in place of %d.
        QCOMPARE(zip.ReadSpan(dir.path("set/backup001.zip"), dir.path(), joined), -7);
        QCOMPARE(zip.ErrorCode, int(ZipMsg::FirstDiskOfSet));
        QVERIFY(joined.isEmpty());
        QCOMPARE(zip.ReadSpan(dir.path("set/backup002.zip"), dir.path(), joined), -7);
        QCOMPARE(zip.ErrorMessage, zipMessageText(ZipMsg::NthDiskOfSet).replace("%d", "2"));
    }

    // A local header giving 0 as the compressed size is copied with the central size.
    void zeroLocalSize()
    {
        TestDir dir;
        dir.createFile("src/one.txt", QByteArray(100000, 'o'));
        dir.createFile("src/two.txt", QByteArray(100000, 't'));
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddDiskSpan | AddRecurseDirs | AddDirNames;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 2);
        QFile volume(dir.path("set/backup001.zip"));
        QVERIFY(volume.open(QIODevice::ReadWrite));
        QByteArray data = volume.readAll();
        // Each local header begins "PK\3\4" and holds its compressed size at offset 18; zeroing
        // those 4 bytes in every header leaves only the central sizes to go by.
        for (qsizetype at = data.indexOf("PK\x03\x04"); at >= 0;
             at = data.indexOf("PK\x03\x04", at + 4))
            data.replace(at + 18, 4, QByteArray(4, '\0'));
        volume.seek(0);
        volume.write(data);
        volume.close();
        zip.setZipFilename(dir.path("set/backup001.zip"));
        // The set still lists both entries, and the test extract succeeds for both.
        QCOMPARE(zip.Count(), 2);
        zip.ExtrOptions = ExtrTest;
        zip.Extract();
        QCOMPARE(zip.SuccessCount, 2);
    }

    void removablePrompts_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("firstPrompt");
        // A nonzero total size makes the first prompt name the volume count ("of 3"); with 0 the
        // count is left out.
        QTest::newRow("diskette") << 1457664.0 << "Please insert disk volume 1 of 3";
        QTest::newRow("no diskette") << 0.0 << "Please insert disk volume 1";
    }
    void removablePrompts()
    {
        QFETCH(double, total);
        QFETCH(QString, firstPrompt);
        TestDir dir;
        fillSource(dir);
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        zip.Unattended = false;
        QStringList prompts;
        zip.OnAskDisk = [&](const QString& text) {
            prompts << text;
            return true;
        };
        zip.VolumeInfoOf = [&](const QString&) {
            // Every path reads as a removable drive, so each new volume asks for a disk.
            return VolumeInfo{VolumeKind::Removable, total, 1457664.0};
        };
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddDiskSpan | AddRecurseDirs | AddDirNames;
        zip.AddCompLevel = 0;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 3);
        QVERIFY(!prompts.isEmpty());
        QVERIFY2(prompts.first().startsWith(firstPrompt + "\nin drive: /"),
                 qPrintable(prompts.first()));
        QCOMPARE(volumes(dir.path("set")).size(), 3);
        // One prompt per volume: three volumes, three prompts.
        QCOMPARE(prompts.size(), 3);
    }

    void notEnoughSpace()
    {
        TestDir dir;
        dir.createFile("src/one.txt", "one");
        dir.createDir("set");
        TZipComponent zip;
        prepare(zip);
        zip.Unattended = false;
        QStringList prompts;
        zip.OnAskDisk = [&](const QString& text) {
            prompts << text;
            // Only a prompt starting "This disk" is declined. The run must end on the NoFreeSpace
            // text, turn that refusal into Cancelled, and leave no volume behind.
            return !text.startsWith("This disk");
        };
        zip.VolumeInfoOf = [](const QString&) {
            // The third value, 1000 bytes, is smaller than even a one-file volume needs.
            return VolumeInfo{VolumeKind::Removable, 1457664.0, 1000.0};
        };
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddDiskSpan;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src/one.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 0);
        QCOMPARE(prompts.last(), zipMessageText(ZipMsg::NoFreeSpace));
        QCOMPARE(zip.ErrorCode, int(ZipMsg::Cancelled));
        QCOMPARE(volumes(dir.path("set")), QStringList());
        // On a fixed drive there is nobody to ask.
        zip.VolumeInfoOf = nullptr;
        // With no volume info and a 1000-byte limit, the same shortage ends in NoFreeSpace without
        // any prompt.
        zip.MaxVolumeSize = 1000;
        zip.FSpecArgs = {"src/one.txt"};
        zip.Add();
        QCOMPARE(zip.ErrorCode, int(ZipMsg::NoFreeSpace));
    }
};

TARNWICK_TEST_MAIN_CORE(TestZipSpan)
#include "tst_zipspan.moc"
