#include "TestMain.h"
#include "platform/ClipboardFormats.h"

#include <QMimeData>

class TestClipboardFormats : public QObject
{
    Q_OBJECT
private slots:
    void offersShellItems_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("expected");
        QTest::newRow("our id lists")
            << ClipboardFormats::shellIdListArray << QByteArray("\x01\0\0\0", 4) << true;
        QTest::newRow("local uri list")
            << ClipboardFormats::uriList << QByteArray("file:///tmp/a\r\n") << true;
        QTest::newRow("uri list with comment")
            << ClipboardFormats::uriList << QByteArray("# copied\r\nfile:///tmp/a\r\n") << true;
        QTest::newRow("remote uris only")
            << ClipboardFormats::uriList << QByteArray("https://example.org/\r\n") << false;
        QTest::newRow("gnome copied files")
            << ClipboardFormats::gnomeCopiedFiles << QByteArray("copy\nfile:///tmp/a") << true;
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
    void nothingOnTheClipboard() { QVERIFY(!ClipboardFormats::offersShellItems(nullptr)); }
};

TARNWICK_TEST_MAIN(TestClipboardFormats)
#include "tst_clipboardformats.moc"
