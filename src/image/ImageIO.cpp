/*
 * Routes pictures between files, memory and the per-format codecs, choosing the format by
 * extension. Decoding resets the output picture and leaves it null on any failure. JPEG and GIF go
 * through Qt's readers after checks that refuse a cut-off stream; the other formats go through
 * this project's codecs. Loading opens the path without blocking, accepts only regular files and
 * decodes under the default limits. Saving encodes the whole picture in memory first and only then
 * replaces the file through QSaveFile.
 */
#include "ImageIO.h"

#include "BmpCodec.h"
#include "ColorReduction.h"
#include "EmfPlayer.h"
#include "GifStructure.h"
#include "GifWriter.h"
#include "IcoCodec.h"
#include "PcxCodec.h"
#include "PngCodec.h"
#include "TiffCodec.h"
#include "WmfPlayer.h"

#include "platform/ReadOnlyMark.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// JPEG and GIF are read by Qt's own plugins, after checking the size they announce.
bool decodeWithQt(QByteArrayView data, const char* format, QImage& image, QString& error,
                  const ImageLimits& limits)
{
    // Wraps the caller's bytes without copying them; this works because the bytes outlive the
    // buffer and reader, which both end with this call.
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    // Qt takes the limit in MiB, so the default 512 MiB passes 512.
    reader.setAllocationLimit(int(limits.maxBytes >> 20));
    // size() reads only the header, so the announced size is checked before any pixels are
    // allocated.
    const QSize size = reader.size();
    if (!size.isValid()) {
        error = reader.errorString();
        return false;
    }
    if (!checkImageSize(size.width(), size.height(), limits, error))
        return false;
    if (!reader.read(&image)) {
        error = reader.errorString();
        return false;
    }
    // On success the caller gets 32-bit pixels, with an alpha channel only when the source has
    // one.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
    return true;
}

// Trailing zeros or blanks after the end marker are common and harmless.
bool endsWithJpegEnd(QByteArrayView data)
{
    qsizetype end = data.size();
    // For data ending in FF D9 CR LF NUL, the three trailing bytes are trimmed and the marker is
    // then found.
    while (end > 0 && (data[end - 1] == '\0' || QChar::isSpace(uchar(data[end - 1]))))
        --end;
    return data.first(end).endsWith("\xff\xd9");
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    const QImage rgb = flattenToRgb(image);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(quality, 0, 100));
    // A null result from flattenToRgb gives an empty array, which encodeImage reports as a
    // failure.
    if (rgb.isNull() || !writer.write(rgb))
        return {};
    return out;
}

} // namespace

ImageFormat formatForPath(const QString& path)
{
    // suffix() is the text after the last dot, so photo.tar.jpg gives JPG, and a name without a
    // dot gives an empty suffix and so Unknown.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("BMP"))
        return ImageFormat::Bmp;
    if (ext == QLatin1String("EMF"))
        return ImageFormat::Emf;
    if (ext == QLatin1String("GIF"))
        return ImageFormat::Gif;
    if (ext == QLatin1String("ICO"))
        return ImageFormat::Ico;
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        return ImageFormat::Jpeg;
    if (ext == QLatin1String("PCX"))
        return ImageFormat::Pcx;
    if (ext == QLatin1String("PNG"))
        return ImageFormat::Png;
    if (ext == QLatin1String("TIF") || ext == QLatin1String("TIFF"))
        return ImageFormat::Tiff;
    if (ext == QLatin1String("WMF"))
        return ImageFormat::Wmf;
    return ImageFormat::Unknown;
}

bool decodeImage(QByteArrayView data, ImageFormat format, QImage& image, QString& error,
                 const ImageLimits& limits)
{
    // Cleared first, so the caller's previous picture never survives this call.
    image = QImage();
    bool ok = false;
    switch (format) {
    case ImageFormat::Bmp:
        ok = decodeBmp(data, image, error, limits);
        break;
    case ImageFormat::Emf:
        ok = decodeEmf(data, image, error, limits);
        break;
    case ImageFormat::Gif:
        // The && skips Qt's reader whenever the structure walk fails, so Qt never sees a GIF
        // without a trailer.
        ok = checkGifStructure(data, error) && decodeWithQt(data, "gif", image, error, limits);
        break;
    case ImageFormat::Ico:
        ok = decodeIco(data, image, error, limits);
        break;
    case ImageFormat::Jpeg:
        // The JPEG library fills a cut-off picture with grey and calls it a warning; a
        // stream without its end marker is refused here instead.
        if (!endsWithJpegEnd(data)) {
            error = QStringLiteral("the JPEG file is cut off");
            break;
        }
        ok = decodeWithQt(data, "jpeg", image, error, limits);
        break;
    case ImageFormat::Pcx:
        ok = decodePcx(data, image, error, limits);
        break;
    case ImageFormat::Png:
        ok = decodePng(data, image, error, limits);
        break;
    case ImageFormat::Tiff:
        ok = decodeTiff(data, image, error, limits);
        break;
    case ImageFormat::Wmf:
        ok = decodeWmf(data, image, error, limits);
        break;
    case ImageFormat::Unknown:
        error = QStringLiteral("unknown picture format");
        break;
    }
    // Any picture a decoder built before failing is dropped here, so a false result always comes
    // with a null image.
    if (!ok)
        image = QImage();
    return ok;
}

bool loadImage(const QString& path, QImage& image, QString& error)
{
    const ImageFormat format = formatForPath(path);
    if (format == ImageFormat::Unknown) {
        error = QStringLiteral("%1: not a picture file").arg(path);
        return false;
    }
    // Opened without blocking and checked first: reading a pipe would wait for a writer
    // forever, and a device may never end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
        return false;
    }
    struct stat info;
    QFile file;
    // QFile owns fd only once open succeeds, so on every failure here the descriptor is closed by
    // hand. Short-circuiting means QFile is never opened on a file that is not regular.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = QStringLiteral("%1: not a plain file").arg(path);
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QString reason;
    // decodeImage runs with the default ImageLimits, and the path is put in front of its message.
    if (!decodeImage(data, format, image, reason)) {
        error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    }
    return true;
}

QByteArray encodeImage(const QImage& image, ImageFormat format, const SaveOptions& options,
                       QString& error)
{
    QByteArray out;
    switch (format) {
    case ImageFormat::Bmp:
        out = encodeBmp(image, options);
        break;
    case ImageFormat::Gif:
        out = encodeGif(image, options);
        break;
    case ImageFormat::Jpeg:
        out = encodeJpeg(image, options.jpegQuality);
        break;
    case ImageFormat::Pcx:
        out = encodePcx(image, options);
        break;
    case ImageFormat::Png:
        out = encodePng(image, options);
        break;
    case ImageFormat::Tiff:
        out = encodeTiff(image, options);
        break;
    // These formats can be decoded but have no encoder here, so they return before the emptiness
    // check.
    case ImageFormat::Emf:
    case ImageFormat::Ico:
    case ImageFormat::Wmf:
    case ImageFormat::Unknown:
        error = QStringLiteral("this format cannot be written");
        return {};
    }
    // An empty result from any encoder counts as failure; a null input is told apart from a
    // picture the format cannot hold.
    if (out.isEmpty())
        error = image.isNull() ? QStringLiteral("there is no picture to write")
                               : QStringLiteral("the picture does not fit the format");
    return out;
}

bool saveImage(const QImage& image, const QString& path, ImageFormat format,
               const SaveOptions& options, QString& error)
{
    QString reason;
    const QByteArray data = encodeImage(image, format, options, reason);
    if (data.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    }
    // A rename replaces any file, but one the user marked read-only (no write permission
    // for anyone, which the superuser could still write) or a pipe or device of that name
    // is not a picture to replace.
    struct stat existing;
    // stat follows symbolic links, so the check applies to the file a link points at. A path that
    // does not exist yet passes, and the file is then created.
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0 &&
        (!S_ISREG(existing.st_mode) || isMarkedReadOnly(existing))) {
        error = QStringLiteral("%1: the existing file is read-only or not a plain file").arg(path);
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes a temporary file and renames it over path only on commit. A short write
    // skips the commit, and the temporary file is discarded when file goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
