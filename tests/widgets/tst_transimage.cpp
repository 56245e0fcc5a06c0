#include "TestMain.h"
#include "widgets/TransImage.h"

class TestTransImage : public QObject
{
    Q_OBJECT
    // Builds a picture from rows of '.' (white) and '#' (black).
    static QImage picture(const QStringList& rows)
    {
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
        QCOMPARE(opaqueRegion(image, Qt::white), QRegion(0, 0, 1, 1));
        QCOMPARE(opaqueRegion(image, QColor(250, 250, 250), 5), QRegion());
    }
    void windowTakesTheShape()
    {
        QWidget window;
        auto* image = new TTransImage(picture({"##..", "...."}), &window);
        QCOMPARE(window.size(), QSize(4, 2));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.mask(), QRegion(0, 0, 2, 1));
        QCOMPARE(image->shape(), QRegion(0, 0, 2, 1));
    }
};

TARNWICK_TEST_MAIN(TestTransImage)
#include "tst_transimage.moc"
