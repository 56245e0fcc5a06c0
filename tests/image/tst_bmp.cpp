// Bitmap layouts ImageMagick does not write: top-down rows and RLE4, built by hand.
#include "TestMain.h"
#include "image/BmpCodec.h"

#include <QtEndian>

namespace {

// A bitmap file around the given pixel bytes, with a 40-byte header and a palette.
QByteArray bitmap(int width, int height, int bits, quint32 compression, const QList<QRgb>& palette,
                  const QByteArray& pixels)
{
    QByteArray out(54, '\0');
    auto put16 = [&out](int at, quint16 v) {
        qToLittleEndian(v, out.data() + at);
    };
    auto put32 = [&out](int at, quint32 v) {
        qToLittleEndian(v, out.data() + at);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(10, quint32(54 + palette.size() * 4));
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, quint16(bits));
    put32(30, compression);
    put32(46, quint32(palette.size()));
    for (QRgb c : palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    out += pixels;
    put32(2, quint32(out.size()));
    return out;
}

const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0),
           blue = qRgb(0, 0, 255);

QImage decoded(const QByteArray& data)
{
    QImage image;
    QString error;
    if (!decodeBmp(data, image, error))
        qWarning() << error;
    return image;
}

} // namespace

class TestBmp : public QObject
{
    Q_OBJECT
private slots:
    void topDownRows()
    {
        // Two rows of two 24-bit pixels, each row padded to four bytes; first row on top.
        const QByteArray pixels = QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8) +
                                  QByteArray("\xff\x00\x00\x00\x00\x00\x00\x00", 8);
        const QImage image = decoded(bitmap(2, -2, 24, 0, {}, pixels));
        QCOMPARE(image.size(), QSize(2, 2));
        QCOMPARE(image.pixel(0, 0), red);
        QCOMPARE(image.pixel(1, 0), green);
        QCOMPARE(image.pixel(0, 1), blue);
        QCOMPARE(image.pixel(1, 1), black);
    }

    void runLengthCoded_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("stream");
        // Rows are stored bottom-up. The pictures are 6 x 3:
        //   top:    untouched (index 0) by a delta jump
        //   middle: G G G B B G
        //   bottom: R R R R G B
        QTest::newRow("rle8")
            << 8
            << QByteArray("\x04\x01\x00\x03\x02\x03\x00\x00" // 4 x R, absolute 2 3 0, pad
                          "\x00\x00"                         // end of line
                          "\x03\x02\x02\x03\x01\x02"         // 3 G, 2 B, 1 G
                          "\x00\x02\x00\x01"                 // delta: one row up
                          "\x00\x01",                        // end of bitmap
                          22);
        QTest::newRow("rle4") << 4
                              << QByteArray("\x04\x11\x00\x03\x23\x00" // 4 x R, absolute 2 3 0
                                            "\x00\x00"                 // end of line
                                            "\x03\x22\x02\x33\x01\x22" // 3 G, 2 B, 1 G
                                            "\x00\x02\x00\x01"         // delta: one row up
                                            "\x00\x01",                // end of bitmap
                                            20);
    }
    void runLengthCoded()
    {
        QFETCH(int, bits);
        QFETCH(QByteArray, stream);
        const QImage image =
            decoded(bitmap(6, 3, bits, bits == 8 ? 1 : 2, {black, red, green, blue}, stream));
        QCOMPARE(image.size(), QSize(6, 3));
        const QList<QRgb> rows[3] = {{black, black, black, black, black, black},
                                     {green, green, green, blue, blue, green},
                                     {red, red, red, red, green, blue}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                QVERIFY2(image.pixel(x, y) == rows[y][x],
                         qPrintable(QString("%1,%2").arg(x).arg(y)));
    }
};

TARNWICK_TEST_MAIN_CORE(TestBmp)
#include "tst_bmp.moc"
