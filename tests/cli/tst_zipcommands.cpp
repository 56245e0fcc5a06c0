/*
 * Runs the command-line zip and unzip as a child process in a fresh temporary folder for each
 * test, and checks exit codes, error text and listing output. cli starts the program named by
 * TARNWICK_CLI in a given working folder, writes optional standard input, and collects the exit
 * code and both output streams. fill writes two source files whose bytes are the same on every
 * run. contents maps each file under a folder to its bytes, so an extracted tree can be compared
 * with its source in one step.
 */
#include "TestDir.h"
#include "TestMain.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>

// tarnwick-cli zip and unzip, run as the real program.
class TestZipCommands : public QObject
{
    Q_OBJECT

    struct Result
    {
        // -1 stays when the program times out or does not exit normally, so a check expecting 0, 1
        // or 2 fails instead of passing on stale values.
        int status = -1;
        QString out;
        QString err;
    };

    // Input is written and the write channel is closed before waiting, so a program that reads a
    // password from standard input sees end of input instead of blocking. With empty input the
    // child gets a standard input that is already closed.
    static Result cli(const QStringList& arguments, const QString& folder,
                      const QByteArray& input = {})
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(TARNWICK_CLI, arguments);
        process.write(input);
        process.closeWriteChannel();
        Result result;
        // Waits at most 120 seconds; a timeout or crash returns the default result with status -1
        // and empty texts.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // text.txt holds 3000 lines "row N\n": 10×6 + 90×7 + 900×8 + 2000×9 = 25890 bytes, the size
    // that roundTrip's listing pattern expects. noise.bin is 200000 bytes from a generator seeded
    // with 3, so its content is fixed but does not compress.
    static void fill(TestDir& dir)
    {
        QByteArray text;
        for (int i = 0; i < 3000; ++i)
            text += "row " + QByteArray::number(i) + "\n";
        dir.createFile("src/text.txt", text);
        QByteArray noise(200000, '\0');
        QRandomGenerator generator(3);
        for (char& c : noise)
            c = char(generator.bounded(256));
        dir.createFile("src/sub/noise.bin", noise);
    }

    static QMap<QString, QByteArray> contents(const QString& root)
    {
        QMap<QString, QByteArray> files;
        // Walks files only, in all subfolders. Keys are relative to root, and a file that cannot
        // be opened is left out of the map.
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.insert(QDir(root).relativeFilePath(file.fileName()), file.readAll());
        }
        return files;
    }

private slots:
    void roundTrip()
    {
        TestDir dir;
        fill(dir);
        Result r = cli({"zip", "-r", "-p", "-6", "a.zip", "src"}, dir.path());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = cli({"unzip", "-l", "a.zip"}, dir.path());
        QCOMPARE(r.status, 0);
        // Three non-empty lines means one header line and one line per entry, with nothing after
        // them.
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("Name"));
        // text.txt must show size 25890, a compressed size, a two-digit ratio from 10% to 99%, and
        // src/ as its folder.
        const QRegularExpression text(
            R"(^text\.txt\s+\d{4}-\d\d-\d\d \d\d:\d\d\s+25890\s+\d+\s+[1-9]\d%\s+src/$)");
        // The noise stays 200000 bytes with a 0% ratio. indexOf greater than 0 also keeps either
        // pattern from matching the header row.
        const QRegularExpression noise(R"(^noise\.bin\s.*\s200000\s+200000\s+0%\s+src/sub/$)");
        QVERIFY2(lines.indexOf(text) > 0, qPrintable(r.out));
        QVERIFY2(lines.indexOf(noise) > 0, qPrintable(r.out));
        r = cli({"unzip", "-t", "a.zip"}, dir.path());
        QCOMPARE(r.status, 0);
        r = cli({"unzip", "-d", "out", "a.zip"}, dir.path());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Comparing whole maps fails on any missing, extra or differing file.
        QCOMPARE(contents(dir.path("out/src")), contents(dir.path("src")));
        // Files that are there are kept without -o, and that is a failure to report.
        r = cli({"unzip", "-d", "out", "a.zip"}, dir.path());
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains("not overwritten"));
        // Only entries matching *.bin are taken, and they land directly in flat without their
        // src/sub folders.
        QCOMPARE(cli({"unzip", "-o", "-j", "-d", "flat", "a.zip", "*.bin"}, dir.path()).status, 0);
        QVERIFY(QFileInfo::exists(dir.path("flat/noise.bin")));
        QVERIFY(!QFileInfo::exists(dir.path("flat/text.txt")));
    }

    void passwords()
    {
        TestDir dir;
        fill(dir);
        QCOMPARE(
            cli({"zip", "-r", "--password-stdin", "e.zip", "src"}, dir.path(), "s3cret\n").status,
            0);
        // Without a password, testing the encrypted archive fails with status 1 and names the
        // password in its error.
        Result r = cli({"unzip", "-t", "e.zip"}, dir.path());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("password"), qPrintable(r.err));
        // Both forms succeed with "s3cret", so the newline after the password that zip read from
        // standard input is not part of the password.
        QCOMPARE(cli({"unzip", "-t", "-P", "s3cret", "e.zip"}, dir.path()).status, 0);
        QCOMPARE(cli({"unzip", "-t", "--password-stdin", "e.zip"}, dir.path(), "s3cret\n").status,
                 0);
    }

    // Status 1 marks a failure at run time, and status 2 marks a usage error found in the
    // arguments.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip") << QStringList{"unzip", "-t", "junk.zip"} << 1
                                   << "This archive is not a valid Zip archive";
        QTest::newRow("missing archive")
            << QStringList{"unzip", "none.zip"} << 1 << "no such archive";
        QTest::newRow("missing entry") << QStringList{"unzip", "-t", "good.zip", "nope.txt"} << 1
                                       << "nope.txt: no matching entry";
        QTest::newRow("nothing to add") << QStringList{"zip", "n.zip", "absent*"} << 1 << "nothing";
        QTest::newRow("zip usage") << QStringList{"zip", "only.zip"} << 2 << "at least one file";
        QTest::newRow("unknown option")
            << QStringList{"unzip", "-x", "good.zip"} << 2 << "unknown option";
        QTest::newRow("both update and freshen")
            << QStringList{"zip", "--update", "--freshen", "a.zip", "x"} << 2
            << "exclude each other";
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestDir dir;
        // Each row gets a 3000-byte junk.zip, a file x, and a valid good.zip holding x. The rows
        // can then fail only for the reason they test, not because a needed file is absent.
        dir.createFile("junk.zip", QByteArray(3000, 'j'));
        dir.createFile("x", "x");
        QCOMPARE(cli({"zip", "good.zip", "x"}, dir.path()).status, 0);
        const Result r = cli(arguments, dir.path());
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void spannedAndUpdated()
    {
        TestDir dir;
        fill(dir);
        // About 225 KB of input, mostly incompressible noise, split at 80 KB gives exactly three
        // volumes.
        Result r = cli({"zip", "-r", "-p", "--span", "80k", "set.zip", "src"}, dir.path());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QStringList volumes =
            QDir(dir.path()).entryList({"set0*.zip"}, QDir::Files, QDir::Name);
        QCOMPARE(volumes, QStringList({"set001.zip", "set002.zip", "set003.zip"}));
        // Extraction is started from the last volume, set003.zip.
        r = cli({"unzip", "-d", "out", "set003.zip"}, dir.path());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(contents(dir.path("out/src")), contents(dir.path("src")));
        // --update with nothing newer succeeds and changes nothing; --move empties the source.
        QCOMPARE(cli({"zip", "-r", "-p", "u.zip", "src"}, dir.path()).status, 0);
        QCOMPARE(cli({"zip", "-r", "-p", "--update", "u.zip", "src"}, dir.path()).status, 0);
        QCOMPARE(cli({"zip", "-r", "-p", "--move", "m.zip", "src"}, dir.path()).status, 0);
        // After --move the whole src folder is gone, yet the new archive still tests clean.
        QVERIFY(!QFileInfo::exists(dir.path("src")));
        QCOMPARE(cli({"unzip", "-t", "m.zip"}, dir.path()).status, 0);
    }
};

TARNWICK_TEST_MAIN_CORE(TestZipCommands)
#include "tst_zipcommands.moc"
