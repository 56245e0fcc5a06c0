// The metafile player: picture size, mapping of the window, the drawing records, and
// records it must skip.
#include "TestMain.h"
#include "WmfBuilder.h"
#include "image/WmfPlayer.h"

namespace {

// These are WMF record function numbers, used as the type word of each record WmfBuilder writes.
// The 0x0931 used in skipsOtherRecords is outside this list on purpose.
enum : quint16 {
    SaveDc = 0x001e,
    RestoreDc = 0x0127,
    SelectObject = 0x012d,
    DeleteObject = 0x01f0,
    SetBkMode = 0x0102,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020b,
    SetWindowExt = 0x020c,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePen = 0x02fa,
    CreateFont = 0x02fb,
    CreateBrush = 0x02fc,
    Polygon = 0x0324,
    Ellipse = 0x0418,
    Rectangle = 0x041b,
    TextOut = 0x0521,
    Escape = 0x0626,
    StretchDib = 0x0f43,
};

// Makes a solid pen (index 0) and brush (index 1) of the given colours and selects them.
WmfBuilder& penAndBrush(WmfBuilder& b, QRgb pen, QRgb brush)
{
    // The pen words are style 0, a width point of 1 by 0, then the colour. The brush words are
    // style 0, the colour and a zero hatch. Objects take indexes in creation order, which is why
    // the selections use 0 and 1.
    b.record(CreatePen,
             QList<qint16>{0, 1, 0} + WmfBuilder::color(qRed(pen), qGreen(pen), qBlue(pen)));
    b.record(CreateBrush, QList<qint16>{0} +
                              WmfBuilder::color(qRed(brush), qGreen(brush), qBlue(brush)) +
                              QList<qint16>{0});
    b.record(SelectObject, {0}).record(SelectObject, {1});
    return b;
}

// On failure, the warning shows the player's error and a null image comes back, so the caller's
// size and pixel checks fail.
QImage play(const QByteArray& data)
{
    QImage image;
    QString error;
    if (!decodeWmf(data, image, error))
        qWarning() << error;
    return image;
}

} // namespace

class TestWmf : public QObject
{
    Q_OBJECT
private slots:
    void pictureSize_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        WmfBuilder b;
        // build takes units per inch, then left, top, right and bottom. At 96 per inch, units map
        // one to one onto pixels.
        QTest::newRow("placeable at 96 per inch") << b.build(96, 0, 0, 200, 100) << QSize(200, 100);
        // 2880 by 1440 twips at 1440 per inch is 2 by 1 inches, which gives 192 by 96 pixels at 96
        // per inch.
        QTest::newRow("placeable in twips") << b.build(1440, 0, 0, 2880, 1440) << QSize(192, 96);
        // Only the extent counts: 50 - (-50) = 100 wide and 60 - 10 = 50 high.
        QTest::newRow("placeable not at the origin")
            << b.build(96, -50, 10, 50, 60) << QSize(100, 50);
        WmfBuilder w;
        // Parameters come y first, so extent {40, 120} means 120 wide by 40 high. The row relies
        // on build(0, ...) writing no placeable header, so the window extent alone sets the size.
        w.record(SetWindowOrg, {5, 5}).record(SetWindowExt, {40, 120});
        QTest::newRow("window extent without placeable header")
            << w.build(0, 0, 0, 0, 0) << QSize(120, 40);
    }
    void pictureSize()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        const QImage image = play(data);
        QCOMPARE(image.size(), size);
        // The centre pixel must be white, because the picture starts white before any record
        // draws.
        QCOMPARE(image.pixel(size.width() / 2, size.height() / 2), qRgb(255, 255, 255));
    }

    void drawsShapes()
    {
        WmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 0), qRgb(255, 0, 0));
        b.record(Rectangle, {40, 70, 10, 10}); // bottom, right, top, left
        // In the same order, this is left 110, top 50, right 190, bottom 90, so the centre is
        // (150, 70) and (112, 52) lies in a corner of the box outside the curve.
        b.record(Ellipse, {90, 190, 50, 110});
        // A point count of 3, followed by the x, y pairs (20, 95), (60, 95) and (40, 55).
        b.record(Polygon, {3, 20, 95, 60, 95, 40, 55});
        // MoveTo and LineTo take y before x, so this draws the vertical line x = 100 from y = 5 to
        // 45; (100, 48) lies just past its end.
        b.record(MoveTo, {5, 100}).record(LineTo, {45, 100});
        const QImage image = play(b.build(96, 0, 0, 200, 100));
        QCOMPARE(image.pixel(40, 25), qRgb(255, 0, 0));      // inside the rectangle
        QCOMPARE(image.pixel(10, 25), qRgb(0, 0, 0));        // its left edge
        QCOMPARE(image.pixel(150, 70), qRgb(255, 0, 0));     // centre of the ellipse
        QCOMPARE(image.pixel(112, 52), qRgb(255, 255, 255)); // outside it, in its box
        QCOMPARE(image.pixel(40, 85), qRgb(255, 0, 0));      // inside the triangle
        QCOMPARE(image.pixel(100, 25), qRgb(0, 0, 0));       // on the line
        QCOMPARE(image.pixel(100, 48), qRgb(255, 255, 255));
    }

    void mapsTheWindowOntoThePicture()
    {
        WmfBuilder b;
        // A window at origin (100, 100), 100 wide by 50 high, shown on a 200 by 100 picture scales
        // by 2 in both directions.
        b.record(SetWindowOrg, {100, 100}).record(SetWindowExt, {50, 100});
        penAndBrush(b, qRgb(0, 0, 255), qRgb(0, 0, 255));
        // This covers window x 100..150 and y 100..125, which map to pixels x 0..100 and y 0..50.
        // (99, 49) is its last pixel and (150, 75) lies outside it.
        b.record(Rectangle, {125, 150, 100, 100}); // the window's top-left quarter
        const QImage image = play(b.build(96, 0, 0, 200, 100));
        QCOMPARE(image.pixel(50, 25), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(99, 49), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(150, 75), qRgb(255, 255, 255));
    }

    void savedStatesAndDeletedObjects()
    {
        WmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 0), qRgb(0, 160, 0));
        b.record(SaveDc);
        // The yellow brush takes object index 2, after the pen and brush that penAndBrush made.
        b.record(CreateBrush, QList<qint16>{0} + WmfBuilder::color(255, 255, 0) + QList<qint16>{0});
        b.record(SelectObject, {2});
        b.record(Rectangle, {40, 40, 0, 0});
        // -1 restores the state saved most recently, which brings the green brush back for the
        // second rectangle.
        b.record(RestoreDc, {-1});
        b.record(Rectangle, {40, 100, 0, 60});
        b.record(DeleteObject, {2})
            .record(SelectObject, {2}); // selecting a deleted object: no effect
        b.record(Rectangle, {100, 100, 60, 60});
        const QImage image = play(b.build(96, 0, 0, 100, 100));
        QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 0));
        QCOMPARE(image.pixel(80, 20), qRgb(0, 160, 0));
        QCOMPARE(image.pixel(80, 80), qRgb(0, 160, 0));
    }

    void skipsOtherRecords()
    {
        WmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 0), qRgb(255, 0, 0));
        b.record(Escape, {15, 4, 0x1234, 0x5678}); // a printer escape: never executed
        // This record carries six parameter words the player does not know; it must pass over them
        // and still draw the rectangle that follows.
        b.record(0x0931, {1, 2, 3, 4, 5, 6});      // an unknown record
        b.record(Rectangle, {40, 40, 10, 10});
        const QImage image = play(b.build(96, 0, 0, 50, 50));
        QCOMPARE(image.pixel(25, 25), qRgb(255, 0, 0));
    }

    void drawsBitmaps()
    {
        // A 2 x 2 24-bit DIB, rows bottom-up: red, green / blue, white.
        QByteArray dib;
        // A 40-byte BITMAPINFOHEADER: header size, width 2 and height 2, then one plane and 24
        // bits per pixel, with the six remaining fields zero.
        for (quint32 v : {40u, 2u, 2u})
            WmfBuilder::append32(dib, v);
        WmfBuilder::append16(dib, 1);
        WmfBuilder::append16(dib, 24);
        for (int i = 0; i < 6; ++i)
            WmfBuilder::append32(dib, 0);
        // Each row holds two pixels of three bytes in blue, green, red order, plus two padding
        // bytes that round the row up to 8 bytes.
        dib += QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
        dib += QByteArray("\xff\x00\x00\xff\xff\xff\x00\x00", 8);
        // The StretchDib raster operation spans the first two words, low word first, so eleven
        // values fill ten fields. The 2 by 2 source stretches to 40 by 40 at (10, 10), one source
        // pixel per 20 by 20 square.
        WmfBuilder b;
        // raster operation, usage, source height, width, y, x, destination height, width, y, x
        b.record(StretchDib, {0x0020, 0x00cc, 0, 2, 2, 0, 0, 40, 40, 10, 10}, dib);
        const QImage image = play(b.build(96, 0, 0, 60, 60));
        // The rows are stored bottom-up, so blue and white land on top at y 10..30, with red and
        // green below.
        QCOMPARE(image.pixel(20, 20), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(40, 20), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(20, 40), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(40, 40), qRgb(0, 255, 0));
        // Outside the bitmap the background stays white.
        QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));
    }

    void drawsText()
    {
        WmfBuilder b;
        QByteArray font;
        // Five 16-bit font words, starting with height -24 and ending with weight 700, followed by
        // eight zero bytes and the face name padded to 32 bytes.
        for (qint16 v : {qint16(-24), qint16(0), qint16(0), qint16(0), qint16(700)})
            WmfBuilder::append16(font, quint16(v));
        font += QByteArray(8, '\0');
        font += QByteArray("Sans").leftJustified(32, '\0');
        b.record(CreateFont, {}, font).record(SelectObject, {0});
        b.record(SetTextColor, WmfBuilder::color(0, 0, 128));
        b.record(SetBkMode, {1});
        // The four characters are followed by the y and x words, 10 and 10 as little-endian bytes,
        // so the text starts at (10, 10).
        b.record(TextOut, {4}, QByteArray("HHHH") + QByteArray("\x0a\x00\x0a\x00", 4));
        const QImage image = play(b.build(96, 0, 0, 120, 50));
        int inked = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 255, 255))
                    continue;
                (x >= 10 && y >= 10 && y < 40 ? inked : outside)++;
            }
        // Any non-white pixel outside x >= 10 and 10 <= y < 40 counts against the test, so the
        // text must start where it was placed and fit within 30 rows.
        QVERIFY2(inked > 40, qPrintable(QString::number(inked)));
        QCOMPARE(outside, 0);
    }
};

TARNWICK_TEST_MAIN(TestWmf)
#include "tst_wmf.moc"
