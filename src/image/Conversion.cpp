/*
 * Converts picture files into another format in a destination folder. The chosen format and colour
 * count decide the extension, the allowed colour counts, the save options and whether the picture
 * is reduced to 16 or 256 colours before saving. convertFiles loads each file while reading the
 * next on another thread. It refuses to write an output that is, by device and inode, one of the
 * batch's inputs or an output it wrote before; failures go to a callback and are counted.
 */
#include "Conversion.h"

#include "ColorReduction.h"
#include "ImageIO.h"
#include "platform/Utility.h"

#include <QFile>
#include <QFileInfo>
#include <future>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

// Maps the conversion choice to the image format passed to saveImage.
ImageFormat imageFormat(ConvertFormat format)
{
    switch (format) {
    case ConvertFormat::Bmp:
        return ImageFormat::Bmp;
    case ConvertFormat::Gif:
        return ImageFormat::Gif;
    case ConvertFormat::Jpeg:
        return ImageFormat::Jpeg;
    case ConvertFormat::Pcx:
        return ImageFormat::Pcx;
    case ConvertFormat::Png:
        return ImageFormat::Png;
    case ConvertFormat::Tiff:
        return ImageFormat::Tiff;
    }
    return ImageFormat::Unknown;
}

} // namespace

QString convertExtension(ConvertFormat format)
{
    switch (format) {
    case ConvertFormat::Bmp:
        return QStringLiteral("BMP");
    case ConvertFormat::Gif:
        return QStringLiteral("GIF");
    case ConvertFormat::Jpeg:
        return QStringLiteral("JPG");
    case ConvertFormat::Pcx:
        return QStringLiteral("PCX");
    case ConvertFormat::Png:
        return QStringLiteral("PNG");
    case ConvertFormat::Tiff:
        return QStringLiteral("TIF");
    }
    return {};
}

QString convertedFileName(const QString& fileName, ConvertFormat format)
{
    // Only the name part is searched for the dot: a dot in a folder name must not count.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Everything after the last dot is replaced, or a dot is added: for JPEG, "photo.jpeg" becomes
    // "photo.JPG" and "readme" becomes "readme.JPG".
    const QString stem = dot < 0 ? fileName + QLatin1Char('.') : fileName.left(dot + 1);
    return stem + convertExtension(format);
}

QList<ColorChoice> allowedColors(ConvertFormat format)
{
    switch (format) {
    case ConvertFormat::Bmp:
    case ConvertFormat::Pcx:
    case ConvertFormat::Tiff:
        return {ColorChoice::Colors16, ColorChoice::Colors256, ColorChoice::Colors16M};
    case ConvertFormat::Gif:
        return {ColorChoice::Colors4, ColorChoice::Colors8, ColorChoice::Colors16,
                ColorChoice::Colors256};
    case ConvertFormat::Jpeg:
        return {ColorChoice::Colors16M};
    case ConvertFormat::Png:
        return {ColorChoice::Colors256, ColorChoice::Colors16M};
    }
    return {};
}

ColorChoice defaultColors(ConvertFormat format)
{
    return format == ConvertFormat::Gif ? ColorChoice::Colors256 : ColorChoice::Colors16M;
}

int reductionColors(const ConvertSettings& settings)
{
    // Only BMP, PCX and TIFF are reduced before saving, and only for 16 colours, or 256 with TIFF.
    // 0 means the picture goes to the saver unreduced, as for BMP at 256 colours, which encodeBmp
    // reduces itself.
    const bool reducing = settings.format == ConvertFormat::Bmp ||
                          settings.format == ConvertFormat::Pcx ||
                          settings.format == ConvertFormat::Tiff;
    if (!reducing)
        return 0;
    if (settings.colors == ColorChoice::Colors16)
        return 16;
    if (settings.colors == ColorChoice::Colors256 && settings.format == ConvertFormat::Tiff)
        return 256;
    return 0;
}

SaveOptions convertSaveOptions(const ConvertSettings& settings)
{
    SaveOptions options; // 8 bits per sample, one sample per pixel
    const bool trueColor = settings.colors == ColorChoice::Colors16M;
    switch (settings.format) {
    case ConvertFormat::Bmp:
    case ConvertFormat::Pcx:
    case ConvertFormat::Tiff:
        if (trueColor)
            options.samplesPerPixel = 3;
        // Sixteen colours fit a 4-bit palette; storing them in 8 bits would only waste space.
        else if (settings.colors == ColorChoice::Colors16)
            options.bitsPerSample = 4;
        break;
    case ConvertFormat::Gif:
        // GIF palette depth in bits: 4 colours need 2, 8 need 3, 16 need 4, and anything else gets
        // 8.
        options.bitsPerSample = settings.colors == ColorChoice::Colors4    ? 2
                                : settings.colors == ColorChoice::Colors8  ? 3
                                : settings.colors == ColorChoice::Colors16 ? 4
                                                                           : 8;
        break;
    case ConvertFormat::Jpeg:
        options.samplesPerPixel = 3;
        options.jpegQuality = settings.jpegQuality;
        break;
    case ConvertFormat::Png:
        if (trueColor)
            options.samplesPerPixel = 3;
        break;
    }
    return options;
}

namespace {

struct Loaded
{
    QImage picture;
    QString error;
    bool ok = false;
};

Loaded load(const QString& input)
{
    Loaded loaded;
    loaded.ok = loadImage(input, loaded.picture, loaded.error);
    return loaded;
}

QString outputPath(const QString& input, const QString& destinationFolder, ConvertFormat format)
{
    return AddBackslash(destinationFolder) + convertedFileName(QFileInfo(input).fileName(), format);
}

bool write(QImage picture, const QString& output, const ConvertSettings& settings, QString& error)
{
    if (const int colors = reductionColors(settings))
        picture = reduceColors(picture, colors).convertToFormat(QImage::Format_RGB32);
    return saveImage(picture, output, imageFormat(settings.format), convertSaveOptions(settings),
                     error);
}

using FileIdentity = std::pair<dev_t, ino_t>;

std::optional<FileIdentity> identity(const QString& path)
{
    // Device and inode identify a file however its path is spelled; stat follows symbolic links,
    // so a link and its target match.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// Why the output must not be written: it is a picture of the batch (the input itself
// included) or a result the batch wrote before. Empty when it may be written.
QString protectedOutput(const QString& output, const std::set<FileIdentity>& inputs,
                        const std::set<FileIdentity>& results)
{
    const std::optional<FileIdentity> existing = identity(output);
    // An output that does not exist yet may always be written.
    if (!existing)
        return {};
    if (inputs.count(*existing))
        return QStringLiteral("%1: would replace a picture being converted").arg(output);
    if (results.count(*existing))
        return QStringLiteral("%1: would replace a picture converted before").arg(output);
    return {};
}

} // namespace

bool convertFile(const QString& input, const QString& destinationFolder,
                 const ConvertSettings& settings, QString& error)
{
    ConvertCallbacks callbacks;
    callbacks.failure = [&error](const QString&, const QString& reason) {
        error = reason;
    };
    // Zero failures means the single file converted; otherwise the failure callback has left the
    // reason in error.
    return convertFiles({input}, destinationFolder, settings, callbacks) == 0;
}

int convertFiles(const QStringList& inputs, const QString& destinationFolder,
                 const ConvertSettings& settings, const ConvertCallbacks& callbacks)
{
    // The next file is read while the current one is written, so that two cores share
    // the work. Messages and results stay in order. Since no output is written over a
    // picture of the batch, reading ahead sees the files as one after the other would.
    std::set<FileIdentity> pictures, results;
    // Inputs that stat cannot reach are left out of the set.
    for (const QString& input : inputs)
        if (const std::optional<FileIdentity> id = identity(input))
            pictures.insert(*id);
    int failures = 0;
    std::future<Loaded> next;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString& input = inputs[i];
        if (callbacks.status)
            callbacks.status(QStringLiteral(" Converting ") + input);
        // The future is valid only when the previous round started reading this file; get()
        // consumes it, so the first file is loaded here on this thread.
        const Loaded loaded = next.valid() ? next.get() : load(input);
        if (i + 1 < inputs.size())
            next = std::async(std::launch::async, load, inputs[i + 1]);
        const QString output = outputPath(input, destinationFolder, settings.format);
        // A load error becomes the reason; otherwise protectedOutput may give one, and write fills
        // reason when it fails.
        QString reason = loaded.ok ? protectedOutput(output, pictures, results) : loaded.error;
        if (loaded.ok && reason.isEmpty() && write(loaded.picture, output, settings, reason)) {
            // Recording the written file makes a later input with the same output name fail: a.png
            // and a.gif both map to a.BMP, so the second is refused.
            if (const std::optional<FileIdentity> id = identity(output))
                results.insert(*id);
            continue;
        }
        ++failures;
        if (callbacks.failure)
            callbacks.failure(QStringLiteral("Unable to convert file ") + input, reason);
    }
    return failures;
}
