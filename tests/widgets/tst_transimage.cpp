/*
 * Tests shaping a window by a picture. opaqueRegion collects every pixel that differs from a
 * background colour into a region. shapePicture pairs that region with a copy of the picture
 * converted for painting. TTransImage sizes its parent window to the picture and masks the window
 * with the shape. picture() builds small black and white images from rows of text.
 */
#include "TestMain.h"
#include "widgets/TransImage.h"

#include <QWindow>

class TestTransImage : public QObject
{
    Q_OBJECT
    // Builds a picture from rows of '.' (white) and '#' (black).
    static QImage picture(const QStringList& rows)
    {
        // The width comes from the first row, and every row is expected to be as long.
        QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, rows[y][x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        return image;
    }
private slots:
    void runsBecomeRectangles()
    {
        const QImage image = picture({"#..##", ".....", "#####"});
        // Each horizontal run of black pixels becomes one rectangle. Row 0 gives x 0 and x 3 to 4,
        // row 2 gives all five, and the white row gives nothing.
        const QRegion region = opaqueRegion(image, Qt::white);
        QRegion expected;
        expected += QRect(0, 0, 1, 1);
        expected += QRect(3, 0, 2, 1);
        expected += QRect(0, 2, 5, 1);
        QCOMPARE(region, expected);
        QVERIFY(!region.contains(QPoint(0, 1)));
    }
    void nearWhiteIsOpaqueWithoutTolerance()
    {
        QImage image(2, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(255, 255, 254));
        image.setPixel(1, 0, qRgb(255, 255, 255));
        // Without tolerance only an exact match is background, so 255,255,254 stays opaque. With
        // tolerance 5 around 250,250,250, both pixels count as background.
        QCOMPARE(opaqueRegion(image, Qt::white), QRegion(0, 0, 1, 1));
        QCOMPARE(opaqueRegion(image, QColor(250, 250, 250), 5), QRegion());
    }
    void windowTakesTheShape()
    {
        QWidget window;
        // The window is the image's parent, and constructing the image gives the window its size,
        // frameless flag, native handle and mask.
        auto* image = new TTransImage(picture({"##..", "...."}), &window);
        QCOMPARE(window.size(), QSize(4, 2));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window.windowHandle());
        // Only the two black pixels of the top row are in the mask.
        QCOMPARE(window.windowHandle()->mask(), QRegion(0, 0, 2, 1));
        QCOMPARE(image->shape(), QRegion(0, 0, 2, 1));
    }
    void shapedPictureIsReadyToPaint_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QImage::Format>("painted");
        // Both sources have white in the middle and other colours at the ends, so both must give
        // the same shape.
        QImage colourMap(3, 1, QImage::Format_Indexed8);
        colourMap.setColorTable({qRgb(255, 255, 255), qRgb(10, 20, 30)});
        colourMap.setPixel(0, 0, 1);
        colourMap.setPixel(1, 0, 0);
        colourMap.setPixel(2, 0, 1);
        QTest::newRow("colour map") << colourMap << QImage::Format_RGB32;
        QImage translucent(3, 1, QImage::Format_ARGB32);
        translucent.setPixel(0, 0, qRgba(0, 0, 0, 128));
        translucent.setPixel(1, 0, qRgba(255, 255, 255, 255));
        translucent.setPixel(2, 0, qRgba(10, 20, 30, 255));
        QTest::newRow("alpha") << translucent << QImage::Format_ARGB32_Premultiplied;
    }
    void shapedPictureIsReadyToPaint()
    {
        QFETCH(QImage, source);
        QFETCH(QImage::Format, painted);
        const ShapedPicture shaped = shapePicture(source);
        // A colour map is converted to plain RGB, and alpha to premultiplied ARGB.
        QCOMPARE(shaped.picture.format(), painted);
        // The shape is the source's, and the picture shows the same colours.
        QCOMPARE(shaped.shape, opaqueRegion(source, Qt::white));
        QCOMPARE(shaped.shape, QRegion(0, 0, 1, 1) + QRegion(2, 0, 1, 1));
        // Pixel values must come through the conversion unchanged.
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(shaped.picture.pixel(x, 0), source.pixel(x, 0));

        QWidget window;
        // An already shaped picture is used with its own shape and picture as they are.
        auto* image = new TTransImage(shaped, &window);
        QCOMPARE(window.size(), source.size());
        QCOMPARE(window.windowHandle()->mask(), shaped.shape);
        QCOMPARE(image->picture(), shaped.picture);
    }
};

TARNWICK_TEST_MAIN(TestTransImage)
#include "tst_transimage.moc"
