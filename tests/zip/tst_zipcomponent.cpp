/*
 * Tests what TZipComponent does itself, as opposed to what the compression libraries do: it reads
 * an archive's directory when a file name is set, reports warnings through its message table,
 * refuses bad Add requests before the libraries run, and turns its option flags into library
 * behaviour. Each test builds archives or source files in a TestDir, prepares a fresh component,
 * and sets its properties before calling Add or Extract. After that it checks ErrorCode,
 * SuccessCount, Count and the Entries list. Some tests change the process's current directory,
 * because FSpecArgs name files relative to it.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "ZipTestSupport.h"

#include <QFileInfo>

using namespace ziptest;

// The component's own work: listing, the message table, and what it passes to the libraries.
class TestZipComponent : public QObject
{
    Q_OBJECT

    struct Messages
    {
        // Texts and codes are appended together, so the same index in both lists belongs to one
        // message.
        QStringList texts;
        QList<int> codes;
        void attach(TZipComponent& zip)
        {
            // The lambda captures this Messages object, so the object must outlive every call that
            // can fire OnMessage.
            zip.OnMessage = [this](int code, const QString& text) {
                texts << text;
                codes << code;
            };
        }
    };

    static QByteArray threeEntries()
    {
        // The directory entry comes last and has no data; Entries()[0] and [1] are therefore the
        // two files, in this order.
        return makeZip({{"a/b/c.txt", "hello"}, {"top.txt", "top"}, {"a/", ""}});
    }

private slots:
    void libraryMissing()
    {
        TestDir dir;
        TZipComponent zip;
        prepare(zip);
        // The test directory is empty, so neither library can be found there.
        zip.setDLLDirectory(dir.path());
        // The bare name is not on the system's search path of the tests. This runs first:
        // a library loaded once stays known to the process by its name.
        zip.setZipFilename(dir.createFile("a.zip", threeEntries()));
        zip.FSpecArgs = {"x"};
        zip.Extract();
        QCOMPARE(zip.ErrorCode, int(ZipMsg::UnzLibNotFound));
        // A failed library load must leave the file specs as they were.
        QCOMPARE(zip.FSpecArgs, QStringList{"x"});
        zip.Add();
        QCOMPARE(zip.ErrorCode, int(ZipMsg::ZipLibNotFound));
    }

    void listing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("comment");
        const QByteArray plain = threeEntries();
        // An archive with no entries still has its end record, so it lists as zero entries and no
        // error.
        QTest::newRow("end record only") << makeZip({}) << 0 << 0 << QString();
        QTest::newRow("comment") << makeZip({{"x", "1"}}, QByteArray(100, 'c')) << 1 << 0
                                 << QString(100, 'c');
        // 600 zero bytes after the end record do not reach a 512-byte boundary, so they count as
        // garbage; the padding test covers the boundary case.
        QTest::newRow("garbage after the end")
            << plain + QByteArray(600, '\0') << 3 << int(ZipMsg::GarbageWarning) << QString();
        QTest::newRow("prepended data")
            << QByteArray(1000, 'p') + plain << 3 << int(ZipMsg::StructureWarning) << QString();
        QTest::newRow("not a zip")
            << QByteArray(5000, 'n') << 0 << int(ZipMsg::NotAZip) << QString();
        QTest::newRow("tiny file") << QByteArray("PK") << 0 << int(ZipMsg::NotAZip) << QString();
        QTest::newRow("first volume")
            << QByteArray("PK\x07\x08PK\x03\x04", 8) + QByteArray(100, 'x') << 0
            << int(ZipMsg::FirstFileOfSet) << QString();
        QByteArray badSignature = plain;
        // Changes the fourth byte of the first central header signature, so the directory can't be
        // read and nothing is listed.
        badSignature[plain.indexOf("PK\x01\x02") + 3] = 'X';
        QTest::newRow("central signature")
            << badSignature << 0 << int(ZipMsg::CentralSignature) << QString();
    }
    void listing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, count);
        QFETCH(int, errorCode);
        QFETCH(QString, comment);
        TestDir dir;
        TZipComponent zip;
        prepare(zip);
        Messages messages;
        messages.attach(zip);
        int updates = 0;
        zip.OnDirUpdate = [&] {
            ++updates;
        };
        zip.setZipFilename(dir.createFile("test.zip", archive));
        QCOMPARE(zip.Count(), count);
        QCOMPARE(zip.ErrorCode, errorCode);
        QCOMPARE(zip.ArchiveComment(), comment);
        // Setting a file name rereads the directory and fires OnDirUpdate exactly once, even when
        // the read fails.
        QCOMPARE(updates, 1);
        if (errorCode != 0) {
            QCOMPARE(messages.texts.last(), zipMessageText(errorCode));
            // Listing warnings reach OnMessage with code 0; only the text identifies them.
            QCOMPARE(messages.codes.last(), 0);
        }
        // An error of the listing stays until replaced or cleared.
        zip.setZipFilename(dir.createFile("good.zip", threeEntries()));
        // good.zip lists without trouble, yet the previous error code is expected to survive the
        // reread.
        QCOMPARE(zip.ErrorCode, errorCode);
    }

    void padding()
    {
        // Zeros that pad an archive to a multiple of 512 (a disk image) are no garbage.
        TestDir dir;
        QByteArray archive = threeEntries();
        // Rounds up to the next multiple of 512; for example, a 300-byte archive gets 212 zeros. A
        // size that is already a multiple gets a full 512 zeros.
        archive += QByteArray(512 - archive.size() % 512, '\0');
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.createFile("padded.zip", archive));
        QCOMPARE(zip.Count(), 3);
        QCOMPARE(zip.ErrorCode, 0);
    }

    void entryFields()
    {
        TestDir dir;
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.createFile("test.zip", threeEntries()));
        QCOMPARE(zip.Count(), 3);
        const ZipDirEntry& entry = zip.Entries()[0];
        QCOMPARE(entry.FileName, QString("a/b/c.txt"));
        QCOMPARE(entry.UncompressedSize, 5u);
        QCOMPARE(entry.UncompressedSize64, quint64(5));
        QCOMPARE(entry.FileNameLength, 9);
        // 3 << 8 is 768, plus 30 gives 798: the host system sits in the high byte and the version
        // in the low byte.
        QCOMPARE(entry.MadeByVersion, (3 << 8) | 30);
        QCOMPARE(entry.LocalHeaderOffset, 0u);
        // The second local header starts after the first one: a 30-byte fixed header, the 9-byte
        // name "a/b/c.txt" and 5 stored data bytes, which is offset 44.
        QCOMPARE(zip.Entries()[1].LocalHeaderOffset64, quint64(30 + 9 + 5));
        // A missing file lists nothing and says nothing.
        Messages messages;
        messages.attach(zip);
        // The file is never created; setting its name must clear the old listing without raising a
        // message.
        zip.setZipFilename(dir.path("missing.zip"));
        QCOMPARE(zip.Count(), 0);
        QVERIFY(messages.texts.isEmpty());
    }

    void codePages_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<quint16>("flags");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("expected");
        const QString oem = QString::fromUtf8("\xc3\xa9t\xc3\xa9.txt");         // é from 0x82
        // U+FFFD stands in for the byte that is kept undecoded when no OEM conversion applies.
        const QString raw = QString::fromUtf8("\xef\xbf\xbdt\xef\xbf\xbd.txt"); // kept byte
        // With cpAuto, only entries from the DOS host (0) are converted as OEM, while the Unix
        // host (3) keeps the raw bytes; cpOEM and cpNone force either choice.
        QTest::newRow("dos, auto") << 0 << quint16(0) << int(cpAuto) << oem;
        QTest::newRow("unix, auto") << 3 << quint16(0) << int(cpAuto) << raw;
        QTest::newRow("unix, oem") << 3 << quint16(0) << int(cpOEM) << oem;
        QTest::newRow("dos, none") << 0 << quint16(0) << int(cpNone) << raw;
    }
    void codePages()
    {
        QFETCH(int, host);
        QFETCH(quint16, flags);
        QFETCH(int, codePage);
        QFETCH(QString, expected);
        TestDir dir;
        Entry entry{"\x82t\x82.txt", "x"};
        // The host goes in the high byte and version 20 in the low byte, as in MadeByVersion.
        entry.madeBy = quint16((host << 8) | 20);
        entry.flags = flags;
        TZipComponent zip;
        prepare(zip);
        zip.CodePage = TCodePage(codePage);
        zip.setZipFilename(dir.createFile("cp.zip", makeZip({entry})));
        QCOMPARE(zip.Count(), 1);
        QCOMPARE(zip.Entries()[0].FileName, expected);
    }

    void messageTable()
    {
        QCOMPARE(zipMessageText(10204), QString("Warning - Garbage at the end of the zipfile!"));
        QCOMPARE(zipMessageText(11037),
                 QString("This is the first disk in a backup set,\nplease insert the last disk of "
                         "this set"));
        // An unknown ID returns a fallback text that contains the ID itself, not an empty string.
        QCOMPARE(zipMessageText(12345),
                 QString("The zip message table is probably not bound to executable\n"
                         "Missing String ID is: 12345"));
    }

    void refusedAdds_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<unsigned>("options");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("specsKept");
        // specsKept tells whether the refused Add must leave FSpecArgs untouched; only the case
        // that reaches the library and matches nothing clears them.
        QTest::newRow("no files") << "a.zip" << QStringList() << 0u << int(ZipMsg::NoFilesToZip)
                                  << true;
        QTest::newRow("no archive")
            << "" << QStringList{"x"} << 0u << int(ZipMsg::NoZipFile) << true;
        QTest::newRow("no password") << "a.zip" << QStringList{"x"} << unsigned(AddEncrypt)
                                     << int(ZipMsg::NoPassword) << true;
        QTest::newRow("span update")
            << "a.zip" << QStringList{"x"} << unsigned(AddDiskSpan | AddUpdate)
            << int(ZipMsg::SpanNoUpdate) << true;
        // The extension check on the archive name is expected to catch the upper-case ".EXE".
        QTest::newRow("span exe") << "a.EXE" << QStringList{"x"} << unsigned(AddDiskSpan)
                                  << int(ZipMsg::NoSpanExe) << true;
        QTest::newRow("nothing matched")
            << "a.zip" << QStringList{"missing*"} << 0u << int(ZIPLIB_ERROR_NOTHING) << false;
    }
    void refusedAdds()
    {
        QFETCH(QString, archive);
        QFETCH(QStringList, specs);
        QFETCH(unsigned, options);
        QFETCH(int, message);
        QFETCH(bool, specsKept);
        TestDir dir;
        TZipComponent zip;
        prepare(zip);
        if (!archive.isEmpty())
            zip.setZipFilename(dir.path(archive));
        zip.FSpecArgs = specs;
        zip.AddOptions = options;
        // Specs are matched relative to the current directory, so "missing*" is looked up in the
        // empty test directory.
        QDir::setCurrent(dir.path());
        zip.Add();
        QCOMPARE(zip.SuccessCount, 0);
        QCOMPARE(zip.ErrorCode, message);
        QCOMPARE(zip.FSpecArgs, specsKept ? specs : QStringList());
        // A refused Add must not leave an archive file behind; with no archive name, an arbitrary
        // name is checked instead.
        QVERIFY(!QFileInfo::exists(dir.path(archive.isEmpty() ? "none" : archive)));
    }

    void dllDirectorySlash()
    {
        TZipComponent zip;
        zip.setDLLDirectory("/opt/libs/");
        // The trailing separator is dropped when the directory is stored.
        QCOMPARE(zip.DLLDirectory(), QString("/opt/libs"));
    }

    // Trace reports the loading and makes the libraries verbose.
    void traceForcesVerbose()
    {
        TestDir dir;
        dir.createFile("f.txt", "data");
        TZipComponent zip;
        prepare(zip);
        Messages messages;
        messages.attach(zip);
        zip.Trace = true;
        zip.setZipFilename(dir.path("t.zip"));
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"f.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        // The loading report appears only because Trace is set.
        QVERIFY(messages.texts.contains(zipMessageText(ZipMsg::ZipLibLoaded)));
        // The per-file "adding:" line is expected as the sign that the library runs in verbose
        // mode; the dump shows every message if it is missing.
        QVERIFY2(messages.texts.contains("adding: f.txt"), qPrintable(messages.texts.join('\n')));
    }

    // Update wins over freshen: a new file is added, which freshen alone would not do.
    void updateOverFreshen()
    {
        TestDir dir;
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        // The file is dated two days back, so the entry stored next carries that old time.
        setModified(dir.createFile("old.txt", "old"), old);
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("u.zip"));
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"old.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        dir.createFile("new.txt", "new");
        zip.AddOptions = AddFreshen;
        zip.FSpecArgs = {"old.txt", "new.txt"};
        zip.Add();
        // Freshen alone skips new.txt because it is not in the archive, and skips old.txt because
        // it is unchanged.
        QCOMPARE(zip.SuccessCount, 0);
        QCOMPARE(zip.Count(), 1);
        zip.AddOptions = AddFreshen | AddUpdate;
        zip.FSpecArgs = {"old.txt", "new.txt"};
        Messages messages;
        messages.attach(zip);
        zip.Add();
        QVERIFY2(zip.SuccessCount == 1, qPrintable(messages.texts.join('\n')));
        QCOMPARE(zip.Count(), 2);
        // A changed file is freshened; an unchanged one is not.
        setModified(dir.createFile("old.txt", "changed"), QDateTime::currentDateTime().addDays(-1));
        zip.AddOptions = AddFreshen;
        zip.FSpecArgs = {"*.txt"};
        zip.Add();
        // Of the two *.txt matches, only the changed old.txt counts as a success.
        QCOMPARE(zip.SuccessCount, 1);
        QCOMPARE(zip.Count(), 2);
    }

    void extractModes_data()
    {
        QTest::addColumn<unsigned>("options");
        QTest::addColumn<QByteArray>("olderContents");
        QTest::addColumn<bool>("newFileMade");
        QTest::newRow("no overwrite") << 0u << QByteArray("on disk") << true;
        QTest::newRow("overwrite") << unsigned(ExtrOverWrite) << QByteArray("in zip") << true;
        // Freshen replaces older.txt, since the entry is newer than the file on disk, but never
        // creates fresh.txt.
        QTest::newRow("freshen") << unsigned(ExtrFreshen) << QByteArray("in zip") << false;
        QTest::newRow("update over freshen")
            << unsigned(ExtrFreshen | ExtrUpdate) << QByteArray("in zip") << true;
    }
    void extractModes()
    {
        QFETCH(unsigned, options);
        QFETCH(QByteArray, olderContents);
        QFETCH(bool, newFileMade);
        TestDir dir;
        const QString archive =
            dir.createFile("m.zip", makeZip({{"older.txt", "in zip"}, {"fresh.txt", "fresh"}}));
        // The entries are dated 2025; the file on disk is older.
        setModified(dir.createFile("out/older.txt", "on disk"),
                    QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(archive);
        // Only older.txt exists under out beforehand, so fresh.txt shows whether new files are
        // created.
        zip.ExtrBaseDir = dir.path("out");
        zip.ExtrOptions = options;
        zip.Extract();
        QFile older(dir.path("out/older.txt"));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), olderContents);
        QCOMPARE(QFileInfo::exists(dir.path("out/fresh.txt")), newFileMade);
    }

    // A cancel or a failure leaves the archive that was there as it was.
    void cancelKeepsArchive()
    {
        TestDir dir;
        dir.createFile("first.txt", "first");
        // 8 << 20 is 8 MiB, large enough that the progress callback fires while this file is being
        // added.
        dir.createFile("big.bin", QByteArray(8 << 20, 'b'));
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("c.zip"));
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"first.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        QFile archive(dir.path("c.zip"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QByteArray before = archive.readAll();
        archive.close();
        zip.OnProgress = [&](int type, const QString&, qint64) {
            // The cancel is requested as soon as the type-1 progress event arrives.
            if (type == 1)
                zip.CancelRequested = true;
        };
        zip.FSpecArgs = {"big.bin"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 0);
        QCOMPARE(zip.ErrorCode, int(ZIPLIB_ERROR_CANCELLED));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll(), before);
        // Counting hidden files as well, only first.txt, big.bin and c.zip may remain, so no
        // temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        // The component clears the cancel request once the aborted Add has returned.
        QVERIFY(!zip.CancelRequested);
    }

    void moveAndCallbacks()
    {
        TestDir dir;
        dir.createFile("m/one.txt", "1");
        dir.createFile("m/two.txt", "22");
        TZipComponent zip;
        prepare(zip);
        QList<int> types;
        qint64 totalFiles = 0;
        zip.OnProgress = [&](int type, const QString&, qint64 size) {
            types << type;
            // The type-3 event carries the number of files in its size argument, not a byte count.
            if (type == 3)
                totalFiles = size;
        };
        zip.setZipFilename(dir.path("m.zip"));
        zip.AddOptions = AddMove | AddRecurseDirs | AddDirNames;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"m"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 2);
        QCOMPARE(totalFiles, qint64(2));
        // One byte from one.txt plus two bytes from two.txt.
        QCOMPARE(zip.TotalSize, qint64(3));
        QVERIFY(types.contains(0) && types.contains(2) && types.contains(4));
        // Move deletes the added files and also removes the emptied directory m.
        QVERIFY(!QFileInfo::exists(dir.path("m")));
        QCOMPARE(zip.Entries()[0].FileName, QString("m/one.txt"));
    }

    // A second add or extract started from inside a callback does nothing.
    void busyMarks()
    {
        TestDir dir;
        dir.createFile("one.txt", "1");
        dir.createFile("two.txt", "2");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("b.zip"));
        QDir::setCurrent(dir.path());
        int nested = 0;
        zip.OnProgress = [&](int type, const QString&, qint64) {
            // Acts only on the first type-0 event, so the nested Add is tried once and the
            // callback cannot recurse.
            if (type != 0 || nested++ > 0)
                return;
            zip.FSpecArgs = {"two.txt"};
            zip.Add();
        };
        zip.FSpecArgs = {"one.txt"};
        zip.Add();
        QCOMPARE(nested, 1);
        QCOMPARE(zip.SuccessCount, 1);
        // The nested Add for two.txt is ignored because the component is busy, so only one.txt
        // goes into the archive.
        QCOMPARE(zip.Count(), 1);
        QCOMPARE(zip.Entries()[0].FileName, QString("one.txt"));
        int extracts = 0;
        zip.OnProgress = [&](int type, const QString&, qint64) {
            if (type == 0 && extracts++ == 0)
                zip.Extract();
        };
        zip.ExtrOptions = ExtrTest;
        zip.Extract();
        QCOMPARE(extracts, 1);
        // The nested Extract is ignored, so the single entry is tested only once.
        QCOMPARE(zip.SuccessCount, 1);
    }

    void zipTime()
    {
        TestDir dir;
        const QDateTime stamp(QDate(2021, 6, 1), QTime(12, 0));
        setModified(dir.createFile("dated.txt", "d"), stamp);
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("t.zip"));
        zip.AddOptions = AddZipTime;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"dated.txt"};
        zip.Add();
        QCOMPARE(zip.SuccessCount, 1);
        // With AddZipTime, the archive file takes its entry's modification time instead of the
        // time it was written.
        QCOMPARE(QFileInfo(dir.path("t.zip")).lastModified(), stamp);
    }

    void forcedDosNames()
    {
        TestDir dir;
        dir.createFile("long name here.text", "x");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("d.zip"));
        zip.AddOptions = AddForceDOS;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"long*"};
        zip.Add();
        QCOMPARE(zip.Count(), 1);
        // The name is cut to 8 + 3 characters, the space becomes an underscore and the letters are
        // upper-cased: "long nam" + "tex" gives LONG_NAM.TEX.
        QCOMPARE(zip.Entries()[0].FileName, QString("LONG_NAM.TEX"));
    }

    void hiddenFiles()
    {
        TestDir dir;
        dir.createFile("h/.hidden", "x");
        dir.createFile("h/shown", "y");
        TZipComponent zip;
        prepare(zip);
        zip.setZipFilename(dir.path("h.zip"));
        zip.AddOptions = AddRecurseDirs | AddDirNames;
        QDir::setCurrent(dir.path());
        zip.FSpecArgs = {"h"};
        zip.Add();
        // Without AddHiddenFiles, the recursive walk skips .hidden and adds only shown.
        QCOMPARE(zip.Count(), 1);
        zip.AddOptions = AddRecurseDirs | AddDirNames | AddHiddenFiles;
        zip.FSpecArgs = {"h"};
        // Adding the same directory again now also picks up .hidden, which brings the archive to
        // two entries.
        zip.Add();
        QCOMPARE(zip.Count(), 2);
    }
};

TARNWICK_TEST_MAIN_CORE(TestZipComponent)
#include "tst_zipcomponent.moc"
