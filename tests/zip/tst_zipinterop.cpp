/*
 * Checks that archives pass both ways between TZipComponent and two outside tools, the Info-ZIP
 * command-line zip/unzip and Python's zipfile module. fillSource builds a fixed tree of three
 * directories and four files, so a full archive of it has 7 entries. contents maps every file
 * under a root to its bytes, and comparing two of these maps proves that an extraction round trip
 * kept both names and data. The larger tests push past the classic 32-bit size limit and the
 * 16-bit entry count, and hand spanned volumes to Info-ZIP to join.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "ZipTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace ziptest;

// Archives made by Info-ZIP and Python read here, and ours read there.
class TestZipInterop : public QObject
{
    Q_OBJECT

    static QByteArray randomBytes(int size, quint32 seed)
    {
        // A fixed seed gives the same bytes on every run, so failures can be reproduced.
        QRandomGenerator generator(seed);
        QByteArray data(size, '\0');
        for (char& c : data)
            c = char(generator.bounded(256));
        return data;
    }

    // A small tree with text, binary, an empty file and a UTF-8 name.
    static void fillSource(TestDir& dir)
    {
        QByteArray text;
        for (int i = 0; i < 5000; ++i)
            text += "line " + QByteArray::number(i) + " of the sample text\n";
        dir.createFile("src/text.txt", text);
        // Random bytes hardly compress, so this file tests the paths where deflate gains little.
        dir.createFile("src/bin/random.bin", randomBytes(300000, 7));
        dir.createFile("src/empty.txt", {});
        dir.createFile("src/bin/deeper/Grüße.txt", "umlauts\n");
    }

    static QMap<QString, QByteArray> contents(const QString& root)
    {
        QMap<QString, QByteArray> files;
        // Hidden files are included so that a dropped dot-file would show up as a difference.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened is left out of the map without any error.
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(root).relativeFilePath(file.fileName()), file.readAll());
        }
        return files;
    }

    // Returns an empty string when python3 is not on the PATH; initTestCase checks for it first.
    static QString python() { return QStandardPaths::findExecutable("python3"); }

private slots:
    void initTestCase()
    {
        // Every test needs all three tools, so one missing tool stops the whole test case early.
        for (const char* tool : {"zip", "unzip", "python3"})
            QVERIFY2(haveTool(tool), tool);
    }

    void fromInfoZip_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("split");
        QTest::newRow("stored") << QStringList{"-0"} << QString() << false;
        QTest::newRow("deflated") << QStringList{"-9"} << QString() << false;
        QTest::newRow("encrypted") << QStringList{"-P", "pass word"} << "pass word" << false;
        // Info-ZIP 3.0 joins wrongly when one entry spans more than two parts: keep parts large.
        QTest::newRow("split and joined") << QStringList{"-s", "200k"} << QString() << true;
    }
    void fromInfoZip()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, password);
        QFETCH(bool, split);
        TestDir dir;
        fillSource(dir);
        QByteArray output;
        QCOMPARE(runTool("zip", QStringList{"-r", "-q"} + options + QStringList{"made.zip", "src"},
                         dir.path(), &output),
                 0);
        QString archive = dir.path("made.zip");
        if (split) {
            // -s 200k must produce at least one .z01 part, otherwise nothing was split and the
            // join would test nothing.
            QVERIFY(QFileInfo::exists(dir.path("made.z01")));
            // -s 0 with --out joins the parts into one archive, which is what the component then
            // reads.
            QCOMPARE(runTool("zip", {"-q", "-s", "0", "made.zip", "--out", "joined.zip"},
                             dir.path(), &output),
                     0);
            archive = dir.path("joined.zip");
        }
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(archive);
        QStringList names;
        for (const ZipDirEntry& entry : zip.Entries())
            names << entry.FileName;
        names.sort();
        // Info-ZIP stores directory entries as well, which makes 7 names: three directories and
        // four files.
        QCOMPARE(names,
                 QStringList({"src/", "src/bin/", "src/bin/deeper/", "src/bin/deeper/Grüße.txt",
                              "src/bin/random.bin", "src/empty.txt", "src/text.txt"}));
        // An empty password is used for the unencrypted rows.
        zip.Password = password;
        zip.ExtrOptions = ExtrTest;
        zip.Extract();
        // The test pass must succeed for all 7 entries, directories included.
        QCOMPARE(zip.SuccessCount, 7);
        dir.createDir("out");
        zip.ExtrBaseDir = dir.path("out");
        zip.ExtrOptions = ExtrDirNames;
        zip.Extract();
        QCOMPARE(zip.SuccessCount, 7);
        // Comparing the two maps checks both the relative paths and the bytes of every file.
        QCOMPARE(contents(dir.path("out/src")), contents(dir.path("src")));
    }

    void toPeers_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("password");
        QTest::newRow("stored") << 0 << QString();
        QTest::newRow("fast") << 1 << QString();
        QTest::newRow("best") << 9 << QString();
        QTest::newRow("encrypted") << 6 << "secret";
    }
    void toPeers()
    {
        QFETCH(int, level);
        QFETCH(QString, password);
        TestDir dir;
        fillSource(dir);
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("ours.zip"));
        zip.AddCompLevel = level;
        zip.Password = password;
        // AddSeparateDirs adds the three directory entries, giving the same 7 entries that
        // Info-ZIP produces.
        zip.AddOptions = AddDirNames | AddRecurseDirs | AddSeparateDirs |
                         (password.isEmpty() ? 0u : unsigned(AddEncrypt));
        zip.FSpecArgs = {"src"};
        QDir::setCurrent(dir.path());
        zip.Add();
        QCOMPARE(zip.SuccessCount, 7);
        QCOMPARE(zip.Count(), 7);
        QByteArray output;
        const QStringList passwordArgs =
            password.isEmpty() ? QStringList() : QStringList{"-P", password};
        QVERIFY2(runTool("unzip", passwordArgs + QStringList{"-t", "ours.zip"}, dir.path(),
                         &output) == 0,
                 output.constData());
        // unzip can return 0 and still report a mismatch, so its output is searched as well.
        QVERIFY2(!output.contains("mismatch"), output.constData());
        QCOMPARE(runTool("unzip", passwordArgs + QStringList{"-q", "-d", "byunzip", "ours.zip"},
                         dir.path(), &output),
                 0);
        QCOMPARE(contents(dir.path("byunzip/src")), contents(dir.path("src")));
        const QString script =
            QStringLiteral("import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "if sys.argv[2]: z.setpassword(sys.argv[2].encode())\n"
                           "assert z.testzip() is None\n"
                           "z.extractall(sys.argv[3])\n");
        QCOMPARE(runTool(python(), {"-c", script, "ours.zip", password, "bypython"}, dir.path(),
                         &output),
                 0);
        QCOMPARE(contents(dir.path("bypython/src")), contents(dir.path("src")));
    }

    // A file over 4 GiB (sparse, so it costs no disk) needs Zip64 sizes.
    void zip64LargeFile()
    {
        TestDir dir;
        // 4 GiB plus 12345 bytes is 4294979641, beyond what a 32-bit size field can hold.
        const qint64 size = 4LL * 1024 * 1024 * 1024 + 12345;
        dir.createSparseFile("big/huge.bin", size);
        dir.createFile("big/small.txt", "small");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("big.zip"));
        zip.AddCompLevel = 1;
        zip.AddOptions = AddRecurseDirs | AddDirNames;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"big"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 2);
        QCOMPARE(zip.Count(), 2);
        const ZipDirEntry& huge =
            zip.Entries()[0].FileName == "big/huge.bin" ? zip.Entries()[0] : zip.Entries()[1];
        QCOMPARE(huge.UncompressedSize64, quint64(size));
        // The 32-bit field holds the all-ones marker, and the real size is read from the Zip64
        // data.
        QCOMPARE(huge.UncompressedSize, 0xFFFFFFFFu);
        QByteArray output;
        QVERIFY2(runTool("unzip", {"-t", "-q", "big.zip"}, dir.path(), &output) == 0,
                 output.constData());
        QCOMPARE(
            runTool(python(),
                    {"-c",
                     "import zipfile,sys; assert zipfile.ZipFile(sys.argv[1]).testzip() is None",
                     "big.zip"},
                    dir.path(), &output),
            0);
        zip.ExtrOptions = ExtrTest;
        zip.Extract();
        QCOMPARE(zip.SuccessCount, 2);
    }

    void manyEntries()
    {
        TestDir dir;
        // 70000 is more than the 65535 entries that a 16-bit count can hold, so the archive needs
        // Zip64 end records.
        const int count = 70000;
        for (int i = 0; i < count; ++i) {
            QFile file(dir.path(QString("many/d%1/f%2.txt").arg(i / 1000).arg(i)));
            // Files are grouped 1000 to a directory: i = 1234 goes to many/d1/f1234.txt, and the
            // directory is created at the first file of each group.
            if (i % 1000 == 0)
                QDir().mkpath(QFileInfo(file).path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(i));
        }
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("many.zip"));
        zip.AddOptions = AddRecurseDirs | AddDirNames;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"many"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, count);
        QCOMPARE(zip.Count(), count);
        QByteArray output;
        QVERIFY2(runTool("unzip", {"-t", "-q", "many.zip"}, dir.path(), &output) == 0,
                 output.right(500).constData());
        QCOMPARE(runTool(python(),
                         {"-c",
                          "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); assert "
                          "len(z.infolist())==70000 and z.testzip() is None",
                          "many.zip"},
                         dir.path(), &output),
                 0);
    }

    // Our volumes, renamed to Info-ZIP's split names, are joined by zip -s 0.
    void spannedSetJoinedByInfoZip()
    {
        TestDir dir;
        fillSource(dir);
        TZipComponent zip;
        prepare(zip);
        dir.createDir("set");
        zip.setZipFilename(dir.path("set/backup.zip"));
        zip.AddOptions = AddRecurseDirs | AddDirNames | AddDiskSpan;
        // Volumes of 130000 bytes cannot hold the roughly 300 KB random file in one piece, so the
        // set needs several volumes.
        zip.MaxVolumeSize = 130000;
        QStringList messages;
        zip.OnMessage = [&](int, const QString& text) {
            messages << text;
        };
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"src"};
        zip.Add();
        // Only the four files count here; without AddSeparateDirs no directory entries are added.
        QVERIFY2(zip.SuccessCount == 4, qPrintable(messages.join('\n')));
        // The renaming assumes that sorting by name puts the volumes in the order they were
        // written.
        QStringList volumes = QDir(dir.path("set")).entryList(QDir::Files, QDir::Name);
        QVERIFY2(volumes.size() >= 3, qPrintable(volumes.join(' ')));
        for (int i = 0; i < volumes.size(); ++i) {
            // The last volume becomes split.zip and the others become split.z01, split.z02 and so
            // on; three volumes give split.z01, split.z02 and split.zip.
            const QString name = i + 1 == volumes.size()
                                     ? "split.zip"
                                     : QString("split.z%1").arg(i + 1, 2, 10, QChar('0'));
            QVERIFY(QFile::rename(dir.path("set/" + volumes[i]), dir.path("set/" + name)));
        }
        QByteArray output;
        QVERIFY2(runTool("zip", {"-s", "0", "split.zip", "--out", "joined.zip"}, dir.path("set"),
                         &output) == 0,
                 output.constData());
        // A joined archive that tests clean shows that Info-ZIP accepted the volume layout.
        QVERIFY2(runTool("unzip", {"-t", "joined.zip"}, dir.path("set"), &output) == 0,
                 output.constData());
    }
};

TARNWICK_TEST_MAIN_CORE(TestZipInterop)
#include "tst_zipinterop.moc"
