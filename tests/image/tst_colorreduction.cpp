/*
 * Checks reduceColors and flattenToRgb on pictures built in code. A picture whose colours fit the
 * limit must come back as an exact 8-bit indexed copy with no spare palette entries. A 4096-colour
 * gradient must be cut to exactly the limit, with every palette entry used, and its error must
 * fall as the limit rises. flattenToRgb must blend transparent pixels onto white. The helpers
 * build the pictures and measure the difference between two images.
 */
#include "TestMain.h"
#include "image/ColorReduction.h"

#include <QSet>

namespace {

// A picture using exactly count distinct colours.
QImage withColors(int count)
{
    QImage image(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The index cycles through 0..count-1 over the 768 pixels, so for a count up to 256
            // each colour appears at least three times.
            const int i = (x + y * image.width()) % count;
            // 37 is odd, so i * 37 & 255 differs for every i below 256; the red channel alone
            // keeps all count colours distinct.
            image.setPixel(x, y, qRgb(i * 37 & 255, i * 11 & 255, 255 - (i * 5 & 255)));
        }
    return image;
}

// A smooth two-dimensional gradient of 4096 colours.
QImage gradient()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    return image;
}

double meanSquaredError(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
            sum += dr * dr + dg * dg + db * db;
        }
    // The squared differences of all three channels are summed before dividing by the pixel count,
    // so the result is per pixel, not per channel. b must be at least as large as a, because only
    // a's size is walked.
    return sum / (a.width() * a.height());
}

} // namespace

class TestColorReduction : public QObject
{
    Q_OBJECT
private slots:
    void keepsColorsThatFit_data()
    {
        QTest::addColumn<int>("colors");
        QTest::addColumn<int>("limit");
        QTest::newRow("one colour to 4") << 1 << 4;
        QTest::newRow("2 of 2") << 2 << 2;
        QTest::newRow("15 of 16") << 15 << 16;
        QTest::newRow("16 of 16") << 16 << 16;
        QTest::newRow("200 of 256") << 200 << 256;
        QTest::newRow("256 of 256") << 256 << 256;
    }
    void keepsColorsThatFit()
    {
        QFETCH(int, colors);
        QFETCH(int, limit);
        const QImage source = withColors(colors);
        const QImage reduced = reduceColors(source, limit);
        QCOMPARE(reduced.format(), QImage::Format_Indexed8);
        // The palette holds exactly the source's colours, with no padding entries up to the limit.
        QCOMPARE(reduced.colorTable().size(), colors);
        // Expanding the indexed result back to RGB must reproduce every source pixel unchanged.
        QCOMPARE(reduced.convertToFormat(QImage::Format_RGB32), source);
    }

    void reducesToAtMostTheLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("4") << 4;
        QTest::newRow("8") << 8;
        QTest::newRow("16") << 16;
        QTest::newRow("256") << 256;
    }
    void reducesToAtMostTheLimit()
    {
        QFETCH(int, limit);
        const QImage source = gradient();
        const QImage reduced = reduceColors(source, limit);
        // The gradient always has more colours than the limit, so the palette must be filled to
        // the limit exactly.
        QCOMPARE(reduced.colorTable().size(), limit);
        QSet<int> used;
        for (int y = 0; y < reduced.height(); ++y)
            for (int x = 0; x < reduced.width(); ++x)
                used.insert(reduced.pixelIndex(x, y));
        // Counting the distinct indices in use shows that no palette entry is wasted.
        QCOMPARE(used.size(), limit);
    }

    void moreColorsMeanLessError()
    {
        const QImage source = gradient();
        // The start is far above any possible error, so the first limit always passes. Each later
        // limit must give strictly less error than the one before.
        double previous = 1e9;
        for (int limit : {4, 8, 16, 64, 256}) {
            const double error = meanSquaredError(
                reduceColors(source, limit).convertToFormat(QImage::Format_RGB32), source);
            QVERIFY2(error < previous, qPrintable(QString("%1 colours: %2").arg(limit).arg(error)));
            previous = error;
        }
        // The best 256 colours for this gradient are the means of 4 x 4 blocks of it, whose
        // error is 20 in each of the two varying channels.
        QVERIFY2(previous <= 40.5, qPrintable(QString::number(previous)));
    }

    void flattensAlphaOntoWhite()
    {
        QImage image(3, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 0));
        image.setPixel(1, 0, qRgba(255, 0, 0, 128));
        image.setPixel(2, 0, qRgba(10, 20, 30, 255));
        const QImage flat = flattenToRgb(image);
        QCOMPARE(flat.format(), QImage::Format_RGB32);
        // At alpha 0 the pixel's own colour is ignored entirely and pure white remains.
        QCOMPARE(flat.pixel(0, 0), qRgb(255, 255, 255));
        // At alpha 128, red stays 255 because source and white agree. Green is 0 * 128/255 + 255 *
        // 127/255 = 127, and blue works out the same.
        QCOMPARE(flat.pixel(1, 0), qRgb(255, 127, 127));
        QCOMPARE(flat.pixel(2, 0), qRgb(10, 20, 30));
    }
};

TARNWICK_TEST_MAIN_CORE(TestColorReduction)
#include "tst_colorreduction.moc"
