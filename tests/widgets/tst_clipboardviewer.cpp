/*
 * Tests TClipboardViewer, which shows QMimeData on the stacked page that fits it best and lists
 * every format the data offers. Each call to showData on the same viewer also checks that the
 * previous data's content was cleared. The tests read the viewer's member widgets directly.
 */
#include "TestMain.h"
#include "widgets/ClipboardViewer.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

namespace {
// Collects each row's text in row order, so list contents can be compared as a QStringList.
QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}
} // namespace

class TestClipboardViewer : public QObject
{
    Q_OBJECT

private slots:
    void showsTheBestView()
    {
        TClipboardViewer viewer;

        QMimeData files;
        // One local file and one remote URL: the local one is listed as a path with its space
        // kept, and the remote one as its URL.
        files.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl("sftp://host/c")});
        files.setText("/tmp/a b.txt");
        viewer.showData(&files);
        // Files win over their text form; every format is listed.
        QCOMPARE(viewer.pnlContent->currentWidget(), viewer.lstFiles);
        QCOMPARE(texts(viewer.lstFiles), (QStringList{"/tmp/a b.txt", "sftp://host/c"}));
        QVERIFY(texts(viewer.lstFormats).contains("text/uri-list"));
        QVERIFY(texts(viewer.lstFormats).contains("text/plain"));

        QMimeData picture;
        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        picture.setImageData(image);
        viewer.showData(&picture);
        QCOMPARE(viewer.pnlContent->currentWidget(), viewer.scrPicture);
        QCOMPARE(viewer.imgPicture->pixmap().size(), QSize(7, 5));
        // Switching to the picture empties the file list left by the previous data.
        QVERIFY(viewer.lstFiles->count() == 0);

        QMimeData text;
        text.setText("line one\nline two");
        viewer.showData(&text);
        QCOMPARE(viewer.pnlContent->currentWidget(), viewer.txtText);
        QCOMPARE(viewer.txtText->toPlainText(), QString("line one\nline two"));
        // Showing text clears the previous picture.
        QVERIFY(viewer.imgPicture->pixmap().isNull());
    }

    void emptyAndUnknownContent()
    {
        TClipboardViewer viewer;
        // A null pointer is accepted and treated as an empty clipboard, with no formats listed.
        viewer.showData(nullptr);
        QCOMPARE(viewer.pnlContent->currentWidget(), viewer.lblEmpty);
        QCOMPARE(viewer.lblEmpty->text(), QString("The clipboard is empty."));
        QCOMPARE(viewer.lstFormats->count(), 0);

        QMimeData other;
        // Data in an unknown format alone still has that format listed, while the page says there
        // is no view.
        other.setData("application/x-something", "\x01\x02");
        viewer.showData(&other);
        QCOMPARE(viewer.pnlContent->currentWidget(), viewer.lblEmpty);
        QCOMPARE(viewer.lblEmpty->text(), QString("No view for these formats."));
        QCOMPARE(texts(viewer.lstFormats), QStringList{"application/x-something"});
    }
};

TARNWICK_TEST_MAIN(TestClipboardViewer)
#include "tst_clipboardviewer.moc"
