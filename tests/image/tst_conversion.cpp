// The conversion engine: output names, the colour rules per format and whole batches.
#include "FileSizeLimit.h"
#include "Magick.h"
#include "TestDir.h"
#include "TestMain.h"
#include "image/Conversion.h"
#include "image/ImageIO.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <sys/stat.h>

// QTest data columns and QFETCH need these enums registered as metatypes.
Q_DECLARE_METATYPE(ConvertFormat)
Q_DECLARE_METATYPE(ColorChoice)

namespace {

// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// real contents.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ImageMagick arguments that draw a fractal plasma, 40 by 30 pixels at 8 bits per channel. The
// fixed seed makes every run produce the same source. Callers append the output path, and
// ImageMagick picks the written format from its extension.
const QStringList plasma = {"-seed", "5", "-size", "40x30", "plasma:fractal", "-depth", "8"};

} // namespace

class TestConversion : public QObject
{
    Q_OBJECT
private slots:
    void outputName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<ConvertFormat>("format");
        QTest::addColumn<QString>("expected");
        // The text after the last dot is replaced by the format's upper-case extension. Jpeg gives
        // JPG and Tiff gives TIF. A name without an extension gains a dot, and a trailing dot is
        // not doubled.
        QTest::newRow("jpeg to png") << "photo.jpeg" << ConvertFormat::Png << "photo.PNG";
        QTest::newRow("several dots") << "a.b.gif" << ConvertFormat::Bmp << "a.b.BMP";
        QTest::newRow("jpeg extension") << "x.tif" << ConvertFormat::Jpeg << "x.JPG";
        QTest::newRow("tiff extension") << "x.png" << ConvertFormat::Tiff << "x.TIF";
        QTest::newRow("same format") << "PIC.PCX" << ConvertFormat::Pcx << "PIC.PCX";
        QTest::newRow("gif") << "x.bmp" << ConvertFormat::Gif << "x.GIF";
        QTest::newRow("no extension gets a dot") << "scan" << ConvertFormat::Bmp << "scan.BMP";
        QTest::newRow("trailing dot") << "scan." << ConvertFormat::Png << "scan.PNG";
    }
    void outputName()
    {
        QFETCH(QString, input);
        QFETCH(ConvertFormat, format);
        QFETCH(QString, expected);
        QCOMPARE(convertedFileName(input, format), expected);
    }

    void colorRules_data()
    {
        QTest::addColumn<ConvertFormat>("format");
        QTest::addColumn<QList<ColorChoice>>("allowed");
        QTest::addColumn<ColorChoice>("checked");
        using C = ColorChoice;
        // BMP, PCX and TIFF share the 16, 256 and 16M choices and default to true colour. GIF only
        // offers palettes up to 256 colours. JPEG is true colour only, and PNG offers 256 or 16M.
        const QList<C> paletteOrTrue = {C::Colors16, C::Colors256, C::Colors16M};
        QTest::newRow("bmp") << ConvertFormat::Bmp << paletteOrTrue << C::Colors16M;
        QTest::newRow("pcx") << ConvertFormat::Pcx << paletteOrTrue << C::Colors16M;
        QTest::newRow("tiff") << ConvertFormat::Tiff << paletteOrTrue << C::Colors16M;
        QTest::newRow("gif") << ConvertFormat::Gif
                             << QList<C>{C::Colors4, C::Colors8, C::Colors16, C::Colors256}
                             << C::Colors256;
        QTest::newRow("jpeg") << ConvertFormat::Jpeg << QList<C>{C::Colors16M} << C::Colors16M;
        QTest::newRow("png") << ConvertFormat::Png << QList<C>{C::Colors256, C::Colors16M}
                             << C::Colors16M;
    }
    void colorRules()
    {
        QFETCH(ConvertFormat, format);
        QFETCH(QList<ColorChoice>, allowed);
        QFETCH(ColorChoice, checked);
        QCOMPARE(allowedColors(format), allowed);
        QCOMPARE(defaultColors(format), checked);
    }

    void outputParameters_data()
    {
        QTest::addColumn<ConvertFormat>("format");
        QTest::addColumn<ColorChoice>("colors");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("reduceTo");
        using C = ColorChoice;
        using F = ConvertFormat;
        // Samples is 3 for true colour and 1 for a palette. reduceTo is the colour count
        // reductionColors asks for before saving, or 0 for none. Only 16-colour BMP and PCX and
        // palette TIFF get a reduction; the GIF rows instead carry bits of 2, 3, 4 and 8 for 4 to
        // 256 colours.
        QTest::newRow("bmp 16M") << F::Bmp << C::Colors16M << 8 << 3 << 0;
        QTest::newRow("bmp 256") << F::Bmp << C::Colors256 << 8 << 1 << 0;
        QTest::newRow("bmp 16") << F::Bmp << C::Colors16 << 4 << 1 << 16;
        QTest::newRow("pcx 16") << F::Pcx << C::Colors16 << 4 << 1 << 16;
        QTest::newRow("gif 4") << F::Gif << C::Colors4 << 2 << 1 << 0;
        QTest::newRow("gif 8") << F::Gif << C::Colors8 << 3 << 1 << 0;
        QTest::newRow("gif 16") << F::Gif << C::Colors16 << 4 << 1 << 0;
        QTest::newRow("gif 256") << F::Gif << C::Colors256 << 8 << 1 << 0;
        QTest::newRow("png 256") << F::Png << C::Colors256 << 8 << 1 << 0;
        QTest::newRow("png 16M") << F::Png << C::Colors16M << 8 << 3 << 0;
        QTest::newRow("tiff 16M") << F::Tiff << C::Colors16M << 8 << 3 << 0;
        QTest::newRow("tiff 256") << F::Tiff << C::Colors256 << 8 << 1 << 256;
        QTest::newRow("tiff 16") << F::Tiff << C::Colors16 << 4 << 1 << 16;
    }
    void outputParameters()
    {
        QFETCH(ConvertFormat, format);
        QFETCH(ColorChoice, colors);
        QFETCH(int, bits);
        QFETCH(int, samples);
        QFETCH(int, reduceTo);
        // The third field is the JPEG quality, which these rows do not use.
        const ConvertSettings settings{format, colors, 100};
        const SaveOptions options = convertSaveOptions(settings);
        QCOMPARE(options.bitsPerSample, bits);
        QCOMPARE(options.samplesPerPixel, samples);
        QCOMPARE(reductionColors(settings), reduceTo);
        // Every TIFF combination must ask for LZW compression.
        if (format == ConvertFormat::Tiff)
            QVERIFY(options.tiffLzw);
    }

    void jpegQualityIsPassedOn()
    {
        // A quality of 35 must reach the save options unchanged, while the picture stays 3 samples
        // per pixel.
        const SaveOptions options =
            convertSaveOptions({ConvertFormat::Jpeg, ColorChoice::Colors16M, 35});
        QCOMPARE(options.jpegQuality, 35);
        QCOMPARE(options.samplesPerPixel, 3);
    }

    void converts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<ConvertFormat>("format");
        QTest::addColumn<ColorChoice>("colors");
        QTest::addColumn<QString>("output");
        // The identify format gives the file format, depth, compression, storage class and
        // colourspace.
        QTest::addColumn<QString>("identified"); // identify "%m %z %C %r"
        QTest::addColumn<int>("maxColors");      // 0: as many as the source has
        using C = ColorChoice;
        using F = ConvertFormat;
        QTest::newRow("photo.jpeg to png") << "photo.jpeg" << F::Png << C::Colors16M << "photo.PNG"
                                           << "PNG 8 Zip DirectClass sRGB" << 0;
        QTest::newRow("a.b.gif to bmp") << "a.b.gif" << F::Bmp << C::Colors16M << "a.b.BMP"
                                        << "BMP3 8 None DirectClass sRGB" << 0;
        QTest::newRow("gif 16 colours") << "p.png" << F::Gif << C::Colors16 << "p.GIF"
                                        << "GIF 8 LZW PseudoClass sRGB" << 16;
        QTest::newRow("gif 4 colours") << "p.png" << F::Gif << C::Colors4 << "p.GIF"
                                       << "GIF 8 LZW PseudoClass sRGB" << 4;
        QTest::newRow("tiff 256 reduced first") << "p.png" << F::Tiff << C::Colors256 << "p.TIF"
                                                << "TIFF 8 LZW PseudoClass sRGB" << 256;
        QTest::newRow("tiff 16 million") << "p.png" << F::Tiff << C::Colors16M << "p.TIF"
                                         << "TIFF 8 LZW DirectClass sRGB" << 0;
        QTest::newRow("bmp 16 colours") << "p.png" << F::Bmp << C::Colors16 << "p.BMP"
                                        << "BMP3 4 None PseudoClass sRGB" << 16;
        QTest::newRow("pcx 256 colours") << "p.tif" << F::Pcx << C::Colors256 << "p.PCX"
                                         << "PCX 8 Undefined PseudoClass sRGB" << 256;
        QTest::newRow("jpeg from pcx") << "p.pcx" << F::Jpeg << C::Colors16M << "p.JPG"
                                       << "JPEG 8 JPEG DirectClass sRGB" << 0;
    }
    void converts()
    {
        QFETCH(QString, input);
        QFETCH(ConvertFormat, format);
        QFETCH(ColorChoice, colors);
        QFETCH(QString, output);
        QFETCH(QString, identified);
        QFETCH(int, maxColors);
        // Tests that need ImageMagick to make or inspect files are skipped, not failed, when it
        // cannot be run.
        if (!Magick::available())
            QSKIP("ImageMagick is not installed: run scripts/deps");
        TestDir dir;
        dir.createDir("out");
        // Writes the plasma source in the format named by the input's extension, so each row
        // starts from a different file type.
        QVERIFY(Magick::convert(plasma + QStringList{dir.path(input)}));
        const ConvertSettings settings{format, colors, 90};
        QString error;
        QVERIFY2(convertFile(dir.path(input), dir.path("out"), settings, error), qPrintable(error));
        const QString written = dir.path("out/" + output);
        // Conversion must keep the 40 by 30 size whatever the format.
        QCOMPARE(Magick::identify("%w %h", written), QString("40 30"));
        QCOMPARE(Magick::identify("%m %z %C %r", written), identified);
        // %k counts the unique colours, which is compared between the source and the written file.
        const int sourceColors = Magick::identify("%k", dir.path(input)).toInt();
        const int colorsWritten = Magick::identify("%k", written).toInt();
        if (maxColors) {
            // With a limit, the written file may not exceed it. It must also keep more than half
            // of it, so 16 colours allows 9 to 16, which catches a reduction that collapses too
            // far.
            QVERIFY2(colorsWritten <= maxColors, qPrintable(QString::number(colorsWritten)));
            QVERIFY(colorsWritten > maxColors / 2);
        } else if (format != ConvertFormat::Jpeg) {
            QCOMPARE(colorsWritten, sourceColors);
        }
        if (format == ConvertFormat::Gif) {
            const int bits = convertSaveOptions(settings).bitsPerSample;
            // In a GIF header, the low three bits of byte 10 hold n, where the global colour table
            // has 2^(n+1) entries. For Colors16, n is 3, so n + 1 equals the 4 bits per sample.
            QCOMPARE((quint8(readFile(written)[10]) & 7) + 1, bits);
        }
    }

    void batchGoesOnAfterFailures()
    {
        if (!Magick::available())
            QSKIP("ImageMagick is not installed: run scripts/deps");
        TestDir dir;
        dir.createDir("out");
        QVERIFY(Magick::convert(plasma + QStringList{dir.path("good.png")}));
        QVERIFY(Magick::convert(plasma + QStringList{dir.path("second.bmp")}));
        // The file begins with the PNG signature, but the rest is not a picture, so decoding must
        // fail.
        dir.createFile("broken.png", "\x89PNG\r\n\x1a\nnot really");
        dir.createFile("notes.txt", "hello");
        // The three failing inputs sit between the two good ones, so the batch must keep going
        // after failures to reach second.bmp.
        const QStringList inputs = {dir.path("good.png"), dir.path("broken.png"),
                                    dir.path("missing.gif"), dir.path("notes.txt"),
                                    dir.path("second.bmp")};
        QStringList statuses, failures;
        ConvertCallbacks callbacks;
        callbacks.status = [&](const QString& s) {
            statuses << s;
        };
        callbacks.failure = [&](const QString& message, const QString& reason) {
            QVERIFY(!reason.isEmpty());
            failures << message;
        };
        const int failed = convertFiles(
            inputs, dir.path("out"), {ConvertFormat::Png, ColorChoice::Colors16M, 100}, callbacks);
        // convertFiles returns the number of inputs that failed, here broken.png, missing.gif and
        // notes.txt.
        QCOMPARE(failed, 3);
        QStringList expectedStatuses;
        for (const QString& input : inputs)
            expectedStatuses << " Converting " + input;
        QCOMPARE(statuses, expectedStatuses);
        // Failures are reported in input order. Each carries a non-empty reason, which the lambda
        // checks separately from the message.
        QCOMPARE(failures, (QStringList{"Unable to convert file " + dir.path("broken.png"),
                                        "Unable to convert file " + dir.path("missing.gif"),
                                        "Unable to convert file " + dir.path("notes.txt")}));
        // Only the two good inputs leave an output; the failed ones leave nothing in the
        // destination.
        QCOMPARE(QDir(dir.path("out")).entryList(QDir::Files),
                 (QStringList{"good.PNG", "second.PNG"}));
    }

    // A batch never writes over a picture it converts, its own source included, nor over a
    // result it wrote earlier (two sources of one name): those files fail and every
    // picture stays as it was.
    void batchNeverReplacesItsOwnPictures_data()
    {
        QTest::addColumn<QStringList>("pictures"); // "folder/name=colour"
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QStringList>("results"); // "folder/name=colour" after the batch
        // a.BMP converted to BMP in its own folder would be written onto itself, so it fails and
        // stays blue.
        QTest::newRow("onto its own source")
            << QStringList{"p/a.BMP=blue"} << QStringList{"p/a.BMP"} << "p"
            << QStringList{"p/a.BMP"} << QStringList{"p/a.BMP=blue"};
        // a.png would become p/a.BMP, a later input, so it fails; a.BMP then fails because it is
        // its own output. Only the blue file remains.
        QTest::newRow("onto a later source")
            << QStringList{"p/a.png=red", "p/a.BMP=blue"} << QStringList{"p/a.png", "p/a.BMP"}
            << "p" << QStringList{"p/a.png", "p/a.BMP"} << QStringList{"p/a.BMP=blue"};
        QTest::newRow("onto an earlier source")
            << QStringList{"p/a.BMP=blue", "p/a.png=red"} << QStringList{"p/a.BMP", "p/a.png"}
            << "p" << QStringList{"p/a.BMP", "p/a.png"} << QStringList{"p/a.BMP=blue"};
        // x/a.png writes out/a.BMP in red first. y/a.png would write the same name, so it fails
        // and the red result is kept.
        QTest::newRow("onto an earlier result")
            << QStringList{"x/a.png=red", "y/a.png=blue"} << QStringList{"x/a.png", "y/a.png"}
            << "out" << QStringList{"y/a.png"} << QStringList{"out/a.BMP=red"};
    }
    void batchNeverReplacesItsOwnPictures()
    {
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, inputs);
        QFETCH(QString, destination);
        QFETCH(QStringList, failed);
        QFETCH(QStringList, results);
        TestDir dir;
        dir.createDir(destination);
        SaveOptions options;
        // Three samples per pixel saves the test pictures in true colour, so their fill colours
        // survive exactly.
        options.samplesPerPixel = 3;
        QString error;
        QMap<QString, QByteArray> before;
        for (const QString& picture : pictures) {
            const QString name = picture.section('=', 0, 0);
            QImage image(8, 8, QImage::Format_RGB32);
            // The fill comes from the colour name after the '=', and the path from the part before
            // it.
            image.fill(QColor(picture.section('=', 1)));
            // The picture's folder must exist before saveImage writes into it.
            dir.createDir(QFileInfo(name).path());
            QVERIFY(saveImage(image, dir.path(name), formatForPath(name), options, error));
            // The exact bytes are kept so that any rewrite, even with the same pixels, is detected
            // later.
            before[name] = readFile(dir.path(name));
        }
        QStringList paths, expectedFailures, failures;
        for (const QString& input : inputs)
            paths << dir.path(input);
        for (const QString& input : failed)
            expectedFailures << "Unable to convert file " + dir.path(input);
        ConvertCallbacks callbacks;
        callbacks.failure = [&](const QString& message, const QString& reason) {
            QVERIFY(!reason.isEmpty());
            failures << message;
        };
        const int count =
            convertFiles(paths, dir.path(destination),
                         {ConvertFormat::Bmp, ColorChoice::Colors16M, 100}, callbacks);
        // Every expected failure is counted, and no others.
        QCOMPARE(count, failed.size());
        QCOMPARE(failures, expectedFailures);
        // Every picture that existed before the batch must be byte for byte the same afterwards.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(readFile(dir.path(it.key())) == it.value(), qPrintable(it.key()));
        for (const QString& result : results) {
            QImage image;
            // Each result is checked by a pixel inside the 8 by 8 fill, which must match the named
            // colour.
            QVERIFY(loadImage(dir.path(result.section('=', 0, 0)), image, error));
            QCOMPARE(QColor(image.pixel(3, 3)), QColor(result.section('=', 1)));
        }
    }

    void convertingAFileOntoItselfFails()
    {
        TestDir dir;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        SaveOptions options;
        options.samplesPerPixel = 3;
        QString error;
        QVERIFY(saveImage(image, dir.path("p.BMP"), ImageFormat::Bmp, options, error));
        const QByteArray original = readFile(dir.path("p.BMP"));
        // Asking for a different colour choice still names the same output file as the source, so
        // the conversion must refuse, name the file in its error and leave its bytes alone.
        QVERIFY(!convertFile(dir.path("p.BMP"), dir.path(),
                             {ConvertFormat::Bmp, ColorChoice::Colors16, 100}, error));
        QVERIFY(error.contains(dir.path("p.BMP")));
        QCOMPARE(readFile(dir.path("p.BMP")), original);
    }

    void replacesAnExistingOutput()
    {
        if (!Magick::available())
            QSKIP("ImageMagick is not installed: run scripts/deps");
        TestDir dir;
        QVERIFY(Magick::convert(plasma + QStringList{dir.path("p.png")}));
        dir.createFile("out/p.BMP", "old contents");
        QString error;
        QVERIFY2(convertFile(dir.path("p.png"), dir.path("out"),
                             {ConvertFormat::Bmp, ColorChoice::Colors16M, 100}, error),
                 qPrintable(error));
        // The placeholder text must have been replaced by a real bitmap, which begins with the BM
        // signature.
        QVERIFY(readFile(dir.path("out/p.BMP")).startsWith("BM"));
    }

    // An existing output the user marked read-only, or one that is not a plain file, is
    // not replaced (the superuser's rename could), and the file fails.
    void protectedOutputIsKept_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("read-only file") << false;
        QTest::newRow("pipe") << true;
    }
    void protectedOutputIsKept()
    {
        QFETCH(bool, pipe);
        TestDir dir;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        QString error;
        QVERIFY(saveImage(image, dir.path("p.png"), ImageFormat::Png, {}, error));
        const QString output = dir.path("out/p.BMP");
        if (pipe) {
            dir.createDir("out");
            // mkfifo puts a named pipe at the output path, so an entry exists there that is not a
            // regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0644), 0);
        } else {
            dir.createFile("out/p.BMP", "keep me");
            // Only owner read is left on the old output.
            QVERIFY(QFile::setPermissions(output, QFile::ReadOwner));
        }
        QVERIFY(!convertFile(dir.path("p.png"), dir.path("out"),
                             {ConvertFormat::Bmp, ColorChoice::Colors16M, 100}, error));
        // The error must begin with the output path followed by ": ".
        QVERIFY2(error.startsWith(output + ": "), qPrintable(error));
        const QFileInfo kept(output);
        // The pipe must not have been swapped for a regular file, and the read-only file must
        // still be a file.
        QCOMPARE(kept.isFile(), !pipe);
        if (!pipe) {
            // Only the read and write bits are compared, so that other mode bits do not affect the
            // check.
            const QFile::Permissions modes = QFile::ReadOwner | QFile::WriteOwner |
                                             QFile::ReadGroup | QFile::WriteGroup |
                                             QFile::ReadOther | QFile::WriteOther;
            // The permissions must still be owner-read only, and the contents must be untouched.
            QCOMPARE(kept.permissions() & modes, QFile::ReadOwner);
            QCOMPARE(readFile(output), QByteArray("keep me"));
        }
    }

    // A write that fails halfway, as on a full disk, leaves the old output whole and no
    // partial file behind.
    void failedWriteKeepsTheOldOutput()
    {
        TestDir dir;
        QImage image(512, 512, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QString error;
        QVERIFY(saveImage(image, dir.path("p.png"), ImageFormat::Png, {}, error));
        dir.createFile("out/p.BMP", "old contents");
        bool converted = true;
        {
            // A 512 by 512 true-colour BMP needs about 512 * 512 * 3 = 786432 bytes, far above the
            // 64 KiB limit, so the write fails partway. The braces end the limit object's lifetime
            // before the checks run.
            const FileSizeLimit limit(64 << 10);
            QVERIFY(limit.isActive());
            converted = convertFile(dir.path("p.png"), dir.path("out"),
                                    {ConvertFormat::Bmp, ColorChoice::Colors16M, 100}, error);
        }
        QVERIFY(!converted);
        QVERIFY2(error.startsWith(dir.path("out/p.BMP") + ": "), qPrintable(error));
        QCOMPARE(readFile(dir.path("out/p.BMP")), QByteArray("old contents"));
        // QDir::Hidden also lists hidden files, so a leftover temporary file of any name would
        // show up beside p.BMP.
        QCOMPARE(QDir(dir.path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"p.BMP"});
    }

    void missingDestinationFails()
    {
        if (!Magick::available())
            QSKIP("ImageMagick is not installed: run scripts/deps");
        TestDir dir;
        QVERIFY(Magick::convert(plasma + QStringList{dir.path("p.png")}));
        QString error;
        // The destination folders do not exist, so the conversion must fail without creating them
        // implicitly.
        QVERIFY(!convertFile(dir.path("p.png"), dir.path("no/such/folder"),
                             {ConvertFormat::Gif, ColorChoice::Colors256, 100}, error));
        // The error names the full output path that could not be written, not just the folder.
        QVERIFY(error.contains(dir.path("no/such/folder/p.GIF")));
    }
};

TARNWICK_TEST_MAIN_CORE(TestConversion)
#include "tst_conversion.moc"
