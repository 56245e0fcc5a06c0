/*
 * Tests PictureView, a scroll area that shows one picture and loads files through the image I/O.
 * It zooms by a percentage or to fit, and it scrolls when the picture is dragged. picture() makes
 * solid test pictures, and sendMouse sends synthetic mouse events straight to the viewport. Scroll
 * bar maxima are checked against the viewport's size, so the checks hold whatever frame the style
 * draws.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "image/ImageIO.h"
#include "widgets/PictureView.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 60));
    return image;
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // The button that changed is always given as left, while buttons is what is held; a release
    // therefore passes NoButton.
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestPictureView : public QObject
{
    Q_OBJECT
private slots:
    void loadsByExtensionAndSignals()
    {
        TestDir dir;
        // A .pcx file checks that the view picks its reader by the file's extension.
        const QString path = dir.path("p.pcx");
        SaveOptions options;
        options.samplesPerPixel = 3;
        QString error;
        QVERIFY(saveImage(picture(120, 80), path, ImageFormat::Pcx, options, error));
        PictureView view;
        QSignalSpy changed(&view, &PictureView::pictureChanged);
        QVERIFY(view.loadFile(path, &error));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.pictureWidth(), 120);
        QCOMPARE(view.pictureHeight(), 80);
        QCOMPARE(view.picture().pixel(5, 5), qRgb(200, 30, 60));

        // A picture that cannot be read leaves the view empty, and says why.
        const QString broken = dir.createFile("broken.png", "not a picture");
        QVERIFY(!view.loadFile(broken, &error));
        QVERIFY(error.contains("broken.png"));
        // A failed load still emits pictureChanged, because the earlier picture is cleared.
        QCOMPARE(changed.count(), 2);
        QVERIFY(view.picture().isNull());
        QCOMPARE(view.pictureWidth(), 0);
    }

    void zoomsAndFits()
    {
        PictureView view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPicture(picture(400, 100));
        const QSize port = view.viewport()->size();
        // At 100 percent the range is the picture's 400 pixel width less the viewport's width.
        QCOMPARE(view.horizontalScrollBar()->maximum(), 400 - port.width());

        view.setZoom(200);
        QCOMPARE(view.zoom(), 200.0);
        // At 200 percent the 400 by 100 picture spans 800 by 200.
        QCOMPARE(view.horizontalScrollBar()->maximum(), 800 - view.viewport()->width());
        QCOMPARE(view.verticalScrollBar()->maximum(), 200 - view.viewport()->height());

        view.setFitToView(true);
        QVERIFY(view.fitToView());
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
        // Width limits a 400 by 100 picture, so the zoom is viewport width times 100 over 400,
        // which is the width divided by 4.
        QCOMPARE(view.zoom(), view.viewport()->width() / 4.0);

        // Fit follows the view's size.
        view.resize(500, 300);
        // A resize recomputes the fitting zoom.
        QCOMPARE(view.zoom(), view.viewport()->width() / 4.0);

        view.setZoom(50);
        // Setting a zoom by hand turns fitting off.
        QVERIFY(!view.fitToView());
        QCOMPARE(view.zoom(), 50.0);
    }

    void scrollsByDragging()
    {
        PictureView view;
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPicture(picture(1000, 1000));
        QWidget* port = view.viewport();
        sendMouse(port, QEvent::MouseButtonPress, QPoint(150, 150), Qt::LeftButton);
        sendMouse(port, QEvent::MouseMove, QPoint(100, 120), Qt::LeftButton);
        // Dragging from (150,150) to (100,120) scrolls by the pointer's travel: 50 across and 30
        // down.
        QCOMPARE(view.horizontalScrollBar()->value(), 50);
        QCOMPARE(view.verticalScrollBar()->value(), 30);
        // Moving on to (200,200) would change the values by -100 and -80, to -50 on both axes.
        sendMouse(port, QEvent::MouseMove, QPoint(200, 200), Qt::LeftButton);
        QCOMPARE(view.horizontalScrollBar()->value(), 0); // cannot scroll before the start
        sendMouse(port, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::NoButton);
        sendMouse(port, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
        // After the release the move is ignored, and the vertical value stays at the 0 it was
        // clamped to.
        QCOMPARE(view.verticalScrollBar()->value(), 0);
    }
};

TARNWICK_TEST_MAIN(TestPictureView)
#include "tst_pictureview.moc"
