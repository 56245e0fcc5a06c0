// Damaged and hostile pictures: every decoder refuses them with a message, never crashes,
// never hangs and never allocates beyond the limits.
#include "EmfBuilder.h"
#include "Magick.h"
#include "TestDir.h"
#include "TestMain.h"
#include "WmfBuilder.h"
#include "image/ImageIO.h"

#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Each channel depends on position, so rows and columns differ. x * 19 reaches at most 228 and y *
// 31 at most 186, and the third channel is masked to a byte.
QImage sample()
{
    QImage image(13, 7, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 19, y * 31, (x * y * 7) & 255));
    return image;
}

// Encodes the sample with the given bits per sample and samples per pixel; the error text is
// dropped.
QByteArray encoded(ImageFormat format, int bits, int samples)
{
    SaveOptions options;
    options.bitsPerSample = bits;
    options.samplesPerPixel = samples;
    QString error;
    return encodeImage(sample(), format, options, error);
}

// Has ImageMagick write a file and returns its bytes, or an empty array when convert fails or the
// file can't be read. A name such as BMP3:x.bmp is split in two: the part after the last colon is
// the file in the temporary folder, and the part before the first colon becomes the output prefix,
// so convert is given BMP3: followed by the full path.
QByteArray magickFile(const QStringList& arguments, const QString& name)
{
    TestDir dir;
    const QString path = dir.path(name.section(':', -1));
    const QString spec = name.contains(':') ? name.section(':', 0, 0) + ':' : QString();
    if (!Magick::convert(arguments + QStringList{spec + path}))
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A placeable metafile of five records and an end record, framing 80 x 50 units at 96 per inch.
QByteArray sampleWmf()
{
    WmfBuilder b;
    b.record(0x020b, {0, 0}).record(0x020c, {50, 80});
    b.record(0x02fa, QList<qint16>{0, 2, 0} + WmfBuilder::color(255, 0, 0));
    b.record(0x012d, {0});
    b.record(0x041b, {40, 70, 10, 10});
    return b.build(96, 0, 0, 80, 50);
}

QByteArray sampleEmf()
{
    EmfBuilder b;
    b.record(38, {1, 0, 2, 0, EmfBuilder::color(255, 0, 0)}); // a pen
    b.record(37, {1});                                        // selected
    b.record(43, {10, 10, 70, 40});                           // a rectangle
    // The frame is the 80 x 50 pixel bounds in hundredths of a millimetre at 96 dpi: 80 / 96 inch
    // is about 21.17 mm, or 2117.
    return b.build(QRect(0, 0, 80, 50), QRect(0, 0, 2117, 1323));
}

// Overwrites two bytes in place; at must leave room for both.
void put16(QByteArray& data, qsizetype at, quint16 v, bool bigEndian = false)
{
    if (bigEndian)
        qToBigEndian(v, data.data() + at);
    else
        qToLittleEndian(v, data.data() + at);
}
void put32(QByteArray& data, qsizetype at, quint32 v)
{
    qToLittleEndian(v, data.data() + at);
}

// Offset of a tag's entry in the first directory of a little-endian TIFF.
qsizetype tiffEntry(const QByteArray& tiff, quint16 tag)
{
    // The first directory's offset is at byte 4. The directory opens with a 16-bit entry count,
    // followed by 12-byte entries whose first two bytes are the tag.
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const quint16 count = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = ifd + 2 + i * 12;
        if (qFromLittleEndian<quint16>(tiff.constData() + at) == tag)
            return at;
    }
    // -1 when no entry carries the tag.
    return -1;
}

// A PNG whose header claims another size, with a correct checksum.
QByteArray pngWithSize(quint32 width, quint32 height)
{
    QByteArray png = encoded(ImageFormat::Png, 8, 3);
    // Width and height are the first IHDR fields, at bytes 16 and 20: after the 8-byte signature,
    // the 4-byte length and the 4-byte type.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // The CRC covers the chunk type plus its 13 data bytes (17 bytes from offset 12) and is stored
    // right after them at 29. The decoder must therefore reject the size itself, not the checksum.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a complete encoding with its format. The ImageMagick rows exist only when
    // convert and identify are found, so the row set depends on the machine.
    void truncatedAtEveryOffset_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("format");
        auto row = [](const char* name, const QByteArray& data, ImageFormat format) {
            QTest::newRow(name) << data << int(format);
        };
        row("bmp 24-bit", encoded(ImageFormat::Bmp, 8, 3), ImageFormat::Bmp);
        row("bmp 8-bit", encoded(ImageFormat::Bmp, 8, 1), ImageFormat::Bmp);
        row("bmp 4-bit", encoded(ImageFormat::Bmp, 4, 1), ImageFormat::Bmp);
        row("pcx 24-bit", encoded(ImageFormat::Pcx, 8, 3), ImageFormat::Pcx);
        row("pcx 8-bit", encoded(ImageFormat::Pcx, 8, 1), ImageFormat::Pcx);
        row("pcx 4-bit", encoded(ImageFormat::Pcx, 4, 1), ImageFormat::Pcx);
        row("tiff rgb lzw", encoded(ImageFormat::Tiff, 8, 3), ImageFormat::Tiff);
        row("tiff palette lzw", encoded(ImageFormat::Tiff, 8, 1), ImageFormat::Tiff);
        row("gif", encoded(ImageFormat::Gif, 8, 1), ImageFormat::Gif);
        row("png", encoded(ImageFormat::Png, 8, 3), ImageFormat::Png);
        row("jpeg", encoded(ImageFormat::Jpeg, 8, 3), ImageFormat::Jpeg);
        row("wmf", sampleWmf(), ImageFormat::Wmf);
        row("emf", sampleEmf(), ImageFormat::Emf);
        if (Magick::available()) {
            row("bmp rle8 by ImageMagick",
                magickFile({"-size", "21x13", "gradient:red-blue", "-compress", "RLE"},
                           "BMP3:x.bmp"),
                ImageFormat::Bmp);
            row("ico by ImageMagick",
                magickFile({"-size", "16x16", "gradient:red-blue", "-depth", "8"}, "x.ico"),
                ImageFormat::Ico);
        }
    }
    void truncatedAtEveryOffset()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, format);
        QVERIFY(!data.isEmpty());
        QImage image;
        QString error;
        // The whole data must decode first, so that a broken fixture is not mistaken for a decoder
        // that rejects truncation.
        QVERIFY2(decodeImage(data, ImageFormat(format), image, error), qPrintable(error));
        // Every proper prefix, from 0 bytes to one short of the whole, must be refused.
        for (qsizetype size = 0; size < data.size(); ++size) {
            error.clear();
            const bool decoded = decodeImage(data.first(size), ImageFormat(format), image, error);
            QVERIFY2(!decoded, qPrintable(QString("accepted when cut to %1 bytes").arg(size)));
            // image still holds the earlier successful decode, so this also checks that a failed
            // decode clears it.
            QVERIFY(image.isNull());
            QVERIFY(!error.isEmpty());
        }
    }

    // Each row takes a valid file, overwrites header fields at fixed offsets, and names a fragment
    // the error must contain.
    void lyingHeaders_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("message");
        auto row = [](const char* name, const QByteArray& data, ImageFormat format,
                      const QString& message) {
            QTest::newRow(name) << data << int(format) << message;
        };
        const QByteArray bmp = encoded(ImageFormat::Bmp, 8, 3);
        QByteArray b = bmp;
        // Height -7 makes the rows top-down, and compression 1 then conflicts with it.
        put32(b, 22, quint32(-7));
        put32(b, 30, 1); // top-down rows cannot be run-length coded
        row("bmp negative height with rle", b, ImageFormat::Bmp, "compression");
        b = bmp;
        // This is the most negative 32-bit height; negating it does not fit an int, yet it must
        // still be reported as too large.
        put32(b, 22, 0x80000000u);
        row("bmp most negative height", b, ImageFormat::Bmp, "larger than");
        b = bmp;
        put32(b, 18, 40000);
        row("bmp too wide", b, ImageFormat::Bmp, "larger than 32768");
        b = bmp;
        // 20000 x 20000 is 400 million pixels: even at 3 bytes each that is over 1100 MiB.
        put32(b, 18, 20000);
        put32(b, 22, 20000);
        row("bmp over 512 MiB", b, ImageFormat::Bmp, "MiB");
        b = bmp;
        // A width of 500 needs far more row bytes than the 13-pixel file holds.
        put32(b, 18, 500);
        row("bmp wider than its pixels", b, ImageFormat::Bmp, "cut off");
        b = bmp;
        put16(b, 28, 7);
        row("bmp bit count 7", b, ImageFormat::Bmp, "bit count");
        b = encoded(ImageFormat::Bmp, 8, 1);
        // The 8-bit file's palette colour count, at 46, is made huge.
        put32(b, 46, 0x7fffffff);
        row("bmp palette beyond the file", b, ImageFormat::Bmp, "palette");
        b = bmp;
        put32(b, 14, 77);
        row("bmp unknown header size", b, ImageFormat::Bmp, "header size");

        const QByteArray pcx = encoded(ImageFormat::Pcx, 8, 3);
        QByteArray p = pcx;
        // Bytes per line at 66 becomes 4, fewer than a 13-pixel row needs.
        put16(p, 66, 4);
        row("pcx lines shorter than the width", p, ImageFormat::Pcx, "shorter");
        p = pcx;
        // Xmin at 4 becomes 100 and Xmax at 8 becomes 10.
        put16(p, 4, 100);
        put16(p, 8, 10);
        row("pcx right edge left of the left edge", p, ImageFormat::Pcx, "no pixels");
        p = pcx;
        put16(p, 8, 40000);
        // Bytes per line is raised to cover the 40001 columns, so the size limit and not a short
        // line is what gets reported.
        put16(p, 66, 40002);
        row("pcx too large", p, ImageFormat::Pcx, "larger than");
        p = pcx;
        // Byte 65 is the plane count.
        p[65] = 7;
        row("pcx seven planes", p, ImageFormat::Pcx, "unsupported");

        const QByteArray tiff = encoded(ImageFormat::Tiff, 8, 3);
        const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
        const quint16 entries = qFromLittleEndian<quint16>(tiff.constData() + ifd);
        QByteArray t = tiff;
        // The word after the last 12-byte entry holds the next directory's offset; pointing it
        // back at this directory makes a cycle.
        put32(t, ifd + 2 + entries * 12, ifd);
        row("tiff directory points to itself", t, ImageFormat::Tiff, "loop");
        t = tiff;
        // The header's first-directory offset now points far beyond the file.
        put32(t, 4, 0x7ffffff0);
        row("tiff directory past the end", t, ImageFormat::Tiff, "cut off");
        t = tiff;
        // An entry is tag, type, count and value (2, 2, 4, 4 bytes), so +8 is the value and +4 the
        // count; tag 256 is the width.
        put32(t, tiffEntry(t, 256) + 8, 1000000);
        row("tiff too wide", t, ImageFormat::Tiff, "larger than");
        t = tiff;
        // Tag 258, bits per sample, gets a count of 0.
        put32(t, tiffEntry(t, 258) + 4, 0);
        row("tiff no bits per sample", t, ImageFormat::Tiff, "unsupported");
        t = tiff;
        // Tag 273, the strip offsets, claims 0x40000000 values, more than the file has bytes.
        put32(t, tiffEntry(t, 273) + 4, 0x40000000);
        row("tiff more strip offsets than bytes", t, ImageFormat::Tiff, "values");
        t = tiff;
        // With a single strip the offset sits inline in the value field at +8; this check guards
        // that assumption.
        QCOMPARE(qFromLittleEndian<quint32>(t.constData() + tiffEntry(t, 273) + 4), 1u);
        put32(t, tiffEntry(t, 273) + 8, 0x7ffffff0);
        row("tiff strip past the end", t, ImageFormat::Tiff, "cut off");
        t = tiff;
        // Clear code, then code 511 which the table cannot hold yet.
        t[8] = char(0x80);
        // As 9-bit codes taken most significant bit first, 0x80 0x7f 0xc0 give 256 and then 511.
        // This relies on the first strip starting at byte 8.
        t[9] = char(0x7f);
        t[10] = char(0xc0);
        row("tiff lzw code not yet defined", t, ImageFormat::Tiff, "LZW");
        t = tiff;
        // Tag 279, the strip byte counts, is cut to 10, so the LZW data stops before its end.
        put32(t, tiffEntry(t, 279) + 8, 10);
        row("tiff lzw strip ends early", t, ImageFormat::Tiff, "ends early");
        t = tiff;
        // Tag 259, compression, becomes 7.
        put16(t, tiffEntry(t, 259) + 8, 7);
        row("tiff jpeg compression", t, ImageFormat::Tiff, "compression");

        const QByteArray gif = encoded(ImageFormat::Gif, 8, 1);
        QByteArray g = gif;
        // The 13-byte screen header, the 768-byte colour table (256 x 3) and 10 descriptor bytes
        // lead to the minimum code size. A size of 13 means codes start at 14 bits.
        g[13 + 768 + 10] = 13;
        row("gif lzw code size 13", g, ImageFormat::Gif, "LZW codes of 14 bits");
        g = gif;
        put16(g, 6, 40000);
        // The screen width at 6 and the image width at descriptor offset 5 are both changed, so a
        // mismatch between them is not what gets reported.
        put16(g, 13 + 768 + 5, 40000);
        row("gif too wide", g, ImageFormat::Gif, "larger than");

        WmfBuilder w;
        w.record(0x041b, {40, 70, 10, 10});
        QByteArray m = w.build(96, 0, 0, 80, 50);
        // Past the 22-byte placeable header and the 18-byte header lies the first record's size in
        // words; 0 must not make the reader spin.
        put32(m, 22 + 18, 0);
        row("wmf record of size 0", m, ImageFormat::Wmf, "size 0");
        m = w.build(96, 0, 0, 80, 50);
        put32(m, 22 + 18, 5000);
        row("wmf record past the end", m, ImageFormat::Wmf, "past the end");
        // At one unit per inch, this frame is 32000 inches a side.
        m = w.build(1, 0, 0, 32000, 32000);
        row("wmf too large", m, ImageFormat::Wmf, "larger than");
        // An inch of 0 writes no placeable header, so nothing gives a frame.
        m = w.build(0, 0, 0, 0, 0);
        row("wmf without a size", m, ImageFormat::Wmf, "no picture size");

        // The rectangle record starts after the header (88 bytes) and two records of 28
        // and 12 bytes.
        const QByteArray emf = sampleEmf();
        QByteArray e = emf;
        // Each record holds its type and then its size, so +4 is the rectangle's size field.
        put32(e, 88 + 40 + 4, 0);
        row("emf record of size 0", e, ImageFormat::Emf, "size 0");
        e = emf;
        put32(e, 88 + 40 + 4, 26);
        row("emf record size not a multiple of 4", e, ImageFormat::Emf, "size 26");
        e = emf;
        put32(e, 88 + 40 + 4, 5000);
        row("emf record past the end", e, ImageFormat::Emf, "past the end");
        e = emf;
        // The signature at offset 40, after type, size, bounds and frame, is written with its
        // bytes reversed.
        put32(e, 40, 0x20464d45);
        row("emf signature wrong", e, ImageFormat::Emf, "not an enhanced metafile");
        e = emf;
        // The first record's type changes from 1 to 3.
        put32(e, 0, 3);
        row("emf without its header", e, ImageFormat::Emf, "not an enhanced metafile");
        e = emf;
        // The frame starts at 24, so 24 + 8 is its right edge.
        put32(e, 24 + 8, 0x7fffffff);
        row("emf frame too wide", e, ImageFormat::Emf, "larger than");
        e = emf;
        // 800000 hundredths of a millimetre is 8 m, about 30236 pixels at 96 dpi, some 914 million
        // pixels in all.
        put32(e, 24 + 8, 800000);
        put32(e, 24 + 12, 800000);
        row("emf over 512 MiB", e, ImageFormat::Emf, "MiB");
        e = emf;
        // From the lowest left edge, right minus left does not fit a 32-bit int.
        put32(e, 24, 0x80000000);
        row("emf frame from the lowest coordinate", e, ImageFormat::Emf, "larger than");
        e = emf;
        put32(e, 24 + 8, 0);
        // With the frame's right at 0, the bounds are what give the size, and their left at 8
        // becomes the lowest value.
        put32(e, 8, 0x80000000);
        row("emf bounds from the lowest coordinate", e, ImageFormat::Emf, "larger than");
        e = emf;
        put32(e, 24 + 8, 0);
        // The bounds' right becomes -5, left of their left edge.
        put32(e, 8 + 8, quint32(-5));
        row("emf without a size", e, ImageFormat::Emf, "no picture size");
        e = emf;
        // The last 20 bytes are the end record that build appends.
        e.chop(20);
        row("emf without its end record", e, ImageFormat::Emf, "without its end record");

        // Reserved 0, type 1, one entry.
        QByteArray ico("\0\0\1\0\1\0", 6);
        ico += QByteArray("\x10\x10\0\0\1\0\x20\0", 8);
        // The entry claims 256 bytes at offset 22, but the whole file is exactly 22 bytes long.
        ico += QByteArray("\0\1\0\0\x16\0\0\0", 8);
        row("ico entry past the end", ico, ImageFormat::Ico, "outside");
        row("ico without entries", QByteArray("\0\0\1\0\0\0", 6), ImageFormat::Ico, "icon");

        row("png too wide", pngWithSize(40000, 7), ImageFormat::Png, "IHDR");
        row("png over 512 MiB", pngWithSize(30000, 30000), ImageFormat::Png, "MiB");
        QByteArray png = encoded(ImageFormat::Png, 8, 3);
        // Bumps the top byte of the height without updating the CRC.
        png[20] = char(png[20] + 1);
        row("png header checksum wrong", png, ImageFormat::Png, "CRC");
    }
    void lyingHeaders()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, format);
        QFETCH(QString, message);
        QImage image;
        QString error;
        QVERIFY(!decodeImage(data, ImageFormat(format), image, error));
        QVERIFY(image.isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // A missing file, content that no format recognises, and a .png holding a GIF signature; in
    // the last case the error names the format the extension implies.
    void unreadableFilesAreReportedByPath()
    {
        TestDir dir;
        QImage image;
        QString error;
        QVERIFY(!loadImage(dir.path("missing.png"), image, error));
        QVERIFY(error.startsWith(dir.path("missing.png")));
        const QString text = dir.createFile("notes.txt", "hello");
        QVERIFY(!loadImage(text, image, error));
        QVERIFY(error.contains("not a picture"));
        const QString lying = dir.createFile("photo.png", "GIF89a");
        QVERIFY(!loadImage(lying, image, error));
        QVERIFY(error.contains("not a PNG"));
    }

    // A pipe, a device or a folder with a picture's name is refused at once: reading a pipe
    // would wait for a writer forever, and a device may never end.
    void nonFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("device") << "device";
        QTest::newRow("folder") << "folder";
    }
    void nonFilesAreRefusedAtOnce()
    {
        QFETCH(QString, kind);
        TestDir dir;
        QString path;
        if (kind == "pipe") {
            path = dir.path("waiting.png");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (kind == "device") {
            // /dev/null reads as empty at once, so the exact message below is what proves it was
            // refused for being a device.
            path = dir.createSymlink("/dev/null", "null.bmp");
        } else {
            path = dir.createDir("pictures.gif");
        }
        QImage image;
        QString error;
        // Loading runs on its own thread so that a reader blocked on the pipe cannot hang the
        // test.
        std::future<bool> loading =
            std::async(std::launch::async, [&] { return loadImage(path, image, error); });
        const bool prompt = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!prompt) {
            // A reader waiting for a writer: give it one, so that the test can end.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        // get() comes before the checks so the task is always joined. Otherwise a failed QVERIFY
        // would return while the lambda still refers to image and error, and the future's
        // destructor would block.
        QVERIFY(!loading.get());
        QVERIFY(prompt);
        QVERIFY(image.isNull());
        QVERIFY2(error == path + ": not a plain file", qPrintable(error));
    }
};

TARNWICK_TEST_MAIN_CORE(TestBadInput)
#include "tst_badinput.moc"
