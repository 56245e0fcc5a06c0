/*
 * Renders an enhanced metafile onto a white RGB32 image. decodeEmf reads the header to size the
 * picture and to map the reference device's pixels onto it; Player then walks the records in
 * order. Each record updates the State (pen, brush, text style, fill rule, current position,
 * mapping), stores or selects a pen, brush or font in a handle table, or draws through one
 * QPainter. Whenever the mapping, background or selected objects change, applyState copies the
 * state onto the painter, and drawing records rely on that. SaveDc and RestoreDc push and pop
 * whole State values.
 */
#include "EmfPlayer.h"

#include "ByteReader.h"
#include "Dib.h"
#include "MetafilePainting.h"

#include <QHash>
#include <QPainterPath>
#include <QStack>
#include <cmath>

namespace {

// Record type numbers as found in each record's first field; any type not listed is skipped.
enum Record : quint32 {
    Header = 1,
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    Eof = 14,
    SetPixelV = 15,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    MoveToEx = 27,
    SaveDc = 33,
    RestoreDc = 34,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    LineTo = 54,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    ExtCreatePen = 95,
};

// Values of SetMapMode. Text, and any value not listed, maps one logical unit to one device pixel.
enum MapMode : quint32 {
    Text = 1,
    LoMetric,
    HiMetric,
    LoEnglish,
    HiEnglish,
    Twips,
    Isotropic,
    Anisotropic,
};

constexpr quint32 kSignature = 0x464d4520; // " EMF"
// The shortest header the code reads, up to and including the device's size in millimetres.
constexpr qsizetype kHeaderSize = 88;
// SaveDc beyond this many saved states is ignored, so the saved stack stays bounded.
constexpr int kMaxSavedStates = 1024;
// The high bit of an object index marks a stock object; the remaining bits give its stock number.
constexpr quint32 kStockObject = 0x80000000;
// Pixels per millimetre at 96 dpi. This is the picture's resolution, and the fallback when the
// header gives no device size.
constexpr double kPixelsPerMm = 96 / 25.4;

// A created pen, brush or font kept in the handle table; kind says which member select copies.
struct Object
{
    enum Kind { Pen, Brush, Font } kind = Pen;
    QPen pen;
    QBrush brush;
    QFont font;
    int escapement = 0;
};

// Everything SaveDc saves. The defaults are a cosmetic black pen of width 0, a white brush, and
// Text mapping with unit extents.
struct State
{
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    MetafileTextStyle text;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    quint32 mapMode = Text;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
};

// Colour references hold red in the lowest byte, then green, then blue: 0x0000ff is red and
// 0xff0000 is blue.
QColor colorRef(quint32 v)
{
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

QRectF rectL(ByteReader& p)
{
    const qint32 left = p.i32(), top = p.i32(), right = p.i32(), bottom = p.i32();
    // Normalised, so a rectangle given right to left or bottom up still draws.
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

// Text in UTF-16, little-endian, read from any alignment.
QString utf16(QByteArrayView bytes)
{
    // An odd trailing byte is dropped.
    QString s(bytes.size() / 2, Qt::Uninitialized);
    if (!s.isEmpty())
        qFromLittleEndian<quint16>(bytes.data(), s.size(), s.data());
    return s;
}

QPointF pointL(ByteReader& p)
{
    const qint32 x = p.i32(), y = p.i32();
    return QPointF(x, y);
}

// Up to count points of 16 or 32 bits each, as many as the record holds.
QPolygonF points(ByteReader& p, quint32 count, bool small)
{
    const qsizetype size = small ? 4 : 8;
    QPolygonF polygon;
    // The reservation never exceeds what the record still holds, so a huge count does not allocate
    // ahead.
    polygon.reserve(qsizetype(std::min<qint64>(count, p.remaining() / size)));
    for (quint32 i = 0; i < count && p.remaining() >= size; ++i) {
        if (small) {
            const qint16 x = p.i16(), y = p.i16();
            polygon.append(QPointF(x, y));
        } else {
            polygon.append(pointL(p));
        }
    }
    return polygon;
}

// Pens of metafiles have round ends and joins unless their style says otherwise.
void setPenShape(QPen& pen, quint32 style)
{
    // Example: style 0x1200 gives a flat cap and a bevel join, and style 0 gives round for both.
    const quint32 cap = style & 0x0f00, join = style & 0xf000;
    pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(join == 0x1000   ? Qt::BevelJoin
                     : join == 0x2000 ? Qt::MiterJoin
                                      : Qt::RoundJoin);
}

// Plays records onto one QPainter. m_state holds the current settings, m_saved the SaveDc stack,
// and m_objects the created objects by handle index. The constructor applies the initial state, so
// records drawn before any setting use the default pen, brush and Text mapping.
class Player
{
public:
    // deviceToPicture maps the reference device's pixels onto the picture.
    Player(QImage& image, const QTransform& deviceToPicture, const QSizeF& deviceDpmm,
           quint32 handles, const ImageLimits& limits)
        : m_painter(&image), m_deviceToPicture(deviceToPicture), m_deviceDpmm(deviceDpmm),
          m_handles(handles), m_limits(limits)
    {
        applyState();
    }

    bool play(ByteReader& in, QString& error);

private:
    void record(quint32 type, QByteArrayView data);
    void applyState();
    QTransform pageTransform() const;
    void store(quint32 index, const Object& object);
    void select(quint32 index);
    void selectStock(quint32 stock);
    void polyline(quint32 type, ByteReader& p);
    void polyPolygon(quint32 type, ByteReader& p);
    void text(quint32 type, QByteArrayView data);
    void bitmap(QByteArrayView data);

    QPainter m_painter;
    QTransform m_deviceToPicture;
    QSizeF m_deviceDpmm;
    quint32 m_handles;
    ImageLimits m_limits;
    State m_state;
    QStack<State> m_saved;
    QHash<quint32, Object> m_objects;
};

bool Player::play(ByteReader& in, QString& error)
{
    // Each record starts with its type and size, and the size counts those 8 bytes.
    while (in.remaining() >= 8) {
        const qsizetype start = in.pos();
        const quint32 type = in.u32();
        const quint32 size = in.u32();
        // A size below 8 or not a multiple of 4 would stall or misalign the walk, so the whole
        // file fails.
        if (size < 8 || size % 4 != 0) {
            error = QStringLiteral("enhanced metafile record of size %1 at offset %2")
                        .arg(size)
                        .arg(start);
            return false;
        }
        if (size > quint64(in.size() - start)) {
            error = QStringLiteral("enhanced metafile record at offset %1 runs past the end")
                        .arg(start);
            return false;
        }
        // The reader returns to the record start so that data includes its header, and bytes(size)
        // leaves the reader on the next record.
        in.seek(start);
        const QByteArrayView data = in.bytes(size);
        // Only the end record ends play successfully; running out of data first is an error.
        if (type == Eof)
            return true;
        record(type, data);
    }
    error = QStringLiteral("the metafile ends without its end record");
    return false;
}

QTransform Player::pageTransform() const
{
    const State& s = m_state;
    double sx = 1, sy = 1;
    auto metric = [&](double mmPerUnit) {
        sx = m_deviceDpmm.width() * mmPerUnit;
        sy = -m_deviceDpmm.height() * mmPerUnit;
    };
    switch (s.mapMode) {
    case LoMetric:
        metric(0.1);
        break;
    case HiMetric:
        metric(0.01);
        break;
    case LoEnglish:
        metric(0.254);
        break;
    case HiEnglish:
        metric(0.0254);
        break;
    case Twips:
        metric(25.4 / 1440);
        break;
    case Isotropic:
    case Anisotropic:
        // The extents are never zero here, because the records that set them ignore zero.
        sx = s.viewportExt.width() / s.windowExt.width();
        sy = s.viewportExt.height() / s.windowExt.height();
        // Isotropic uses the smaller magnitude on both axes, each with its own sign: a 200×100
        // viewport over a 100×100 window gives 2 and 1, and then 1 and 1.
        if (s.mapMode == Isotropic) {
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default:
        break;
    }
    QTransform t;
    t.translate(s.viewportOrg.x(), s.viewportOrg.y());
    t.scale(sx, sy);
    t.translate(-s.windowOrg.x(), -s.windowOrg.y());
    return t;
}

void Player::applyState()
{
    // Logical to device through the page transform, then device to picture; Qt applies the left
    // factor first.
    m_painter.setWorldTransform(pageTransform() * m_deviceToPicture);
    m_painter.setPen(m_state.pen);
    m_painter.setBrush(m_state.brush);
    m_painter.setBackground(m_state.text.bkColor);
    m_painter.setBackgroundMode(m_state.text.opaqueBk ? Qt::OpaqueMode : Qt::TransparentMode);
}

// Creating at an index already in use replaces the object there. Indices the header does not count
// are dropped, so selecting them later changes nothing.
void Player::store(quint32 index, const Object& object)
{
    // Index 0 stands for the metafile itself; the header says how many handles there are.
    if (index != 0 && index < m_handles)
        m_objects.insert(index, object);
}

// An index with no stored object, whether deleted or never created, is ignored, and the painter
// keeps its state.
void Player::select(quint32 index)
{
    if (index & kStockObject) {
        selectStock(index & ~kStockObject);
        return;
    }
    const auto it = m_objects.constFind(index);
    if (it == m_objects.cend())
        return;
    switch (it->kind) {
    case Object::Pen:
        m_state.pen = it->pen;
        break;
    case Object::Brush:
        m_state.brush = it->brush;
        break;
    case Object::Font:
        m_state.text.font = it->font;
        m_state.text.escapement = it->escapement;
        break;
    }
    applyState();
}

void Player::selectStock(quint32 stock)
{
    // Stock numbers 0 to 4 are solid grey brushes from white (255) down to black (0).
    static const int greys[] = {255, 192, 128, 64, 0};
    if (stock < 5) {
        m_state.brush = QBrush(QColor(greys[stock], greys[stock], greys[stock]));
    } else if (stock == 5) {
        m_state.brush = Qt::NoBrush;
    } else if (stock == 6 || stock == 7) {
        m_state.pen = QPen(stock == 6 ? Qt::white : Qt::black, 0);
    } else if (stock == 8) {
        m_state.pen = Qt::NoPen;
    } else if (stock >= 10 && stock <= 17 && stock != 15) {
        m_state.text.font = QFont();
        m_state.text.escapement = 0;
    } else if (stock == 18) { // the brush of the device context's own colour: white
        m_state.brush = QBrush(Qt::white);
    } else if (stock == 19) { // likewise its pen: black
        m_state.pen = QPen(Qt::black, 0);
    }
    applyState();
}

void Player::polyline(quint32 type, ByteReader& p)
{
    // Every 16-bit variant is numbered from PolyBezier16 upward, so one comparison covers them.
    const bool small = type >= PolyBezier16;
    // The bounds are read only to reach the point count.
    rectL(p); // bounds
    const QPolygonF pts = points(p, p.u32(), small);
    const bool fromPosition = type == PolyBezierTo || type == PolyBezierTo16 ||
                              type == PolylineTo || type == PolylineTo16;
    const bool bezier = type == PolyBezier || type == PolyBezier16 || type == PolyBezierTo ||
                        type == PolyBezierTo16;
    // Plain polygons are filled and outlined with the current brush and pen, and plain polylines
    // are stroked. Neither moves the current position.
    if (!bezier && !fromPosition) {
        if (type == Polygon || type == Polygon16)
            m_painter.drawPolygon(pts, m_state.fillRule);
        else
            m_painter.drawPolyline(pts);
        return;
    }
    if (pts.isEmpty())
        return;
    // The To variants start at the current position and use every point; the others start at their
    // first point. Each three points make one cubic, and leftover points are ignored. For example,
    // 7 points give two curves in PolyBezier, and two curves plus one unused point in
    // PolyBezierTo.
    QPainterPath path(fromPosition ? m_state.position : pts.first());
    qsizetype i = fromPosition ? 0 : 1;
    if (bezier) {
        for (; i + 2 < pts.size(); i += 3)
            path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    } else {
        for (; i < pts.size(); ++i)
            path.lineTo(pts[i]);
    }
    // strokePath draws only the outline, so these paths are never filled.
    m_painter.strokePath(path, m_state.pen);
    // The current position moves to the path's end, which is the last point drawn.
    if (fromPosition)
        m_state.position = path.currentPosition();
}

// Reads the count for each polygon, then each polygon's points in turn; a zero count, or data
// running out, ends the list there. Closed shapes go into one path with the current fill rule, so
// overlaps follow it, and are filled and outlined. Polylines are only stroked.
void Player::polyPolygon(quint32 type, ByteReader& p)
{
    const bool small = type == PolyPolyline16 || type == PolyPolygon16;
    rectL(p); // bounds
    const quint32 polygons = p.u32();
    p.u32(); // number of points in all, implied by the counts
    QList<quint32> counts;
    for (quint32 i = 0; i < polygons && p.remaining() >= 4; ++i)
        counts.append(p.u32());
    const bool closed = type == PolyPolygon || type == PolyPolygon16;
    QPainterPath path;
    path.setFillRule(m_state.fillRule);
    for (quint32 count : counts) {
        const QPolygonF polygon = points(p, count, small);
        if (polygon.isEmpty())
            break;
        path.addPolygon(polygon);
        if (closed)
            path.closeSubpath();
    }
    if (closed)
        m_painter.drawPath(path);
    else
        m_painter.strokePath(path, m_state.pen);
}

void Player::text(quint32 type, QByteArrayView data)
{
    ByteReader p(data);
    p.skip(8 + 16 + 4 + 8); // record header, bounds, graphics mode, scales
    const QPointF reference = pointL(p);
    // The string offset counts from the start of the record, as all record offsets do.
    const quint32 chars = p.u32(), offset = p.u32(), options = p.u32();
    const QRectF box = rectL(p);
    const qint64 bytes = qint64(chars) * (type == ExtTextOutW ? 2 : 1);
    // A string that reaches past the record is not drawn.
    if (!p.ok() || offset > quint64(data.size()) || bytes > data.size() - qint64(offset))
        return;
    const QByteArrayView raw = data.sliced(offset, qsizetype(bytes));
    const QString s = type == ExtTextOutW ? utf16(raw) : QString::fromLatin1(raw);
    if (options & 0x2) // filled with the background colour first
        m_painter.fillRect(box, m_state.text.bkColor);
    const bool fromPosition = usesCurrentPosition(m_state.text.align);
    const QPointF origin = fromPosition ? m_state.position : reference;
    // Text stays upright when the mapping turns an axis around, as with the metric modes.
    const QTransform t = m_painter.worldTransform();
    m_painter.save();
    m_painter.translate(origin);
    // Scaling by −1 on a mirrored axis undoes the mirror for the glyphs, while the origin stays
    // mapped.
    m_painter.scale(t.m11() < 0 ? -1 : 1, t.m22() < 0 ? -1 : 1);
    const double width = drawMetafileText(m_painter, m_state.text, QPointF(), s);
    m_painter.restore();
    // The position advances by the drawn width in logical units, which run leftward when the x
    // axis is mirrored.
    if (fromPosition)
        m_state.position = origin + QPointF(t.m11() < 0 ? -width : width, 0);
}

// Draws a StretchDIBits record. The bitmap header and pixels are found by offsets from the record
// start and decoded as one DIB, whose pixels begin offBits − offBmi bytes in. The source rectangle
// of the bitmap is scaled into the destination rectangle in logical units. A record whose offsets
// fall outside it, or whose bitmap fails to decode, draws nothing.
void Player::bitmap(QByteArrayView data)
{
    ByteReader p(data);
    p.skip(8 + 16); // record header, bounds
    const qint32 xDest = p.i32(), yDest = p.i32(), xSrc = p.i32(), ySrc = p.i32();
    const qint32 cxSrc = p.i32(), cySrc = p.i32();
    const quint32 offBmi = p.u32(), cbBmi = p.u32(), offBits = p.u32(), cbBits = p.u32();
    p.u32(); // colour table usage: palette indexes are read as colours
    p.u32(); // raster operation: every bitmap is copied as is
    const qint32 cxDest = p.i32(), cyDest = p.i32();
    const qint64 end = qint64(offBits) + cbBits;
    if (!p.ok() || cbBmi == 0 || offBmi > quint64(data.size()) || offBits < offBmi ||
        end > data.size())
        return;
    DibOptions options;
    options.pixelOffset = qint64(offBits) - offBmi;
    QImage picture;
    QString ignored;
    if (!decodeDib(data.sliced(offBmi, qsizetype(end - offBmi)), options, picture, ignored,
                   m_limits))
        return;
    m_painter.drawImage(QRectF(xDest, yDest, cxDest, cyDest), picture,
                        QRectF(xSrc, ySrc, cxSrc, cySrc));
}

void Player::record(quint32 type, QByteArrayView data)
{
    ByteReader p(data);
    // Skips the type and size that start every record.
    p.skip(8);
    switch (type) {
    case PolyBezier:
    case Polygon:
    case Polyline:
    case PolyBezierTo:
    case PolylineTo:
    case PolyBezier16:
    case Polygon16:
    case Polyline16:
    case PolyBezierTo16:
    case PolylineTo16:
        polyline(type, p);
        break;
    case PolyPolyline:
    case PolyPolygon:
    case PolyPolyline16:
    case PolyPolygon16:
        polyPolygon(type, p);
        break;
    case SetWindowExtEx:
    case SetViewportExtEx: {
        const qint32 cx = p.i32(), cy = p.i32();
        // A zero extent is ignored, because pageTransform divides by the window extent.
        if (cx == 0 || cy == 0 || !p.ok())
            break;
        (type == SetWindowExtEx ? m_state.windowExt : m_state.viewportExt) = QSizeF(cx, cy);
        applyState();
        break;
    }
    case SetWindowOrgEx:
    case SetViewportOrgEx:
        (type == SetWindowOrgEx ? m_state.windowOrg : m_state.viewportOrg) = pointL(p);
        applyState();
        break;
    case SetPixelV: {
        const QPointF at = pointL(p);
        // A pixel is a one-unit square in logical units, so it grows with the mapping.
        m_painter.fillRect(QRectF(at, QSizeF(1, 1)), colorRef(p.u32()));
        break;
    }
    case SetMapMode:
        m_state.mapMode = p.u32();
        applyState();
        break;
    case SetBkMode:
        // Mode 2 means opaque; any other value means transparent.
        m_state.text.opaqueBk = p.u32() == 2;
        applyState();
        break;
    case SetPolyFillMode:
        // Mode 2 means winding; any other value means odd-even.
        m_state.fillRule = p.u32() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case SetTextAlign:
        // Only the low byte of the alignment flags is kept.
        m_state.text.align = int(p.u32() & 0xff);
        break;
    case SetTextColor:
        m_state.text.textColor = colorRef(p.u32());
        break;
    case SetBkColor:
        m_state.text.bkColor = colorRef(p.u32());
        applyState();
        break;
    case MoveToEx:
        m_state.position = pointL(p);
        break;
    case LineTo: {
        const QPointF to = pointL(p);
        m_painter.drawLine(m_state.position, to);
        m_state.position = to;
        break;
    }
    case SaveDc:
        if (m_saved.size() < kMaxSavedStates)
            m_saved.push(m_state);
        break;
    case RestoreDc: {
        // Only a negative argument pops, counting back: −2 drops two saved states and restores the
        // older one. Zero or a positive value pops nothing but still reapplies the state.
        const qint32 n = p.i32();
        for (qint64 i = 0; i < -qint64(n) && !m_saved.isEmpty(); ++i)
            m_state = m_saved.pop();
        applyState();
        break;
    }
    case SelectObject:
        select(p.u32());
        break;
    case DeleteObject:
        // Stock objects are never stored, so deleting one changes nothing. A deleted pen or brush
        // stays in use until another is selected.
        m_objects.remove(p.u32());
        break;
    case CreatePen: {
        // After the index come the style, the width as x and y (only x is used), then the colour.
        const quint32 index = p.u32(), style = p.u32();
        const qint32 width = p.i32();
        p.i32();
        Object o;
        o.pen = metafilePen(style, width, colorRef(p.u32()));
        setPenShape(o.pen, style);
        if (p.ok())
            store(index, o);
        break;
    }
    case ExtCreatePen: {
        const quint32 index = p.u32();
        p.skip(16); // a pattern bitmap, not drawn with
        const quint32 style = p.u32(), width = p.u32(), brushStyle = p.u32();
        Object o;
        // Only geometric pens have a width in logical units; cosmetic ones are one pixel.
        const bool geometric = style & 0x10000;
        // Brush style 1 means no pen at all.
        o.pen = brushStyle == 1 ? QPen(Qt::NoPen)
                                : metafilePen(style, geometric ? width : 0, colorRef(p.u32()));
        setPenShape(o.pen, style);
        if (p.ok())
            store(index, o);
        break;
    }
    case CreateBrushIndirect: {
        const quint32 index = p.u32(), style = p.u32(), color = p.u32(), hatch = p.u32();
        Object o;
        o.kind = Object::Brush;
        o.brush = metafileBrush(style, colorRef(color), hatch);
        if (p.ok())
            store(index, o);
        break;
    }
    case ExtCreateFontIndirectW: {
        const quint32 index = p.u32();
        // Fields follow the logical font layout: height, width, escapement, orientation, weight,
        // three flag bytes, five more bytes, then a face name of 32 UTF-16 characters.
        const qint32 height = p.i32();
        p.i32(); // width
        Object o;
        o.kind = Object::Font;
        o.escapement = p.i32();
        p.i32(); // orientation
        const qint32 weight = p.i32();
        const bool italic = p.u8(), underline = p.u8(), strikeOut = p.u8();
        p.skip(5);
        const QByteArrayView face = p.bytes(64);
        QString family = utf16(face);
        // The name ends at its first NUL; a name filling all 32 characters has none and is kept
        // whole.
        family.truncate(family.indexOf(QChar(0)) < 0 ? family.size() : family.indexOf(QChar(0)));
        o.font = metafileFont(height, weight, italic, underline, strikeOut, family);
        if (p.ok())
            store(index, o);
        break;
    }
    case Rectangle:
        m_painter.drawRect(rectL(p));
        break;
    case RoundRect: {
        const QRectF box = rectL(p);
        const qint32 w = p.i32(), h = p.i32();
        // The record gives the corner ellipse's width and height, and halving them gives the
        // radii.
        m_painter.drawRoundedRect(box, w / 2.0, h / 2.0);
        break;
    }
    case Ellipse:
        m_painter.drawEllipse(rectL(p));
        break;
    case Arc:
    case Chord:
    case Pie: {
        const QRectF box = rectL(p);
        const QPointF start = pointL(p), end = pointL(p);
        const ArcKind kind = type == Arc   ? ArcKind::Arc
                             : type == Pie ? ArcKind::Pie
                                           : ArcKind::Chord;
        // Drawn only when every field was present.
        if (p.ok())
            drawMetafileArc(m_painter, kind, box, start, end);
        break;
    }
    case ExtTextOutA:
    case ExtTextOutW:
        text(type, data);
        break;
    case StretchDiBits:
        bitmap(data);
        break;
    default:
        break;
    }
}

} // namespace

// Reads the 88-byte header and sizes the picture, from the frame at 96 dpi or else from the
// inclusive device bounds. It then builds the device-to-picture transform and plays every record
// from the start, including the header record. On failure the image is null and error tells why.
bool decodeEmf(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits)
{
    ByteReader in(data);
    const quint32 type = in.u32(), size = in.u32();
    const qint32 left = in.i32(), top = in.i32(), right = in.i32(), bottom = in.i32();
    const qint32 frameLeft = in.i32(), frameTop = in.i32(), frameRight = in.i32(),
                 frameBottom = in.i32();
    const quint32 signature = in.u32();
    in.skip(12); // version, file size, record count
    // The handle count bounds the indices that store accepts.
    const quint16 handles = in.u16();
    in.skip(14); // reserved, description, palette
    const qint32 deviceX = in.i32(), deviceY = in.i32(), mmX = in.i32(), mmY = in.i32();
    if (!in.ok() || type != Header || signature != kSignature || size < kHeaderSize) {
        error = QStringLiteral("not an enhanced metafile");
        return false;
    }
    // Pixels per millimetre of the device the metafile was made for.
    const QSizeF dpmm(deviceX > 0 && mmX > 0 ? double(deviceX) / mmX : kPixelsPerMm,
                      deviceY > 0 && mmY > 0 ? double(deviceY) / mmY : kPixelsPerMm);
    double width, height;
    QTransform toPicture;
    if (frameRight > frameLeft && frameBottom > frameTop) {
        // The frame is in hundredths of a millimetre; 2,540 of them make an inch.
        width = std::ceil((double(frameRight) - frameLeft) * 96 / 2540);
        height = std::ceil((double(frameBottom) - frameTop) * 96 / 2540);
        // Qt applies the translation first, so a device pixel d becomes (d − frameLeft/100 × dpmm)
        // × kPixelsPerMm / dpmm, and the frame's left edge lands on column 0.
        toPicture.scale(kPixelsPerMm / dpmm.width(), kPixelsPerMm / dpmm.height());
        toPicture.translate(frameLeft / -100.0 * dpmm.width(), frameTop / -100.0 * dpmm.height());
    } else if (right >= left && bottom >= top) {
        // The bounds are in device pixels and include their right and bottom edges.
        width = double(right) - left + 1;
        height = double(bottom) - top + 1;
        // Bounds from 10 to 109 give 100 pixels, with device x 10 landing on column 0.
        toPicture.translate(-double(left), -double(top));
    } else {
        error = QStringLiteral("the metafile gives no picture size");
        return false;
    }
    image = newImage(qint64(width), qint64(height), QImage::Format_RGB32, limits, error);
    if (image.isNull())
        return false;
    // Areas that no record draws stay white.
    image.fill(Qt::white);
    // The header is played as an ordinary record, which the record switch skips.
    in.seek(0);
    bool played;
    {
        // The player owns the painter, so leaving this scope ends painting on the image before the
        // image is cleared or returned.
        Player player(image, toPicture, dpmm, handles, limits);
        played = player.play(in, error);
    }
    if (!played)
        image = QImage();
    return played;
}
