/*
 * Tests the convert command of tarnwick-cli. makePicture writes source images with the project's
 * own image encoder, and run calls runCli in process with "convert" already in front of the
 * arguments. The checks read GIF headers for palette size, load results back through loadImage,
 * confirm that a failing file does not stop the others, and confirm that usage errors leave the
 * destination folder untouched. One test starts the built binary as a separate process to render a
 * metafile made with WmfBuilder.
 */
#include "../image/WmfBuilder.h"
#include "TestDir.h"
#include "TestMain.h"
#include "cli/CliCommands.h"
#include "image/ImageIO.h"

#include <QFile>
#include <QProcess>

namespace {

// A picture with many colours written by our own encoder, so the tests need no tools.
QString makePicture(TestDir& dir, const QString& name)
{
    // Red rises by 8 per column and green by 12 per row, with blue from x*y, so the 30 x 20 image
    // has far more than 16 colours and palette reduction is really exercised.
    QImage image(30, 20, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 12, (x * y) & 255));
    QString error;
    SaveOptions options;
    options.samplesPerPixel = 3;
    const QString path = dir.path(name);
    // The format comes from the extension of the name, so photo.png and a.b.tif give PNG and TIFF
    // sources.
    if (!saveImage(image, path, formatForPath(path), options, error))
        qWarning() << error;
    return path;
}

} // namespace

class TestConvertCommand : public QObject
{
    Q_OBJECT
    int run(const QStringList& arguments, QString* out = nullptr, QString* err = nullptr)
    {
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        // The "convert" subcommand is supplied here, so the test rows list only its options and
        // files.
        const int status =
            runCli(QStringList{"tarnwick-cli", "convert"} + arguments, outStream, errStream);
        outStream.flush();
        errStream.flush();
        if (out)
            *out = outText;
        if (err)
            *err = errText;
        return status;
    }

private slots:
    void convertsEveryFile()
    {
        TestDir dir;
        dir.createDir("out");
        const QString png = makePicture(dir, "photo.png");
        const QString tif = makePicture(dir, "a.b.tif");
        QString out, err;
        QCOMPARE(
            run({"--to", "gif", "--colors", "16", "--dest", dir.path("out"), png, tif}, &out, &err),
            0);
        // Each file gets one progress line starting with a space, in the order the files were
        // given.
        QCOMPARE(out, " Converting " + png + "\n Converting " + tif + "\n");
        QVERIFY(err.isEmpty());
        // The output name is the source name with its last suffix replaced by an upper-case one,
        // so a.b.tif becomes a.b.GIF.
        for (const QString name : {"out/photo.GIF", "out/a.b.GIF"}) {
            QFile f(dir.path(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Byte 10 of a GIF is the packed screen descriptor field, whose low three bits n give
            // a global palette of 2^(n+1) entries: 3 gives 16.
            QCOMPARE(quint8(f.readAll()[10]) & 7, 3); // 16 colours: 4 bits
        }
    }

    void defaultsToTheFormatsColours()
    {
        TestDir dir;
        const QString png = makePicture(dir, "p.png");
        QCOMPARE(run({"--to", "gif", "--dest", dir.path(), png}), 0);
        QFile f(dir.path("p.GIF"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Without --colors, GIF uses a full palette: 7 gives 2^8 = 256 entries.
        QCOMPARE(quint8(f.readAll()[10]) & 7, 7); // 256 colours: 8 bits
        // JPEG output is named .JPG, and --quality is accepted here because the format is jpeg.
        QCOMPARE(run({"--to", "jpeg", "--quality", "40", "--dest", dir.path(), png}), 0);
        QImage image;
        QString error;
        QVERIFY2(loadImage(dir.path("p.JPG"), image, error), qPrintable(error));
        QCOMPARE(image.size(), QSize(30, 20));
    }

    void failedFilesGiveStatusOne()
    {
        TestDir dir;
        const QString good = makePicture(dir, "good.bmp");
        const QString broken = dir.createFile("broken.pcx", "not a picture");
        QString out, err;
        // The broken file comes first, and the good one after it is still converted; a single
        // failure makes the status 1, not 2.
        QCOMPARE(run({"--to", "png", "--dest", dir.path(), broken, good}, &out, &err), 1);
        QVERIFY2(err.startsWith("Unable to convert file " + broken + " ("), qPrintable(err));
        QVERIFY(QFile::exists(dir.path("good.PNG")));
        QVERIFY(!QFile::exists(dir.path("broken.PNG")));
    }

    void programDrawsMetafileText()
    {
        // A metafile of 120 x 50 pixels with one line of black text.
        QByteArray font;
        for (qint16 v : {qint16(-24), qint16(0), qint16(0), qint16(0), qint16(700)})
            WmfBuilder::append16(font, quint16(v));
        font += QByteArray(8, '\0') + QByteArray("Sans").leftJustified(32, '\0');
        WmfBuilder builder;
        builder.record(0x02fb, {}, font).record(0x012d, {0});
        builder.record(0x0521, {4}, QByteArray("HHHH\x0a\0\x0a\0", 8));
        const QByteArray wmf = builder.build(96, 0, 0, 120, 50);
        TestDir dir;
        const QString path = dir.createFile("text.wmf", wmf);
        QProcess program;
        program.start(qEnvironmentVariable("TARNWICK_BINARY_DIR") + "/src/cli/tarnwick-cli",
                      {"convert", "--to", "png", "--dest", dir.path(), path});
        // Allows up to a minute for the separate process to finish.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        QImage image;
        QString error;
        QVERIFY2(loadImage(dir.path("text.PNG"), image, error), qPrintable(error));
        QCOMPARE(image.size(), QSize(120, 50));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
        // More than 40 pixels that are not pure white counts as text having been drawn on the
        // white background.
        QVERIFY2(inked > 40, qPrintable(QString::number(inked)));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no format") << QStringList{"--dest", "DIR", "x.png"} << "--to is required";
        QTest::newRow("unknown format")
            << QStringList{"--to", "xcf", "--dest", "DIR", "x.png"} << "unknown format 'xcf'";
        QTest::newRow("colours the format lacks")
            << QStringList{"--to", "bmp", "--colors", "4", "--dest", "DIR", "x.png"}
            << "not offered";
        QTest::newRow("jpeg with a palette")
            << QStringList{"--to", "jpeg", "--colors", "256", "--dest", "DIR", "x.png"}
            << "not offered";
        QTest::newRow("unknown colours")
            << QStringList{"--to", "gif", "--colors", "12", "--dest", "DIR", "x.png"}
            << "unknown colour choice";
        QTest::newRow("quality above 100")
            << QStringList{"--to", "jpeg", "--quality", "101", "--dest", "DIR", "x.png"}
            << "0 to 100";
        QTest::newRow("quality not a number")
            << QStringList{"--to", "jpeg", "--quality", "high", "--dest", "DIR", "x.png"}
            << "0 to 100";
        QTest::newRow("quality for png")
            << QStringList{"--to", "png", "--quality", "50", "--dest", "DIR", "x.png"}
            << "jpeg only";
        QTest::newRow("no destination")
            << QStringList{"--to", "png", "x.png"} << "--dest is required";
        QTest::newRow("destination is no folder")
            << QStringList{"--to", "png", "--dest", "DIR/missing", "x.png"} << "is not a folder";
        QTest::newRow("no files") << QStringList{"--to", "png", "--dest", "DIR"} << "no files";
        QTest::newRow("option without value") << QStringList{"--to"} << "needs a value";
        QTest::newRow("unknown option")
            << QStringList{"--to", "png", "--fast", "--dest", "DIR"} << "unknown option '--fast'";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TestDir dir;
        // DIR stands in for the real temporary folder, which is known only once the TestDir
        // exists.
        arguments.replaceInStrings("DIR", dir.path());
        QString err;
        QCOMPARE(run(arguments, nullptr, &err), 2);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(err.contains("usage: tarnwick-cli convert"));
        // The folder must still be empty: a usage error stops before anything is written, even
        // though x.png was never checked for existence.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

TARNWICK_TEST_MAIN_CORE(TestConvertCommand)
#include "tst_convert.moc"
