// The LZW coder: streams that grow the code width and fill the table (so that it is
// cleared) decode to what was coded, in the TIFF and in the GIF variant.
#include "TestMain.h"
#include "image/ImageIO.h"
#include "image/Lzw.h"

#include <QRandomGenerator>

namespace {

QByteArray noise(qsizetype size, int values)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char& c : data)
        c = char(random.bounded(values));
    return data;
}

} // namespace

class TestLzw : public QObject
{
    Q_OBJECT
private slots:
    void tiffStreamsDecode_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("two equal bytes") << QByteArray("xx");
        QTest::newRow("one long run") << QByteArray(100000, 'a');
        QByteArray counting;
        for (int i = 0; i < 70000; ++i)
            counting.append(char(i % 251));
        QTest::newRow("repeated pattern") << counting;
        QTest::newRow("noise, table cleared many times") << noise(200000, 256);
        QTest::newRow("noise of few values") << noise(200000, 5);
    }
    void tiffStreamsDecode()
    {
        QFETCH(QByteArray, data);
        LzwEncoder encoder(8, LzwVariant::Tiff);
        // One encoder codes many streams; each one must stand alone.
        for (int round = 0; round < 2; ++round) {
            const QByteArray coded = encoder.encode(data);
            QByteArray decoded(data.size(), '\0');
            QString error;
            QVERIFY2(lzwDecodeTiff(coded, decoded, error), qPrintable(error));
            QCOMPARE(decoded, data);
        }
    }

    void gifStreamsDecode_data()
    {
        QTest::addColumn<int>("bits");
        QTest::newRow("2 bits") << 2;
        QTest::newRow("4 bits") << 4;
        QTest::newRow("8 bits") << 8;
    }
    void gifStreamsDecode()
    {
        // A noisy palette picture: long enough to widen the codes to 12 bits and clear the
        // table many times. Qt's own GIF reader decodes it.
        QFETCH(int, bits);
        const QByteArray indexes = noise(400 * 300, 1 << bits);
        QImage source(400, 300, QImage::Format_Indexed8);
        QList<QRgb> colors;
        for (int i = 0; i < (1 << bits); ++i)
            colors.append(qRgb(i, 255 - i, (i * 37) & 255));
        source.setColorTable(colors);
        for (int y = 0; y < source.height(); ++y)
            memcpy(source.scanLine(y), indexes.constData() + y * 400, 400);
        SaveOptions options;
        options.bitsPerSample = bits;
        options.samplesPerPixel = 1;
        QString error;
        const QByteArray gif = encodeImage(source, ImageFormat::Gif, options, error);
        QVERIFY2(!gif.isEmpty(), qPrintable(error));
        QImage back;
        QVERIFY2(decodeImage(gif, ImageFormat::Gif, back, error), qPrintable(error));
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32),
                 source.convertToFormat(QImage::Format_RGB32));
    }
};

TARNWICK_TEST_MAIN_CORE(TestLzw)
#include "tst_lzw.moc"
