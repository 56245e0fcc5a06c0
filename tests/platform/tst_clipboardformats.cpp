/*
 * Checks how ClipboardFormats recognises, writes and reads the clipboard and drag formats that
 * carry file items. Table-driven slots put one or more formats with raw bytes into a QMimeData.
 * They then compare what offersShellItems, parseUriList, parseGnomeCopiedFiles or readFiles return
 * with the expected flags and paths. writtenLayouts and itemsDataInOrder fix the exact bytes and
 * the order of formats that the writers produce. The last slot builds an id-list array from real
 * shell id lists for two files in a temporary folder and reads it back, so the reader is checked
 * against the builder rather than against hand-made bytes.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ClipboardFormats.h"
#include "platform/IdListArrayBlock.h"
#include "platform/ShellFolder.h"

#include <QMimeData>

class TestClipboardFormats : public QObject
{
    Q_OBJECT
private slots:
    void offersShellItems_data()
    {
        // Each row puts a single format with its bytes on the data, and expected is what
        // offersShellItems must answer for it.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("expected");
        QTest::newRow("our id lists")
            << ClipboardFormats::shellIdListArray << QByteArray("\x01\0\0\0", 4) << true;
        QTest::newRow("local uri list")
            << ClipboardFormats::uriList << QByteArray("file:///tmp/a\r\n") << true;
        QTest::newRow("uri list with comment")
            << ClipboardFormats::uriList << QByteArray("# copied\r\nfile:///tmp/a\r\n") << true;
        // The uri-list format alone does not decide the answer: a list holding only a non-file URI
        // is expected to give false.
        QTest::newRow("remote uris only")
            << ClipboardFormats::uriList << QByteArray("https://example.org/\r\n") << false;
        QTest::newRow("gnome copied files")
            << ClipboardFormats::gnomeCopiedFiles << QByteArray("copy\nfile:///tmp/a") << true;
        // Plain text that reads like a path is not taken as items.
        QTest::newRow("plain text") << QString("text/plain") << QByteArray("/tmp/a") << false;
    }
    void offersShellItems()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, expected);
        QMimeData mime;
        mime.setData(format, data);
        QCOMPARE(ClipboardFormats::offersShellItems(&mime), expected);
    }
    // A null pointer must be accepted and answered with false.
    void nothingOnTheClipboard() { QVERIFY(!ClipboardFormats::offersShellItems(nullptr)); }

    void writtenLayouts()
    {
        // The second path holds a newline, a byte that is invalid in UTF-8, and the two characters
        // that have meaning in a URI. Traced through the expected bytes: a space becomes %20, the
        // newline %0A, byte 0xFF becomes %FF, '%' becomes %25 and '#' becomes %23.
        const QList<QByteArray> paths = {"/tmp/a b", QByteArray("/tmp/odd\n\xff%#")};
        QCOMPARE(ClipboardFormats::uriListBytes(paths),
                 QByteArray("file:///tmp/a%20b\r\nfile:///tmp/odd%0A%FF%25%23\r\n"));
        // Plain text keeps the raw bytes without escaping, and ends each path with CR LF like the
        // uri list.
        QCOMPARE(ClipboardFormats::plainTextBytes(paths),
                 QByteArray("/tmp/a b\r\n/tmp/odd\n\xff%#\r\n"));
        // This layout starts with the word copy or cut, separates lines with a bare LF and puts no
        // newline after the last path, unlike the two layouts above.
        QCOMPARE(ClipboardFormats::gnomeCopiedFilesBytes(paths, false),
                 QByteArray("copy\nfile:///tmp/a%20b\nfile:///tmp/odd%0A%FF%25%23"));
        QCOMPARE(ClipboardFormats::gnomeCopiedFilesBytes({"/x"}, true),
                 QByteArray("cut\nfile:///x"));
    }

    void itemsDataInOrder_data()
    {
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("cut");
        // Formats are compared as an ordered list, so the order in which they are added is part of
        // the check. A drag gives three formats, a copy adds the copied-files format, and a cut
        // adds the cut-selection format after it.
        QTest::addColumn<QStringList>("formats");
        const QString ids = ClipboardFormats::shellIdListArray;
        QTest::newRow("drag") << false << false << QStringList{ids, "text/uri-list", "text/plain"};
        QTest::newRow("copy") << true << false
                              << QStringList{ids, "text/uri-list", "text/plain",
                                             "x-special/gnome-copied-files"};
        QTest::newRow("cut") << true << true
                             << QStringList{ids, "text/uri-list", "text/plain",
                                            "x-special/gnome-copied-files",
                                            "application/x-kde-cutselection"};
    }
    void itemsDataInOrder()
    {
        QFETCH(bool, clipboard);
        QFETCH(bool, cut);
        QFETCH(QStringList, formats);
        QMimeData mime;
        ClipboardFormats::setItemsData(mime, QByteArray(10, '\0'), {"/a"});
        // setClipboardMarkers is called only for clipboard rows, so a drag row shows what
        // setItemsData adds on its own.
        if (clipboard)
            ClipboardFormats::setClipboardMarkers(mime, {"/a"}, cut);
        QCOMPARE(mime.formats(), formats);
        // For a cut, the payload of the cut-selection format is the single byte "1".
        if (cut)
            QCOMPARE(mime.data(ClipboardFormats::kdeCutSelection), QByteArray("1"));
    }

    void readUriLists_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("paths");
        // Each row gives raw uri-list text and the local paths parseUriList must return, in the
        // order they appear.
        QTest::newRow("CR LF") << QByteArray("file:///a\r\nfile:///b%20c\r\n")
                               << QList<QByteArray>{"/a", "/b c"};
        QTest::newRow("LF, no final newline")
            << QByteArray("file:///a\nfile:///b") << QList<QByteArray>{"/a", "/b"};
        // Lines starting with # are comments even when the rest is a file URI, and blank lines are
        // skipped.
        QTest::newRow("comments and blank lines")
            << QByteArray("# from somewhere\r\n\r\nfile:///a\r\n#file:///b\r\n")
            << QList<QByteArray>{"/a"};
        QTest::newRow("localhost and short forms")
            << QByteArray("file://localhost/a\nfile:/b\nFILE:///upper")
            << QList<QByteArray>{"/a", "/b"};
        // A URI naming another host, other schemes and a bare path all give no entry.
        QTest::newRow("other hosts and schemes ignored")
            << QByteArray("file://server/share\nhttps://example.org/x\nsmb://h/s\n/plain/path")
            << QList<QByteArray>();
        // Percent-decoded bytes are kept even when they are not valid UTF-8, so paths stay raw
        // bytes.
        QTest::newRow("invalid utf-8 bytes kept")
            << QByteArray("file:///bad%FF%FEname") << QList<QByteArray>{"/bad\xff\xfename"};
        // A line that decodes to a NUL byte is dropped, while the line after it is still read.
        QTest::newRow("NUL refused")
            << QByteArray("file:///a%00b\nfile:///ok") << QList<QByteArray>{"/ok"};
        QTest::newRow("no path") << QByteArray("file://\nfile:") << QList<QByteArray>();
        // Binary bytes and stray CR and LF give an empty list rather than a failure.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\r\r\n\n") << QList<QByteArray>();
    }
    void readUriLists()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, paths);
        QCOMPARE(ClipboardFormats::parseUriList(text), paths);
    }

    void readGnomeCopiedFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QList<QByteArray>>("paths");
        // valid is the parser's return value; cut and paths are compared only when it is true.
        QTest::newRow("copy") << QByteArray("copy\nfile:///a\nfile:///b") << true << false
                              << QList<QByteArray>{"/a", "/b"};
        QTest::newRow("cut with trailing newline")
            << QByteArray("cut\nfile:///a\n") << true << true << QList<QByteArray>{"/a"};
        // The marker line alone is valid and yields no paths.
        QTest::newRow("marker only") << QByteArray("copy") << true << false << QList<QByteArray>();
        // An unknown first line such as move makes the text invalid, even though a file URI
        // follows it.
        QTest::newRow("unknown marker")
            << QByteArray("move\nfile:///a") << false << false << QList<QByteArray>();
        QTest::newRow("empty") << QByteArray() << false << false << QList<QByteArray>();
    }
    void readGnomeCopiedFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(bool, cut);
        QFETCH(QList<QByteArray>, paths);
        bool readCut = false;
        QList<QByteArray> readPaths;
        QCOMPARE(ClipboardFormats::parseGnomeCopiedFiles(text, readCut, readPaths), valid);
        if (valid) {
            QCOMPARE(readCut, cut);
            QCOMPARE(readPaths, paths);
        }
    }

    void readFilesFromOtherPrograms_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QList<QByteArray>>("data");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QList<QByteArray>>("paths");
        // Format i is set with data i. readFiles must take cut from whichever source marks it, and
        // must return true exactly when paths are found.
        QTest::newRow("GNOME cut")
            << QStringList{"x-special/gnome-copied-files"} << QList<QByteArray>{"cut\nfile:///a"}
            << true << QList<QByteArray>{"/a"};
        // The cut-selection byte "1" next to a uri list turns the read into a cut.
        QTest::newRow("KDE cut") << QStringList{"text/uri-list", "application/x-kde-cutselection"}
                                 << QList<QByteArray>{"file:///k\r\n", "1"} << true
                                 << QList<QByteArray>{"/k"};
        QTest::newRow("plain uri list")
            << QStringList{"text/uri-list"} << QList<QByteArray>{"file:///u\r\n"} << false
            << QList<QByteArray>{"/u"};
        // Copied-files data that cannot be parsed does not stop the read: the uri list supplies
        // the paths and cut stays false.
        QTest::newRow("broken GNOME falls back to uri list")
            << QStringList{"x-special/gnome-copied-files", "text/uri-list"}
            << QList<QByteArray>{"garbage", "file:///u\r\n"} << false << QList<QByteArray>{"/u"};
        // Id-list data that does not parse, with no other format present, yields no paths and
        // false.
        QTest::newRow("damaged id lists, nothing else")
            << QStringList{ClipboardFormats::shellIdListArray}
            << QList<QByteArray>{QByteArray("\xff\xff\xff\x7f\0\0\0\0", 8)} << false
            << QList<QByteArray>();
        // Plain text is not a source of paths for readFiles, even when it names an existing file.
        QTest::newRow("plain text only")
            << QStringList{"text/plain"} << QList<QByteArray>{"/etc/passwd"} << false
            << QList<QByteArray>();
    }
    void readFilesFromOtherPrograms()
    {
        QFETCH(QStringList, formats);
        QFETCH(QList<QByteArray>, data);
        QFETCH(bool, cut);
        QFETCH(QList<QByteArray>, paths);
        QMimeData mime;
        for (qsizetype i = 0; i < formats.size(); ++i)
            mime.setData(formats[i], data[i]);
        ClipboardFormats::Files files;
        // Success must match whether any path was expected, so success with no paths fails the
        // test.
        QCOMPARE(ClipboardFormats::readFiles(&mime, files), !paths.isEmpty());
        QCOMPARE(files.paths, paths);
        QCOMPARE(files.cut, cut);
    }

    // The parent is the absolute id list of the test folder, and each item is the last id of one
    // file's absolute list, as BuildIdListArray takes them.
    void ourIdListArrayReadsBack()
    {
        TestDir dir;
        dir.createFiles({"one", "two words"});
        PItemIDList parent = nullptr;
        QVERIFY(SUCCEEDED(SHGetDesktopFolder()->ParseDisplayName(dir.path(), parent)));
        const IdListPtr parentOwner(parent);
        std::vector<IdListPtr> owners;
        std::vector<PCItemIDList> items;
        for (const QString& name : {QString("one"), QString("two words")}) {
            PItemIDList absolute = nullptr;
            QVERIFY(SUCCEEDED(SHGetDesktopFolder()->ParseDisplayName(dir.path(name), absolute)));
            const IdListPtr absoluteOwner(absolute);
            // absoluteOwner ends with this iteration, so the last id is copied and the copy is
            // kept in owners, which outlives the loop. items only borrows pointers to those
            // copies.
            owners.emplace_back(CopyIdList(SHGetMalloc(), LastId(absolute)));
            items.push_back(owners.back().get());
        }
        QMimeData mime;
        mime.setData(ClipboardFormats::shellIdListArray, BuildIdListArray(parent, items));
        QVERIFY(ClipboardFormats::offersShellItems(&mime));
        ClipboardFormats::Files files;
        QVERIFY(ClipboardFormats::readFiles(&mime, files));
        // Paths come back in the file-system encoding of the full paths, in the order the items
        // were added.
        QCOMPARE(files.paths, (QList<QByteArray>{QFile::encodeName(dir.path("one")),
                                                 QFile::encodeName(dir.path("two words"))}));
    }
};

TARNWICK_TEST_MAIN(TestClipboardFormats)
#include "tst_clipboardformats.moc"
