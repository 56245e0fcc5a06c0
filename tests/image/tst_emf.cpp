// The enhanced metafile player: picture size, mapping modes, the drawing records, and
// records it must skip.
#include "EmfBuilder.h"
#include "TestMain.h"
#include "image/EmfPlayer.h"
#include "image/ImageIO.h"

namespace {

enum : quint32 {
    Polygon = 3,
    PolylineTo = 6,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    SetMapMode = 17,
    SetBkMode = 18,
    SetTextColor = 24,
    MoveToEx = 27,
    SaveDc = 33,
    RestoreDc = 34,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrush = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    Pie = 47,
    LineTo = 54,
    GdiComment = 70,
    StretchDiBits = 81,
    CreateFont = 82,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
};

constexpr qint32 kStock = qint32(0x80000000);
constexpr int kLightGreyBrush = 1, kNullPen = 8;

// A frame in hundredths of a millimetre for a picture of width x height pixels at 96 dpi.
QRect frame(int width, int height)
{
    return QRect(QPoint(0, 0), QPoint(width * 2540 / 96, height * 2540 / 96));
}

// Makes a pen (handle 1) and a solid brush (handle 2) of the given colours and selects them.
EmfBuilder& penAndBrush(EmfBuilder& b, QRgb pen, QRgb brush, int penWidth = 1)
{
    b.record(CreatePen, {1, 0, penWidth, 0, EmfBuilder::color(qRed(pen), qGreen(pen), qBlue(pen))});
    b.record(CreateBrush, {2, 0, EmfBuilder::color(qRed(brush), qGreen(brush), qBlue(brush)), 0});
    return b.record(SelectObject, {1}).record(SelectObject, {2});
}

// Points as 16-bit pairs, packed two to a value.
QList<qint32> points16(const QList<QPoint>& points)
{
    QList<qint32> values;
    for (const QPoint& p : points)
        values.append(qint32(quint16(p.x()) | quint32(quint16(p.y())) << 16));
    return values;
}

QImage play(const QByteArray& data)
{
    QImage image;
    QString error;
    if (!decodeEmf(data, image, error))
        qWarning() << error;
    return image;
}

} // namespace

class TestEmf : public QObject
{
    Q_OBJECT
private slots:
    void pictureSize_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        EmfBuilder b;
        QTest::newRow("frame at 96 dpi")
            << b.build(QRect(0, 0, 10, 10), frame(192, 96)) << QSize(192, 96);
        QTest::newRow("frame away from the origin")
            << b.build(QRect(0, 0, 10, 10), frame(192, 96).translated(2540, 1270))
            << QSize(192, 96);
        QTest::newRow("bounds without a frame")
            << b.build(QRect(5, 5, 120, 40), QRect(QPoint(0, 0), QPoint(0, 0))) << QSize(120, 40);
    }
    void pictureSize()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        const QImage image = play(data);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixel(size.width() / 2, size.height() / 2), qRgb(255, 255, 255));
    }

    void drawsShapes()
    {
        EmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 0), qRgb(255, 0, 0));
        b.record(Rectangle, {10, 10, 70, 40}); // left, top, right, bottom
        b.record(Ellipse, {110, 50, 190, 90});
        b.record(Polygon, {0, 0, 0, 0, 3, 20, 95, 60, 95, 40, 55}); // bounds, count, points
        b.record(Polygon16,
                 QList<qint32>{0, 0, 0, 0, 3} + points16({{150, 5}, {190, 5}, {170, 40}}));
        b.record(MoveToEx, {100, 5}).record(LineTo, {100, 45});
        b.record(Polyline16, QList<qint32>{0, 0, 0, 0, 2} + points16({{75, 60}, {75, 95}}));
        const QImage image = play(b.build(QRect(0, 0, 199, 99), frame(200, 100)));
        QCOMPARE(image.pixel(40, 25), qRgb(255, 0, 0));      // inside the rectangle
        QCOMPARE(image.pixel(10, 25), qRgb(0, 0, 0));        // its left edge
        QCOMPARE(image.pixel(150, 70), qRgb(255, 0, 0));     // centre of the ellipse
        QCOMPARE(image.pixel(112, 52), qRgb(255, 255, 255)); // outside it, in its box
        QCOMPARE(image.pixel(40, 85), qRgb(255, 0, 0));      // inside the triangle
        QCOMPARE(image.pixel(170, 15), qRgb(255, 0, 0));     // inside the 16-bit triangle
        QCOMPARE(image.pixel(100, 25), qRgb(0, 0, 0));       // on the line
        QCOMPARE(image.pixel(100, 48), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(75, 80), qRgb(0, 0, 0)); // on the 16-bit polyline
    }

    void drawsCurvesAndPaths()
    {
        EmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 255), qRgb(0, 160, 0), 3);
        // Two squares in one polygon set; the inner one is a hole with the alternate rule.
        b.record(PolyPolygon, {0,  0,  0,  0,  2,  8,  4,  4,  10, 10, 90, 10,
                               90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70});
        // A straight Bézier segment, and lines from the current position.
        b.record(PolyBezier16, QList<qint32>{0, 0, 0, 0, 4} +
                                   points16({{110, 20}, {130, 20}, {160, 20}, {190, 20}}));
        b.record(MoveToEx, {110, 50});
        b.record(PolylineTo, {0, 0, 0, 0, 2, 190, 50, 190, 90});
        b.record(Pie, {110, 60, 150, 100, 150, 80, 130, 60}); // the quarter up and to the right
        const QImage image = play(b.build(QRect(0, 0, 199, 99), frame(200, 100)));
        QCOMPARE(image.pixel(20, 50), qRgb(0, 160, 0));      // in the outer square
        QCOMPARE(image.pixel(50, 50), qRgb(255, 255, 255));  // in the hole
        QCOMPARE(image.pixel(150, 20), qRgb(0, 0, 255));     // on the curve
        QCOMPARE(image.pixel(150, 50), qRgb(0, 0, 255));     // on the first line
        QCOMPARE(image.pixel(190, 70), qRgb(0, 0, 255));     // on the second line
        QCOMPARE(image.pixel(160, 70), qRgb(255, 255, 255)); // not closed: nothing filled
        QCOMPARE(image.pixel(138, 72), qRgb(0, 160, 0));     // inside the pie
        QCOMPARE(image.pixel(122, 88), qRgb(255, 255, 255)); // the rest of its ellipse
    }

    void mapModes_data()
    {
        QTest::addColumn<QByteArray>("data");
        EmfBuilder anisotropic;
        anisotropic.record(SetMapMode, {8});
        anisotropic.record(SetWindowOrgEx, {100, 100}).record(SetWindowExtEx, {1000, 500});
        anisotropic.record(SetViewportOrgEx, {20, 10}).record(SetViewportExtEx, {100, 50});
        penAndBrush(anisotropic, qRgb(0, 0, 255), qRgb(0, 0, 255));
        anisotropic.record(Rectangle, {100, 100, 500, 300});
        QTest::newRow("anisotropic window onto viewport")
            << anisotropic.build(QRect(0, 0, 199, 99), frame(200, 100));
        EmfBuilder hiMetric; // hundredths of a millimetre, y growing upwards
        hiMetric.record(SetMapMode, {3}).record(SetViewportOrgEx, {20, 10});
        penAndBrush(hiMetric, qRgb(0, 0, 255), qRgb(0, 0, 255));
        hiMetric.record(Rectangle, {0, 0, 1058, -529});
        QTest::newRow("metric, upwards") << hiMetric.build(QRect(0, 0, 199, 99), frame(200, 100));
        EmfBuilder text; // device pixels, moved by the window origin
        text.record(SetWindowOrgEx, {-20, -10});
        penAndBrush(text, qRgb(0, 0, 255), qRgb(0, 0, 255));
        text.record(Rectangle, {0, 0, 40, 20});
        QTest::newRow("pixels") << text.build(QRect(0, 0, 199, 99), frame(200, 100));
    }
    void mapModes()
    {
        // Each draws the rectangle from (20, 10) to (60, 30) in pixels.
        QFETCH(QByteArray, data);
        const QImage image = play(data);
        QCOMPARE(image.pixel(22, 12), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(58, 28), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(17, 20), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(40, 7), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(63, 20), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(40, 33), qRgb(255, 255, 255));
    }

    void savedStatesAndObjects()
    {
        EmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 0), qRgb(0, 160, 0));
        b.record(SaveDc);
        b.record(CreateBrush, {3, 0, EmfBuilder::color(255, 255, 0), 0}).record(SelectObject, {3});
        b.record(Rectangle, {0, 0, 40, 40});
        b.record(RestoreDc, {-1});
        b.record(Rectangle, {60, 0, 100, 40});
        b.record(DeleteObject, {3}).record(SelectObject, {3});           // deleted: no effect
        b.record(CreateBrush, {20, 0, EmfBuilder::color(0, 0, 255), 0}); // beyond the handles
        b.record(SelectObject, {20});
        b.record(Rectangle, {60, 60, 100, 100});
        b.record(SelectObject, {kStock | kLightGreyBrush})
            .record(SelectObject, {kStock | kNullPen});
        b.record(Rectangle, {0, 60, 40, 100});
        const QImage image = play(b.build(QRect(0, 0, 99, 99), frame(100, 100), 8));
        QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 0));
        QCOMPARE(image.pixel(80, 20), qRgb(0, 160, 0));
        QCOMPARE(image.pixel(80, 80), qRgb(0, 160, 0));
        QCOMPARE(image.pixel(20, 80), qRgb(192, 192, 192));
        QCOMPARE(image.pixel(0, 80), qRgb(192, 192, 192)); // no pen: no black left edge
        QCOMPARE(image.pixel(60, 80), qRgb(0, 0, 0));      // with the pen
    }

    void skipsOtherRecords()
    {
        EmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 0), qRgb(255, 0, 0));
        b.record(GdiComment, {8}, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
        b.record(0x7654, {1, 2, 3, 4, 5, 6}); // an unknown record
        b.record(Rectangle, {10, 10, 40, 40});
        const QImage image = play(b.build(QRect(0, 0, 49, 49), frame(50, 50)));
        QCOMPARE(image.pixel(25, 25), qRgb(255, 0, 0));
    }

    void readsShortRecordsAsFarAsTheyGo()
    {
        EmfBuilder b;
        penAndBrush(b, qRgb(0, 0, 0), qRgb(255, 0, 0));
        b.record(CreateFont, {3, -24});            // no face name
        b.record(ExtTextOutW, {0, 0, 0, 0, 1, 0}); // no text
        b.record(ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 1000, 76, 0, 0, 0, 0, 0, 0});
        b.record(StretchDiBits, {0, 0, 0, 0, 10, 10}); // no bitmap
        b.record(Polygon, {0, 0, 0, 0, 1000, 1, 1});   // far fewer points than it claims
        b.record(PolyPolygon, {0, 0, 0, 0, 1000000});
        b.record(Rectangle, {10, 10, 40, 40});
        const QImage image = play(b.build(QRect(0, 0, 49, 49), frame(50, 50)));
        QCOMPARE(image.pixel(25, 25), qRgb(255, 0, 0));
    }

    void drawsBitmaps()
    {
        // A 2 x 2 24-bit DIB, rows bottom-up: red, green / blue, white.
        QByteArray dib;
        for (quint32 v : {40u, 2u, 2u})
            EmfBuilder::append32(dib, v);
        EmfBuilder::append16(dib, 1);
        EmfBuilder::append16(dib, 24);
        for (int i = 0; i < 6; ++i)
            EmfBuilder::append32(dib, 0);
        dib += QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
        dib += QByteArray("\xff\x00\x00\xff\xff\xff\x00\x00", 8);
        EmfBuilder b;
        // bounds, destination x and y, source x, y, width and height, header offset and
        // size, pixel offset and size, usage, raster operation, destination width and height
        b.record(StretchDiBits,
                 {0, 0, 0, 0, 10, 10, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xcc0020, 40, 40}, dib);
        const QImage image = play(b.build(QRect(0, 0, 59, 59), frame(60, 60)));
        QCOMPARE(image.pixel(20, 20), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(40, 20), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(20, 40), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(40, 40), qRgb(0, 255, 0));
        QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));
    }

    void drawsText()
    {
        EmfBuilder b;
        QByteArray face;
        for (QChar c : QStringLiteral("Sans"))
            EmfBuilder::append16(face, c.unicode());
        // handle, height, width, escapement, orientation, weight, then four flag bytes twice
        b.record(CreateFont, {1, -24, 0, 0, 0, 700, 0, 0}, face.leftJustified(64, '\0'));
        b.record(SelectObject, {1});
        b.record(SetTextColor, {EmfBuilder::color(0, 0, 128)});
        b.record(SetBkMode, {1});
        QByteArray text;
        for (QChar c : QStringLiteral("HHHH"))
            EmfBuilder::append16(text, c.unicode());
        // bounds, graphics mode, two scales, reference point, characters, string offset,
        // options, rectangle, offset of the advances (none)
        b.record(ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 4, 76, 0, 0, 0, 0, 0, 0}, text);
        const QImage image = play(b.build(QRect(0, 0, 119, 49), frame(120, 50)));
        int inked = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 255, 255))
                    continue;
                (x >= 10 && y >= 10 && y < 40 ? inked : outside)++;
            }
        QVERIFY2(inked > 40, qPrintable(QString::number(inked)));
        QCOMPARE(outside, 0);
    }

    void skipsGlyphsFarLargerThanThePicture_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("viewport");
        QTest::newRow("enlarged on both axes") << QSize(1, 1) << QSize(100000, 100000);
        QTest::newRow("tall and squeezed flat") << QSize(1000, 1) << QSize(1, 1300);
    }
    void skipsGlyphsFarLargerThanThePicture()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, viewport);
        EmfBuilder b;
        b.record(SetMapMode, {8}).record(SetWindowExtEx, {window.width(), window.height()});
        b.record(SetViewportExtEx, {viewport.width(), viewport.height()});
        b.record(CreateFont, {1, -24, 0, 0, 0, 400, 0, 0});
        b.record(SelectObject, {1});
        QByteArray text;
        for (QChar c : QStringLiteral("W"))
            EmfBuilder::append16(text, c.unicode());
        b.record(ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 76, 0, 0, 0, 0, 0, 0}, text);
        const QImage image = play(b.build(QRect(0, 0, 49, 49), frame(50, 50)));
        QCOMPARE(image.size(), QSize(50, 50));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    }

    void loadsByExtension()
    {
        QCOMPARE(formatForPath("/tmp/drawing.EMF"), ImageFormat::Emf);
        QCOMPARE(formatForPath("drawing.emf"), ImageFormat::Emf);
    }
};

TARNWICK_TEST_MAIN(TestEmf)
#include "tst_emf.moc"
