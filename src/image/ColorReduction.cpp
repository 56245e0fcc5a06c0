/*
 * Turns any picture into opaque RGB32 by laying it over white, and reduces it to an indexed
 * picture of at most 256 colours. Reduction first collects distinct colours in a 24-bit bit set;
 * when there are few enough, they become a sorted exact palette. Otherwise it builds a histogram
 * of 5-bit-per-channel cells and splits the set of cells by median cut into boxes. The boxes' mean
 * colours form the palette, and each cell maps to the entry nearest its mean.
 */
#include "ColorReduction.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace {

// Colours are binned at 5 bits a channel for the median cut, the classic compromise
// between palette quality and the size of the histogram.
constexpr int kBits = 5;
constexpr int kCells = 1 << (3 * kBits);

int cellOf(QRgb c)
{
    // Packs the top 5 bits of each channel as red, green, blue: rgb(200, 100, 50) gives 25 << 10 |
    // 12 << 5 | 6 = 25990.
    return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
}

struct Cell
{
    quint32 count = 0;
    // Sums of the full 8-bit channel values of the pixels in the cell, so a mean computed from
    // them is exact rather than the cell's 5-bit corner.
    quint64 sum[3] = {0, 0, 0};
};

struct Box
{
    std::vector<int> cells; // indices of non-empty cells
    quint64 pixels = 0;
    int longest = 0; // channel with the widest range
    int range = 0;
};

// Finds the channel whose cell values spread widest and records that spread; a box with one cell
// gets range 0.
void measure(Box& box)
{
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    box.pixels = 0;
    for (int cell : box.cells) {
        const int v[3] = {cell >> 10, (cell >> 5) & 31, cell & 31};
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], v[c]);
            hi[c] = std::max(hi[c], v[c]);
        }
    }
    box.range = -1;
    for (int c = 0; c < 3; ++c) {
        if (hi[c] - lo[c] > box.range) {
            box.range = hi[c] - lo[c];
            box.longest = c;
        }
    }
}

int channel(int cell, int c)
{
    return c == 0 ? cell >> 10 : c == 1 ? (cell >> 5) & 31 : cell & 31;
}

// Exact palette when the picture has at most maxColors colours; empty otherwise.
QList<QRgb> exactPalette(const QImage& rgb, int maxColors)
{
    // One bit per 24-bit colour, 64 to a word: colour c sits at bit c & 63 of word c >> 6.
    std::vector<quint64> seen((1 << 24) / 64, 0);
    QList<QRgb> colors;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const quint32 c = line[x] & 0xffffff;
            quint64& word = seen[c >> 6];
            if (word & (quint64(1) << (c & 63)))
                continue;
            word |= quint64(1) << (c & 63);
            // Reached only for a colour not seen before: the first colour past maxColors gives up
            // with an empty list.
            if (colors.size() == maxColors)
                return {};
            colors.append(qRgb(qRed(c), qGreen(c), qBlue(c)));
        }
    }
    // qRgb gives every entry alpha 0xff, so the sorted order is by red, then green, then blue.
    std::sort(colors.begin(), colors.end());
    return colors;
}

QList<QRgb> medianCut(const std::vector<Cell>& cells, int maxColors)
{
    std::vector<Box> boxes(1);
    for (int i = 0; i < kCells; ++i)
        if (cells[size_t(i)].count)
            boxes[0].cells.push_back(i);
    measure(boxes[0]);
    while (int(boxes.size()) < maxColors) {
        // Split the box with the widest range among those that still can be split.
        auto it = std::max_element(boxes.begin(), boxes.end(),
                                   [](const Box& a, const Box& b) { return a.range < b.range; });
        // Range 0 in the widest box means no box has cells differing on any channel, so no split
        // can separate colours; the palette then has fewer than maxColors entries.
        if (it->range <= 0)
            break;
        Box& box = *it;
        const int c = box.longest;
        std::sort(box.cells.begin(), box.cells.end(),
                  [c](int a, int b) { return channel(a, c) < channel(b, c); });
        quint64 total = 0;
        for (int cell : box.cells)
            total += cells[size_t(cell)].count;
        quint64 acc = 0;
        size_t split = 1;
        // The first cell always stays in the lower part and the last in the upper. With counts 5,
        // 1, 2 (total 8), 5 * 2 >= 8 already at the first cell, giving split 1.
        for (size_t i = 0; i + 1 < box.cells.size(); ++i) {
            acc += cells[size_t(box.cells[i])].count;
            split = i + 1;
            if (acc * 2 >= total)
                break;
        }
        // Never split between two cells of equal value on the split channel.
        while (split < box.cells.size() &&
               channel(box.cells[split], c) == channel(box.cells[split - 1], c))
            ++split;
        // Every cell from split on shared its value with the one before. The split then restarts
        // after the run of cells equal to the first, and that run ends because a range above 0
        // means some value differs.
        if (split == box.cells.size()) {
            split = 1;
            while (channel(box.cells[split], c) == channel(box.cells[0], c))
                ++split;
        }
        Box other;
        other.cells.assign(box.cells.begin() + qsizetype(split), box.cells.end());
        box.cells.resize(split);
        measure(box);
        measure(other);
        boxes.push_back(std::move(other));
    }
    QList<QRgb> palette;
    for (const Box& box : boxes) {
        quint64 n = 0, sum[3] = {0, 0, 0};
        for (int cell : box.cells) {
            const Cell& c = cells[size_t(cell)];
            n += c.count;
            for (int k = 0; k < 3; ++k)
                sum[k] += c.sum[k];
        }
        // Each entry is the mean colour of the box's pixels, rounded by adding n / 2 before
        // dividing.
        palette.append(
            qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n)));
    }
    return palette;
}

int nearest(const QList<QRgb>& palette, int r, int g, int b)
{
    // Squared Euclidean distance in RGB; on a tie the lower index wins.
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g,
                  db = qBlue(palette[i]) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QImage indexedImage(const QImage& rgb, const QList<QRgb>& palette)
{
    // Only allocates the Indexed8 picture and sets its colour table; the callers write every pixel
    // index.
    QImage out(rgb.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    out.setColorTable(palette);
    return out;
}

} // namespace

QImage flattenToRgb(const QImage& image)
{
    // RGB32 comes back as is; pictures without alpha are only converted.
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(in[x]);
            auto mix = [a](int v) {
                // Blends onto white with rounding: alpha 128 over black gives (0 + 255 * 127 +
                // 127) / 255 = 127.
                return (v * a + 255 * (255 - a) + 127) / 255;
            };
            line[x] = qRgb(mix(qRed(in[x])), mix(qGreen(in[x])), mix(qBlue(in[x])));
        }
    }
    return out;
}

QImage reduceColors(const QImage& image, int maxColors)
{
    // Out-of-range counts are clamped, so 0 asks for one colour and 1000 for 256.
    maxColors = std::clamp(maxColors, 1, 256);
    const QImage rgb = flattenToRgb(image);
    if (rgb.isNull())
        return {};

    const QList<QRgb> exact = exactPalette(rgb, maxColors);
    if (!exact.isEmpty()) {
        QImage out = indexedImage(rgb, exact);
        if (out.isNull())
            return out;
        // The palette is sorted, so a binary search finds each colour.
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uchar* line = out.scanLine(y);
            for (int x = 0; x < rgb.width(); ++x)
                line[x] = uchar(std::lower_bound(exact.begin(), exact.end(), in[x] | 0xff000000) -
                                exact.begin());
        }
        return out;
    }

    std::vector<Cell> cells(kCells);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            Cell& cell = cells[size_t(cellOf(in[x]))];
            ++cell.count;
            cell.sum[0] += quint64(qRed(in[x]));
            cell.sum[1] += quint64(qGreen(in[x]));
            cell.sum[2] += quint64(qBlue(in[x]));
        }
    }
    const QList<QRgb> palette = medianCut(cells, maxColors);
    QImage out = indexedImage(rgb, palette);
    if (out.isNull())
        return out;
    // Each histogram cell maps to the palette entry nearest its mean colour.
    std::vector<qint16> map(kCells, -1);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int index = cellOf(in[x]);
            qint16& entry = map[size_t(index)];
            if (entry < 0) {
                const Cell& c = cells[size_t(index)];
                entry = qint16(nearest(palette, int(c.sum[0] / c.count), int(c.sum[1] / c.count),
                                       int(c.sum[2] / c.count)));
            }
            line[x] = uchar(entry);
        }
    }
    return out;
}
