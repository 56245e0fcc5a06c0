// Our codecs against ImageMagick: files it makes load pixel-identical to its own
// decoding, and files we write are read by it with the expected properties and pixels.
#include "Magick.h"
#include "TestDir.h"
#include "TestMain.h"
#include "image/ColorReduction.h"
#include "image/ImageIO.h"

#include <QFile>

namespace {

// The fixed seed 7 makes ImageMagick draw the same fractal plasma on every run, so each fixture
// built from this list can be reproduced, and -depth 8 keeps eight-bit samples.
const QStringList plasma = {"-seed", "7", "-size", "23x17", "plasma:fractal", "-depth", "8"};
// A red-to-blue ramp, used where a palette, run-length coding or interlacing is the feature under
// test.
const QStringList gradient = {"-size", "21x13", "gradient:red-blue", "-depth", "8"};
// The white-to-black gradient in parentheses is copied into the plasma's opacity by copy_opacity,
// so the fixture carries an alpha channel that varies across the picture.
const QStringList withAlpha = {"-seed",
                               "7",
                               "-size",
                               "23x17",
                               "plasma:fractal",
                               "(",
                               "-size",
                               "23x17",
                               "gradient:white-black",
                               ")",
                               "-alpha",
                               "off",
                               "-compose",
                               "copy_opacity",
                               "-composite",
                               "-depth",
                               "8"};

// A picture with many colours, made without ImageMagick so that its pixels are known.
QImage manyColors()
{
    // Each channel is masked to 0..255, and blue alone takes 37 different values, one per column,
    // so palette output of 4 bits or fewer must reduce the colours.
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + y * 3) & 255, (x * y * 5) & 255, (255 - x * 6) & 255));
    return image;
}

// Five colours in stripes.
QImage fewColors()
{
    // The stripe index (x / 3 + y) % 5 shifts by one colour per row. For example, pixel (7, 2)
    // gets 7 / 3 + 2 = 4, the near-black last colour, so all five colours appear.
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(10, 20, 250), qRgb(255, 255, 255),
                           qRgb(1, 2, 3)};
    QImage image(19, 11, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colors[(x / 3 + y) % 5]);
    return image;
}

} // namespace

// Round trips between our codecs and ImageMagick in both directions. Either ImageMagick writes a
// fixture that we load, or we save a picture that ImageMagick identifies and decodes. TestDir
// gives each test a scratch folder.
class TestMagick : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Skipping here, before any row runs, turns a missing tool into skipped tests instead of
        // failures.
        if (!Magick::available())
            QSKIP("ImageMagick (convert, identify) is not installed: run scripts/deps");
    }

    // Each row makes a fixture with convert from its arguments, checks the file's bytes, then
    // compares our loader with ImageMagick's own decoding.
    void readsImageMagickFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("frame"); // which frame ImageMagick compares with
        // These are bytes the produced file must hold, proving that ImageMagick actually wrote the
        // feature the row tests.
        QTest::addColumn<QByteArray>("contains");
        // The defaults let most rows give only a name, arguments and a file.
        auto row = [](const char* name, const QStringList& args, const QString& file,
                      const QString& frame = {}, const QByteArray& contains = {}) {
            QTest::newRow(name) << args << file << frame << contains;
        };
        // A file written as PREFIX:name makes ImageMagick write that variant, such as BMP3 or
        // BMP2; the prefix is stripped again before we load the file.
        row("bmp v5 24-bit", plasma, "x.bmp");
        row("bmp v3 24-bit", plasma, "BMP3:x.bmp");
        row("bmp os/2 header", plasma, "BMP2:x.bmp");
        row("bmp 8-bit palette", gradient + QStringList{"-type", "palette"}, "BMP3:x.bmp");
        row("bmp 8-bit rle", gradient + QStringList{"-compress", "RLE"}, "BMP3:x.bmp");
        row("bmp 4-bit palette", gradient + QStringList{"-colors", "12"}, "BMP3:x.bmp");
        row("bmp 1-bit", plasma + QStringList{"-monochrome"}, "BMP3:x.bmp");
        row("bmp 16-bit 565", plasma + QStringList{"-define", "bmp:subtype=RGB565"}, "x.bmp");
        row("bmp 32-bit alpha", withAlpha, "x.bmp");
        row("pcx 24-bit", plasma, "x.pcx");
        row("pcx 8-bit palette", gradient, "x.pcx");
        row("pcx 1-bit", plasma + QStringList{"-monochrome"}, "x.pcx");
        row("gif", plasma, "x.gif");
        row("gif interlaced", gradient + QStringList{"-interlace", "GIF"}, "x.gif");
        row("gif 2 colours", plasma + QStringList{"-monochrome"}, "x.gif");
        row("tiff uncompressed", plasma + QStringList{"-compress", "None"}, "x.tif");
        // II* starts a little-endian TIFF header, which confirms the byte order this row
        // exercises.
        row("tiff lzw", plasma + QStringList{"-compress", "LZW"}, "x.tif", {}, "II*");
        row("tiff lzw predictor",
            plasma + QStringList{"-compress", "LZW", "-define", "tiff:predictor=2"}, "x.tif");
        row("tiff deflate", plasma + QStringList{"-compress", "Zip"}, "x.tif");
        row("tiff packbits", plasma + QStringList{"-compress", "RLE"}, "x.tif");
        row("tiff palette", gradient + QStringList{"-type", "palette", "-compress", "LZW"},
            "x.tif");
        row("tiff grey", plasma + QStringList{"-colorspace", "gray"}, "x.tif");
        row("tiff bilevel", plasma + QStringList{"-monochrome"}, "x.tif");
        // MM marks a big-endian TIFF, so this row checks sixteen-bit samples in that byte order.
        row("tiff 16-bit big-endian", plasma + QStringList{"-depth", "16", "-endian", "MSB"},
            "x.tif", {}, "MM");
        row("tiff alpha", withAlpha + QStringList{"-compress", "LZW"}, "x.tif");
        // ImageMagick compares only frame [1] of the three icon entries, so loadImage must pick
        // that same entry for the pixels to agree.
        row("ico three sizes",
            {"-seed", "3", "-size", "48x48", "plasma:fractal", "-define",
             "icon:auto-resize=32,48,16"},
            "x.ico", "[1]");
        // The check for the PNG signature confirms that the 256-pixel icon entry is stored as
        // embedded PNG.
        row("ico png entry", {"-seed", "3", "-size", "256x256", "plasma:fractal", "-depth", "8"},
            "x.ico", "[0]", "\x89PNG");
        row("png rgb", plasma, "x.png");
        row("png palette", gradient, "PNG8:x.png");
        row("png grey", plasma + QStringList{"-colorspace", "gray"}, "x.png");
        // PNG48 makes ImageMagick write sixteen-bit RGB from the eight-bit plasma.
        row("png 16-bit", plasma, "PNG48:x.png");
        row("png alpha", withAlpha, "x.png");
        row("png interlaced", plasma + QStringList{"-interlace", "PNG"}, "x.png");
        row("jpeg", plasma + QStringList{"-quality", "90"}, "x.jpg");
    }
    void readsImageMagickFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(QString, frame);
        QFETCH(QByteArray, contains);
        TestDir dir;
        // For example, BMP3:x.bmp gives spec "BMP3:" and path dir/x.bmp. convert gets
        // BMP3:dir/x.bmp, while the byte check and loadImage use the plain path.
        const QString spec = file.contains(':') ? file.section(':', 0, 0) + ':' : QString();
        const QString path = dir.path(file.section(':', -1));
        QVERIFY(Magick::convert(arguments + QStringList{spec + path}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // This stops a row from passing when ImageMagick wrote a different variant from the one
        // the row means to test.
        QVERIFY2(f.readAll().contains(contains), "the fixture lacks the feature under test");

        QImage ours;
        QString error;
        QVERIFY2(loadImage(path, ours, error), qPrintable(error));
        // The frame, such as [1], is appended to the path so that ImageMagick decodes just that
        // entry.
        const QImage reference = Magick::pixels(path + frame);
        QVERIFY(!reference.isNull());
        // The difference text is empty when the pictures match pixel for pixel; otherwise it
        // becomes the failure message.
        const QString difference = Magick::difference(ours, reference);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Each row saves a generated picture with our writer, asks identify for its properties, and
    // compares what both decoders read with the expected picture.
    void writesWhatImageMagickReads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("few");
        QTest::addColumn<QString>("identified"); // "%m %z %C" as identify reports it
        auto row = [](const char* name, const QString& file, int bits, int samples, bool few,
                      const QString& identified) {
            QTest::newRow(name) << file << bits << samples << few << identified;
        };
        row("bmp 24-bit", "x.bmp", 8, 3, false, "BMP3 8 None");
        row("bmp 8-bit palette", "x.bmp", 8, 1, false, "BMP3 8 None");
        row("bmp 8-bit few colours", "x.bmp", 8, 1, true, "BMP3 8 None");
        row("bmp 4-bit", "x.bmp", 4, 1, false, "BMP3 4 None");
        row("bmp 4-bit few colours", "x.bmp", 4, 1, true, "BMP3 4 None");
        row("gif 2 bits", "x.gif", 2, 1, false, "GIF 8 LZW");
        row("gif 3 bits", "x.gif", 3, 1, true, "GIF 8 LZW");
        row("gif 4 bits", "x.gif", 4, 1, false, "GIF 8 LZW");
        row("gif 8 bits", "x.gif", 8, 1, false, "GIF 8 LZW");
        row("pcx 24-bit", "x.pcx", 8, 3, false, "PCX 8 Undefined");
        row("pcx 8-bit", "x.pcx", 8, 1, false, "PCX 8 Undefined");
        row("pcx 4-bit", "x.pcx", 4, 1, false, "PCX 1 Undefined");
        row("pcx 4-bit few colours", "x.pcx", 4, 1, true, "PCX 1 Undefined");
        row("png 24-bit", "x.png", 8, 3, false, "PNG 8 Zip");
        row("png palette", "x.png", 8, 1, false, "PNG 8 Zip");
        row("png palette few colours", "x.png", 8, 1, true, "PNG 8 Zip");
        row("tiff 24-bit lzw", "x.tif", 8, 3, false, "TIFF 8 LZW");
        row("tiff 8-bit palette lzw", "x.tif", 8, 1, false, "TIFF 8 LZW");
        row("tiff 4-bit palette lzw", "x.tif", 4, 1, true, "TIFF 4 LZW");
        // This row is written without the lambda. Its tag ends in "uncompressed", which
        // writesWhatImageMagickReads checks to turn tiffLzw off.
        QTest::newRow("tiff 24-bit uncompressed") << "x.tif" << 8 << 3 << false << "TIFF 8 None";
    }
    void writesWhatImageMagickReads()
    {
        QFETCH(QString, file);
        QFETCH(int, bits);
        QFETCH(int, samples);
        QFETCH(bool, few);
        QFETCH(QString, identified);
        TestDir dir;
        const QString path = dir.path(file);
        const QImage source = few ? fewColors() : manyColors();
        SaveOptions options;
        options.bitsPerSample = bits;
        options.samplesPerPixel = samples;
        // Only the row tagged "...uncompressed" clears tiffLzw; every other row keeps it set,
        // whatever its format.
        options.tiffLzw = !QByteArray(QTest::currentDataTag()).endsWith("uncompressed");
        QString error;
        QVERIFY2(saveImage(source, path, formatForPath(path), options, error), qPrintable(error));

        // This checks format, depth and compression together, spelled as in the identified column.
        QCOMPARE(Magick::identify("%m %z %C", path), identified);
        QCOMPARE(Magick::identify("%w %h", path),
                 QString("%1 %2").arg(source.width()).arg(source.height()));
        // Palette output holds exactly the reduced picture; few colours survive exactly.
        const QImage expected =
            samples == 3 ? source
                         : reduceColors(source, 1 << bits).convertToFormat(QImage::Format_RGB32);
        // With one sample per pixel, expected is the source reduced to 1 << bits colours (bits 4
        // gives 16). The rows marked few use palettes of 8, 16 or 256 entries, all of which hold
        // the five stripe colours, so the reduction must leave them exact.
        if (few)
            QVERIFY(Magick::difference(expected, source).isEmpty());
        // %k counts distinct colours. The bound is 2^24 for RGB and the palette size otherwise.
        const int colors = Magick::identify("%k", path).toInt();
        QVERIFY2(colors <= (samples == 3 ? 1 << 24 : 1 << bits),
                 qPrintable(QString::number(colors)));
        // ImageMagick must decode exactly the expected picture, not merely something close to the
        // source.
        QString difference = Magick::difference(Magick::pixels(path), expected);
        QVERIFY2(difference.isEmpty(), qPrintable("ImageMagick reads " + difference));

        QImage back;
        // Our own reader must agree as well, so both writer and reader are checked against an
        // outside decoder and not only against each other.
        QVERIFY2(loadImage(path, back, error), qPrintable(error));
        difference = Magick::difference(back, expected);
        QVERIFY2(difference.isEmpty(), qPrintable("we read " + difference));
    }

    void tiffWithManyStrips()
    {
        // 300 x 101 RGB makes a dozen strips, coded in two halves at once.
        QImage source(300, 101, QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgb(x & 255, (x * y) & 255, y * 2));
        TestDir dir;
        const QString path = dir.path("x.tif");
        SaveOptions options;
        options.samplesPerPixel = 3;
        QString error;
        QVERIFY(saveImage(source, path, ImageFormat::Tiff, options, error));
        // Only samplesPerPixel is set, so this checks that the default options already choose LZW.
        QCOMPARE(Magick::identify("%C", path), QString("LZW"));
        QString difference = Magick::difference(Magick::pixels(path), source);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QImage back;
        QVERIFY(loadImage(path, back, error));
        difference = Magick::difference(back, source);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void gifStoresItsPaletteSize_data()
    {
        QTest::addColumn<int>("bits");
        QTest::newRow("2 bits") << 2;
        QTest::newRow("3 bits") << 3;
        QTest::newRow("4 bits") << 4;
        QTest::newRow("8 bits") << 8;
    }
    void gifStoresItsPaletteSize()
    {
        QFETCH(int, bits);
        TestDir dir;
        const QString path = dir.path("x.gif");
        SaveOptions options;
        options.bitsPerSample = bits;
        QString error;
        QVERIFY(saveImage(manyColors(), path, ImageFormat::Gif, options, error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        // Byte 10 is the packed field of the GIF logical screen descriptor. Its low three bits n
        // give a global table of 2^(n+1) colours, so for bits 4 the file must store n = 3.
        QCOMPARE((quint8(data[10]) & 7) + 1, bits);
    }

    void jpegQuality_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("low") << 10;
        QTest::newRow("middle") << 50;
        QTest::newRow("high") << 95;
    }
    void jpegQuality()
    {
        QFETCH(int, quality);
        TestDir dir;
        const QString path = dir.path("x.jpg");
        SaveOptions options;
        options.jpegQuality = quality;
        QString error;
        QVERIFY(saveImage(manyColors(), path, ImageFormat::Jpeg, options, error));
        // %Q is the quality identify reports for the JPEG, and it must equal the requested value
        // exactly.
        QCOMPARE(Magick::identify("%m %w %h %Q", path), QString("JPEG 37 23 %1").arg(quality));
    }
};

TARNWICK_TEST_MAIN_CORE(TestMagick)
#include "tst_magick.moc"
