// Converts generated 2-megapixel pictures to every format with the conversion engine and
// with ImageMagick (one mogrify run per format over the same files), and prints our time
// as a ratio to ImageMagick's. Goal: at most 0.8 for each format.
//
// usage: convert [COUNT]   (COUNT pictures, 50 by default)

#include "image/Conversion.h"
#include "image/ImageIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace {

// A photo-like picture: smooth colour fields, some edges and a little noise, so that
// compression and colour reduction meet realistic data.
QImage generate(int index)
{
    // 1632 by 1224 is about 2.0 million pixels. With Format_RGB32, each scanline can be written as
    // an array of QRgb values.
    QImage image(1632, 1224, QImage::Format_RGB32);
    // The seed comes from the index, so each picture differs from the others but is the same on
    // every run. Index 0 seeds 1 and index 1 seeds 7920.
    QRandomGenerator random(quint32(index) * 7919u + 1);
    // The horizontal frequency grows with the index, so index 10 gives fx = 0.003 and its red
    // bands are narrower than those of picture 0.
    const double fx = 0.002 + index * 0.0001, fy = 0.003;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(9) yields 0 to 8, so the noise is -4 to +4, and the same offset is added to
            // all three channels of a pixel.
            const int noise = int(random.bounded(9)) - 4;
            const int r = int(128 + 100 * std::sin(x * fx + index)) + noise;
            const int g = int(128 + 100 * std::cos(y * fy + x * 0.001)) + noise;
            // Blue alternates between about 200 and about 40 in blocks 200 pixels wide and 150
            // high, which gives hard edges. The index flips the parity, so neighbouring pictures
            // have opposite checkerboards.
            const int b = ((x / 200 + y / 150 + index) & 1) ? 200 + noise : 40 + noise;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

// One benchmark row: the format and colour depth given to the engine, and the mogrify options
// meant to produce the same kind of file.
struct Target
{
    const char* name;
    ConvertFormat format;
    ColorChoice colors;
    QStringList magick; // mogrify options for the same output
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing or non-numeric COUNT makes atoi return 0, and the max raises that to at least one
    // picture.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    // The temporary folder and everything in it are deleted when work goes out of scope, including
    // on the early returns.
    QTemporaryDir work;
    QStringList inputs;
    std::printf("generating %d pictures of 1632 x 1224 (24-bit PNG)...\n", count);
    SaveOptions png;
    png.samplesPerPixel = 3;
    for (int i = 0; i < count; ++i) {
        // The number is padded to at least two digits, giving picture07.png, while picture123.png
        // just grows wider.
        const QString path = work.filePath(QString("picture%1.png").arg(i, 2, 10, QChar('0')));
        QString error;
        if (!saveImage(generate(i), path, ImageFormat::Png, png, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        inputs << path;
    }

    const QList<Target> targets = {
        {"bmp 24-bit", ConvertFormat::Bmp, ColorChoice::Colors16M, {"-format", "bmp3"}},
        {"gif 256", ConvertFormat::Gif, ColorChoice::Colors256, {"-format", "gif"}},
        {"jpeg q100",
         ConvertFormat::Jpeg,
         ColorChoice::Colors16M,
         {"-quality", "100", "-format", "jpg"}},
        {"pcx 24-bit", ConvertFormat::Pcx, ColorChoice::Colors16M, {"-format", "pcx"}},
        {"png 24-bit", ConvertFormat::Png, ColorChoice::Colors16M, {"-format", "png"}},
        {"tiff lzw",
         ConvertFormat::Tiff,
         ColorChoice::Colors16M,
         {"-compress", "LZW", "-format", "tif"}},
    };
    std::printf("%-12s %10s %14s %8s\n", "format", "ours (s)", "ImageMagick (s)", "ratio");
    for (const Target& target : targets) {
        // Target names contain spaces, so "bmp 24-bit" becomes the folder ours-bmp-24-bit.
        const QString ours = work.filePath(QString("ours-") + target.name).replace(' ', '-');
        const QString theirs = work.filePath(QString("magick-") + target.name).replace(' ', '-');
        QDir().mkpath(ours);
        QDir().mkpath(theirs);

        QElapsedTimer timer;
        timer.start();
        // Only this call is inside our timing. Its result is the count of files that failed, and
        // any failure ends the run below.
        const int failed = convertFiles(inputs, ours, {target.format, target.colors, 100}, {});
        const double oursSeconds = timer.nsecsElapsed() / 1e9;

        QProcess mogrify;
        timer.restart();
        // A single mogrify process converts every input. -path writes the outputs into theirs, so
        // the PNG inputs stay unchanged for the next format. Process start-up is inside
        // ImageMagick's time.
        mogrify.start("mogrify", QStringList{"-path", theirs} + target.magick + inputs);
        // waitForFinished(-1) waits with no timeout. It returns false if mogrify could not be
        // started, so that case also counts as a failure.
        const bool ran = mogrify.waitForFinished(-1) && mogrify.exitCode() == 0;
        const double magickSeconds = timer.nsecsElapsed() / 1e9;
        if (failed || !ran) {
            std::fprintf(stderr, "%s: %d of ours failed, ImageMagick %s\n", target.name, failed,
                         ran ? "ran" : "failed");
            return 1;
        }
        std::printf("%-12s %10.2f %14.2f %8.2f\n", target.name, oursSeconds, magickSeconds,
                    oursSeconds / magickSeconds);
        std::fflush(stdout);
        // Each format's outputs are deleted before the next target, so only one format's files are
        // on disk at a time.
        QDir(ours).removeRecursively();
        QDir(theirs).removeRecursively();
    }
    return 0;
}
