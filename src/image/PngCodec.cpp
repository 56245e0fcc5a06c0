/*
 * Decodes PNG data from memory into 32-bit QImages and encodes QImages as palette or RGB PNGs
 * through libpng. Callbacks route libpng's reads and writes to memory and its errors to a QString,
 * then longjmp back to the setjmp in readPng or writePng, which then return false. ReadState and
 * WriteState are owned by the calling functions, whose destructors free the libpng structures
 * however decoding or encoding ended. On read, transforms make libpng deliver B, G, R, A rows
 * straight into the image's scanlines.
 */
#include "PngCodec.h"

#include "ColorReduction.h"

#include <csetjmp>
#include <png.h>
#include <vector>

// libpng reports errors by longjmp, so the functions below keep every object that needs
// a destructor outside the stretch between setjmp and the last libpng call.

// Pixels are handed over as the bytes of QImage's 32-bit formats: B, G, R, A on this order.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the codecs assume little-endian pixels");

namespace {

// Cursor over the input bytes; pos never passes size because each read is checked first.
struct Source
{
    const png_byte* data;
    size_t size;
    size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Since pos never exceeds size, the subtraction cannot wrap. png_error calls storeError, which
    // jumps away, so the copy below is never reached on a short read.
    if (length > source->size - source->pos)
        png_error(png, "the PNG file is cut off");
    memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

void writeToArray(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// The error pointer is the QString passed at creation, so the message reaches the caller's error.
// png_longjmp then resumes at the setjmp with a nonzero value.
void storeError(png_structp png, png_const_charp message)
{
    *static_cast<QString*>(png_get_error_ptr(png)) = QString::fromUtf8(message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding.
void ignoreWarning(png_structp, png_const_charp) {}

struct ReadState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Runs the libpng part of decoding; rows point into image, already allocated by the
// caller once the header is known.
bool readPng(ReadState& s, Source& source, QImage& image, std::vector<png_bytep>& rows,
             QString& error, const ImageLimits& limits)
{
    // Nonzero only when storeError jumps back here, with error already holding libpng's message.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, &source, readFromMemory);
    // Both sides are capped by limits.maxSide and any single chunk by 64 MiB.
    png_set_user_limits(s.png, png_uint_32(limits.maxSide), png_uint_32(limits.maxSide));
    png_set_chunk_malloc_max(s.png, png_alloc_size_t(64) << 20);
    png_read_info(s.png, s.info);
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    if (!checkImageSize(width, height, limits, error))
        return false;
    // Expands palettes, low-bit grey and tRNS to 8 bits, scales 16-bit samples down to 8, turns
    // grey into RGB and swaps to B, G, R order, matching QImage's bytes on little-endian.
    png_set_expand(s.png);
    png_set_scale_16(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    const bool alpha =
        (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    // Pictures without alpha get a 0xFF fourth byte, so every row ends up 4 bytes per pixel.
    if (!alpha)
        png_set_filler(s.png, 0xff, PNG_FILLER_AFTER);
    // Lets png_read_image run every interlace pass itself.
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    // After the transforms each pixel must take 4 bytes, so a 100-pixel row must be 400 bytes
    // long.
    if (png_get_rowbytes(s.png, s.info) != size_t(width) * 4) {
        error = QStringLiteral("unexpected PNG row size");
        return false;
    }
    image = QImage(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        error = QStringLiteral("out of memory for a %1 x %2 picture").arg(width).arg(height);
        return false;
    }
    // Rows point straight into the image's scanlines, so libpng writes pixels in place.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.scanLine(int(y));
    png_read_image(s.png, rows.data());
    png_read_end(s.png, nullptr);
    return true;
}

struct WriteState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteState() { png_destroy_write_struct(&png, &info); }
};

bool writePng(WriteState& s, QByteArray& out, const QImage& source, std::vector<png_color>& colors,
              std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_write_fn(s.png, &out, writeToArray, flushNothing);
    // Indexed8 sources are written as 8-bit palette PNGs, everything else as 8-bit RGB.
    const bool palette = source.format() == QImage::Format_Indexed8;
    png_set_IHDR(s.png, s.info, png_uint_32(source.width()), png_uint_32(source.height()), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette)
        png_set_PLTE(s.png, s.info, colors.data(), int(colors.size()));
    png_write_info(s.png, s.info);
    // On write, the filler tells libpng that every input pixel has a fourth byte to drop, and bgr
    // matches QImage's B, G, R byte order.
    if (!palette) {
        png_set_filler(s.png, 0, PNG_FILLER_AFTER);
        png_set_bgr(s.png);
    }
    png_write_image(s.png, rows.data());
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

bool decodePng(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits)
{
    // The 8-byte signature is checked before any libpng object is created.
    if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8)) {
        error = QStringLiteral("not a PNG file");
        return false;
    }
    ReadState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, storeError, ignoreWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    // The info struct is created only when png exists, so this one test covers both failures.
    if (!s.info) {
        error = QStringLiteral("libpng failed to start");
        return false;
    }
    Source source{reinterpret_cast<const png_byte*>(data.data()), size_t(data.size()), 0};
    std::vector<png_bytep> rows;
    if (readPng(s, source, image, rows, error, limits))
        return true;
    // A failed decode leaves a null image instead of a partly filled one.
    image = QImage();
    return false;
}

QByteArray encodePng(const QImage& image, const SaveOptions& options)
{
    // One sample per pixel asks for at most 256 palette colours; otherwise the picture is
    // flattened to RGB.
    const QImage source =
        options.samplesPerPixel == 1 ? reduceColors(image, 256) : flattenToRgb(image);
    if (source.isNull())
        return {};
    std::vector<png_color> colors;
    for (QRgb c : source.colorTable())
        colors.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
    // Row pointers are built before setjmp. The const_cast is needed because libpng's write API
    // takes non-const rows.
    std::vector<png_bytep> rows(size_t(source.height()));
    for (int y = 0; y < source.height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(source.constScanLine(y));
    // libpng's message lands here but is not passed on; any failure just returns an empty array.
    QString error;
    WriteState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, storeError, ignoreWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    QByteArray out;
    if (!s.info || !writePng(s, out, source, colors, rows))
        return {};
    return out;
}
