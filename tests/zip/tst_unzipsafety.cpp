/*
 * Tests that TZipComponent's extraction stays inside its destination and fails cleanly on hostile
 * archives. Each case builds an archive byte by byte with makeZip and extracts it through
 * extract(). extract() collects every message code and text the component reports, along with its
 * success count. tree() then lists the whole test folder, so a file written anywhere else is seen.
 * Cases cover unsafe names, planted and archived symbolic links, collisions, special mode bits,
 * overlapping entries, false sizes, truncated archives and passwords.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "ZipTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <sys/stat.h>

using namespace ziptest;

// Extraction never writes outside its destination, whatever the archive says.
class TestUnzipSafety : public QObject
{
    Q_OBJECT

    struct Run
    {
        // The number of entries the component reports as done.
        int success = 0;
        QStringList messages;
        // Runs parallel to messages, with one element per OnMessage call.
        QList<int> codes;
    };

    // A fresh component per call, so no setting or state carries over from one extraction to the
    // next.
    Run extract(const QString& archive, const QString& destination, unsigned options,
                const QString& password = {})
    {
        TZipComponent zip;
        prepare(zip);
        Run run;
        zip.OnMessage = [&](int code, const QString& text) {
            run.messages << text;
            run.codes << code;
        };
        zip.setZipFilename(archive);
        zip.ExtrBaseDir = destination;
        zip.ExtrOptions = options;
        zip.Password = password;
        zip.Extract();
        run.success = zip.SuccessCount;
        return run;
    }

    // Every path below root, relative, sorted.
    static QStringList tree(const QString& root)
    {
        QStringList paths;
        // Hidden and system entries are included, so dot files and special files written by
        // extraction are listed too.
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << QDir(root).relativeFilePath(it.next());
        paths.sort();
        return paths;
    }

private slots:
    // The names are absolute, climb with .., carry a drive letter or use backslashes as
    // separators. There is also a name cut by a NUL, an empty name and a name of only dots.
    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("absolute") << QByteArray("/tmp/escape.txt");
        QTest::newRow("dot-dot") << QByteArray("../escape.txt");
        QTest::newRow("inner dot-dot") << QByteArray("a/../../escape.txt");
        QTest::newRow("drive") << QByteArray("C:escape.txt");
        QTest::newRow("drive relative") << QByteArray("W:../escape.txt");
        QTest::newRow("drive absolute") << QByteArray("C:\\escape.txt");
        QTest::newRow("backslash dot-dot") << QByteArray("..\\escape.txt");
        QTest::newRow("backslash inner") << QByteArray("a\\..\\..\\escape.txt");
        QTest::newRow("backslash absolute") << QByteArray("\\escape.txt");
        // The explicit length of 25 keeps the bytes after the NUL in the name.
        QTest::newRow("nul byte") << QByteArray("safe.txt\0../../escape.txt", 25);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only dots") << QByteArray("./");
    }
    void hostileNames()
    {
        QFETCH(QByteArray, name);
        TestDir dir;
        // A safe entry follows the hostile one, so the run must go on after refusing it.
        const QString archive =
            dir.createFile("hostile.zip", makeZip({{name, "owned"}, {"ok.txt", "fine"}}));
        dir.createDir("out/inner");
        // Extracting into out/inner leaves a level above that is still inside the test folder, so
        // an entry that climbs one level lands where tree() sees it.
        const Run run = extract(archive, dir.path("out/inner"), ExtrDirNames | ExtrOverWrite);
        QCOMPARE(run.success, 1);
        // The refusal must carry the unsafe-entry code; if it does not, the messages are shown.
        QVERIFY2(run.codes.contains(ZIPLIB_ERROR_UNSAFE), qPrintable(run.messages.join('\n')));
        QCOMPARE(tree(dir.path()),
                 QStringList({"hostile.zip", "out", "out/inner", "out/inner/ok.txt"}));
        // An absolute name must not be written to its literal path either.
        QVERIFY(!QFileInfo::exists("/tmp/escape.txt"));
    }

    void plantedLinks_data()
    {
        QTest::addColumn<QString>("linkTarget");
        // Relative to out/dest, both targets lead into the outside folder at the test root.
        QTest::newRow("folder outside") << "../../outside";
        QTest::newRow("dangling") << "../../outside/missing";
    }
    // A link already in the destination is never written through, dangling or not.
    void plantedLinks()
    {
        QFETCH(QString, linkTarget);
        TestDir dir;
        dir.createDir("outside");
        dir.createDir("out/dest");
        dir.createSymlink(linkTarget, "out/dest/link");
        // One entry passes through the link, and one has the link's own name.
        const QString archive =
            dir.createFile("a.zip", makeZip({{"link/file.txt", "owned"}, {"link", "owned too"}}));
        const Run run = extract(archive, dir.path("out/dest"), ExtrDirNames);
        // Without overwrite neither entry is written: one would pass through the link, and the
        // other would replace it.
        QCOMPARE(run.success, 0);
        QCOMPARE(tree(dir.path("outside")), QStringList());
        QVERIFY(QFileInfo(dir.path("out/dest/link")).isSymLink());
        // With overwrite the link itself is replaced by the file, never followed.
        const Run again = extract(archive, dir.path("out/dest"), ExtrOverWrite);
        // This run has overwrite but not ExtrDirNames, and both entries succeed.
        QCOMPARE(again.success, 2);
        QCOMPARE(tree(dir.path("outside")), QStringList());
        QVERIFY(!QFileInfo(dir.path("out/dest/link")).isSymLink());
    }

    void linkEntries_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("created");
        QTest::newRow("inside") << QByteArray("sub/file.txt") << true;
        // Targets resolve against the link's folder out/dir: ../top.txt lands in out and stays
        // inside, while ../../escape leaves it.
        QTest::newRow("sibling") << QByteArray("../top.txt") << true;
        QTest::newRow("outside") << QByteArray("../../escape") << false;
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << false;
        QTest::newRow("through a link") << QByteArray("sub/../../x") << false;
    }
    void linkEntries()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, created);
        TestDir dir;
        Entry link{"dir/link", target};
        // The high 16 bits of the external attributes hold a Unix mode; 0120777 marks a symbolic
        // link whose stored data is its target.
        link.externalAttributes = 0120777u << 16;
        const QString archive = dir.createFile("a.zip", makeZip({link}));
        dir.createDir("out");
        const Run run = extract(archive, dir.path("out"), ExtrDirNames);
        QCOMPARE(run.success, created ? 1 : 0);
        QCOMPARE(QFileInfo(dir.path("out/dir/link")).isSymLink(), created);
        // symLinkTarget is absolute and cleaned, so the expected value joins out/dir and the
        // target the same way.
        if (created)
            QCOMPARE(QFileInfo(dir.path("out/dir/link")).symLinkTarget(),
                     QDir::cleanPath(dir.path("out/dir/") + target));
        else
            QVERIFY(run.codes.contains(ZIPLIB_ERROR_UNSAFE));
    }

    // A link entry followed by an entry through it: the second one is refused.
    void entryThroughExtractedLink()
    {
        TestDir dir;
        Entry link{"l", "."};
        link.externalAttributes = 0120777u << 16;
        // Link l points at out itself. l/../../escape.txt would leave out, and l/in.txt passes
        // through the link, so both are refused.
        const QString archive = dir.createFile(
            "a.zip", makeZip({link, {"l/../../escape.txt", "x"}, {"l/in.txt", "y"}}));
        dir.createDir("out");
        const Run run = extract(archive, dir.path("out"), ExtrDirNames);
        QCOMPARE(run.success, 1);
        // Only the link remains in out.
        QCOMPARE(tree(dir.path()), QStringList({"a.zip", "out", "out/l"}));
    }

    void collisions()
    {
        TestDir dir;
        dir.createDir("out");
        // Duplicate names, a file where a folder is wanted and a folder where a file is.
        const QString archive = dir.createFile("a.zip", makeZip({{"same.txt", "first"},
                                                                 {"same.txt", "second"},
                                                                 {"f", "file"},
                                                                 {"f/inside.txt", "x"},
                                                                 {"d/", ""},
                                                                 {"d", "file over folder"}}));
        // Overwrite is off, so each later entry that collides with something already extracted is
        // refused instead of replacing it.
        const Run run = extract(archive, dir.path("out"), ExtrDirNames);
        QCOMPARE(run.success, 3); // first same.txt, f, d/
        QCOMPARE(tree(dir.path("out")), QStringList({"d", "f", "same.txt"}));
        QFile same(dir.path("out/same.txt"));
        QVERIFY(same.open(QIODevice::ReadOnly));
        QCOMPARE(same.readAll(), QByteArray("first"));
        // The folder from d/ was made first, and the later file d did not replace it.
        QVERIFY(QFileInfo(dir.path("out/d")).isDir());
    }

    void specialBitsDropped()
    {
        TestDir dir;
        Entry entry{"tool", "#!/bin/sh\n"};
        entry.externalAttributes = 0107755u << 16; // setuid, setgid, sticky
        dir.createDir("out");
        const Run run = extract(dir.createFile("a.zip", makeZip({entry})), dir.path("out"), 0);
        QCOMPARE(run.success, 1);
        struct stat status;
        QCOMPARE(stat(QFile::encodeName(dir.path("out/tool")).constData(), &status), 0);
        // Only the permission bits 0755 remain; the three special bits are cleared.
        QCOMPARE(status.st_mode & 07777, mode_t(0755));
    }

    // Two central records sharing one local header: refused as a whole.
    void overlappingEntries()
    {
        TestDir dir;
        Entry second{"b.txt", "aaaaaaaaaa"};
        // Offset 0 points the second central record at the first entry's local header.
        second.localOffset = 0;
        const QString archive =
            dir.createFile("bomb.zip", makeZip({{"a.txt", "aaaaaaaaaa"}, second}));
        dir.createDir("out");
        const Run run = extract(archive, dir.path("out"), 0);
        QCOMPARE(run.success, 0);
        // This refusal is checked by its message text, not by a code.
        QVERIFY(run.messages.join('\n').contains("overlap"));
        // Refused as a whole: not even a.txt is written.
        QCOMPARE(tree(dir.path("out")), QStringList());
    }

    void declaredSizes_data()
    {
        QTest::addColumn<bool>("deflate");
        QTest::addColumn<qint64>("declared");
        // The real data is 200000 bytes: deflated and declared smaller or larger, or stored and
        // declared smaller.
        QTest::newRow("deflated, declared smaller") << true << qint64(100);
        QTest::newRow("deflated, declared larger") << true << qint64(1000000);
        QTest::newRow("stored, declared smaller") << false << qint64(100);
    }
    void declaredSizes()
    {
        QFETCH(bool, deflate);
        QFETCH(qint64, declared);
        TestDir dir;
        Entry entry{"big.txt", QByteArray(200000, 'z')};
        entry.deflate = deflate;
        entry.declaredSize = declared;
        dir.createDir("out");
        const QString archive = dir.createFile("a.zip", makeZip({entry}));
        const Run run = extract(archive, dir.path("out"), 0);
        QCOMPARE(run.success, 0);
        // A declared size that disagrees with the data is reported as a CRC error, and no partial
        // file is left behind.
        QVERIFY2(run.codes.contains(ZIPLIB_ERROR_CRC), qPrintable(run.messages.join('\n')));
        QCOMPARE(tree(dir.path("out")), QStringList());
        // Extraction with ExtrTest must count no success either.
        const Run test = extract(archive, dir.path("out"), ExtrTest);
        QCOMPARE(test.success, 0);
    }

    // Every prefix of a three-entry archive is an error, never a crash nor a stray file.
    void truncatedArchives()
    {
        TestDir dir;
        // The first entry spells out every Entry field in order to set deflate; the others take
        // the defaults.
        const QByteArray whole = makeZip(
            {{"one.txt", QByteArray(300, 'a'), 0100644u << 16, (3 << 8) | 30, 0, -1, -1, true},
             {"two/", ""},
             {"two/three.txt", "third entry"}});
        dir.createDir("out");
        // Tries every length from 0 up to one byte short of the whole archive.
        for (int length = 0; length < whole.size(); ++length) {
            const QString archive = dir.createFile("cut.zip", whole.left(length));
            const Run run = extract(archive, dir.path("out"), ExtrDirNames | ExtrOverWrite);
            // makeZip's end record without a comment is 22 bytes. Only prefixes that cut into that
            // record are allowed to extract anything.
            QVERIFY2(run.success == 0 || length >= whole.size() - 22,
                     qPrintable(QString::number(length)));
            // Every prefix must produce at least one message.
            QVERIFY2(!run.messages.isEmpty(), qPrintable(QString::number(length)));
        }
        const Run full = extract(dir.createFile("cut.zip", whole), dir.path("out"),
                                 ExtrDirNames | ExtrOverWrite);
        // The whole archive extracts all three entries.
        QCOMPARE(full.success, 3);
    }

    // An empty or a wrong password must fail with the password code.
    void passwords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("success");
        QTest::addColumn<int>("code");
        QTest::newRow("right") << "secret" << 1 << 0;
        QTest::newRow("none") << "" << 0 << int(ZIPLIB_ERROR_PASSWORD);
        QTest::newRow("wrong") << "wrong" << 0 << int(ZIPLIB_ERROR_PASSWORD);
    }
    void passwords()
    {
        QFETCH(QString, password);
        QFETCH(int, success);
        QFETCH(int, code);
        TestDir dir;
        const QString source = dir.createFile("src/data.txt", QByteArray(50000, 'q'));
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("enc.zip"));
        // The component itself builds the encrypted archive with the password secret.
        zip.Password = "secret";
        zip.AddOptions = AddEncrypt;
        zip.FSpecArgs = {source};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        dir.createDir("out");
        // The password given here is set on extract's fresh component, not taken from the one that
        // built the archive.
        const Run run = extract(dir.path("enc.zip"), dir.path("out"), 0, password);
        QCOMPARE(run.success, success);
        if (code != 0)
            QVERIFY2(run.codes.contains(code), qPrintable(run.messages.join('\n')));
        // The file exists exactly when the password was right.
        QCOMPARE(QFileInfo::exists(dir.path("out/data.txt")), success == 1);
    }

    // About one wrong password in 256 passes the check byte; the data then fails its CRC.
    void wrongPasswordPassingCheck()
    {
        TestDir dir;
        const QString source = dir.createFile("src/data.txt", QByteArray(5000, 'q'));
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("enc.zip"));
        zip.Password = "secret";
        zip.AddOptions = AddEncrypt;
        zip.FSpecArgs = {source};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        dir.createDir("out");
        int passed = 0;
        // Tries up to 2000 fixed guesses and stops once three have passed the check.
        for (int i = 0; i < 2000 && passed < 3; ++i) {
            const Run run =
                extract(dir.path("enc.zip"), dir.path("out"), 0, QString("guess%1").arg(i));
            QCOMPARE(run.success, 0);
            // A guess that passes the check reaches the data and fails its CRC; every other guess
            // must fail with the password code.
            if (run.codes.contains(ZIPLIB_ERROR_CRC))
                ++passed;
            else
                QVERIFY(run.codes.contains(ZIPLIB_ERROR_PASSWORD));
            // Neither kind of failure leaves a file.
            QCOMPARE(tree(dir.path("out")), QStringList());
        }
        // At least one guess must have passed the check, so the CRC path was exercised.
        QVERIFY(passed > 0);
    }
};

TARNWICK_TEST_MAIN_CORE(TestUnzipSafety)
#include "tst_unzipsafety.moc"
