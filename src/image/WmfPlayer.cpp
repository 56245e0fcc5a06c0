/*
 * Renders a Windows metafile into an RGB32 image. decodeWmf reads the optional placeable header
 * and the standard header, works out the picture size, creates a white image and hands the
 * remaining records to a Player. Player reads each record's size and function and gives record() a
 * reader bounded to that record's parameters. It keeps the device context as a State: pen, brush,
 * text style, fill rule, current position and window. Objects created by records live in a table
 * of optional slots, and selecting one copies it into the State. applyState pushes pen, brush,
 * background and the window-to-image mapping to the QPainter, so changes to these are followed by
 * a call to it.
 */
#include "WmfPlayer.h"

#include "ByteReader.h"
#include "Dib.h"
#include "MetafilePainting.h"

#include <QPainterPath>
#include <QStack>
#include <cmath>
#include <optional>

namespace {

enum Record : quint16 {
    Eof = 0x0000,
    SaveDc = 0x001e,
    SetBkMode = 0x0102,
    SetPolyFillMode = 0x0106,
    SetTextAlign = 0x012e,
    SelectObject = 0x012d,
    RestoreDc = 0x0127,
    DeleteObject = 0x01f0,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020b,
    SetWindowExt = 0x020c,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePenIndirect = 0x02fa,
    CreateFontIndirect = 0x02fb,
    CreateBrushIndirect = 0x02fc,
    Polygon = 0x0324,
    Polyline = 0x0325,
    Ellipse = 0x0418,
    Rectangle = 0x041b,
    SetPixel = 0x041f,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061c,
    Arc = 0x0817,
    Pie = 0x081a,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0a32,
    DibStretchBlt = 0x0b41,
    StretchDib = 0x0f43,
    // Records that create objects we do not draw with; they still take a table slot.
    CreatePalette = 0x00f7,
    CreatePatternBrush = 0x01f9,
    DibCreatePatternBrush = 0x0142,
    CreateRegion = 0x06ff,
};

// The first four bytes of a file that starts with a placeable header.
constexpr quint32 kPlaceableKey = 0x9ac6cdd7;
// Caps the SaveDc stack; further saves are ignored.
constexpr int kMaxSavedStates = 1024;
// Objects created past this many live slots are dropped.
constexpr int kMaxObjects = 65535;

struct Object
{
    // Placeholder stands for objects that take a slot but change nothing when selected.
    enum Kind { Placeholder, Pen, Brush, Font } kind = Placeholder;
    QPen pen;
    QBrush brush;
    QFont font;
    int escapement = 0; // tenths of a degree
};

struct State
{
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    MetafileTextStyle text;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    QPointF windowOrg;
    QSizeF windowExt;
};

// A colour reference is four bytes: red, green, blue, then one unused byte.
QColor colorRef(ByteReader& in)
{
    const int r = in.u8(), g = in.u8(), b = in.u8();
    in.u8();
    return QColor(r, g, b);
}

class Player
{
public:
    // The window is mapped onto the whole image. applyState runs at once so the painter has the
    // mapping before the first record.
    Player(QImage& image, const QRectF& window) : m_painter(&image), m_size(image.size())
    {
        m_state.windowOrg = window.topLeft();
        m_state.windowExt = window.size();
        applyState();
    }

    bool play(ByteReader& in, QString& error);

private:
    void record(quint16 function, ByteReader& p);
    void applyState();
    void createObject(const Object& object);
    void select(int index);
    QRectF rect(ByteReader& p);
    QPolygonF points(ByteReader& p, qint64 count);
    void arc(ArcKind kind, ByteReader& p);
    void text(const QPointF& at, const QByteArray& bytes);
    void bitmap(quint16 function, ByteReader& p, qsizetype paramSize);

    QPainter m_painter;
    QSize m_size;
    State m_state;
    QStack<State> m_saved;
    QList<std::optional<Object>> m_objects;
};

bool Player::play(ByteReader& in, QString& error)
{
    // Six bytes is the smallest record header: a 32-bit size in 16-bit words and a 16-bit
    // function.
    while (in.remaining() >= 6) {
        const qsizetype start = in.pos();
        const quint32 words = in.u32();
        const quint16 function = in.u16();
        // A record of fewer than 3 words could not even hold its own header.
        if (words < 3) {
            error = QStringLiteral("metafile record of size %1 at offset %2").arg(words).arg(start);
            return false;
        }
        // The size counts from the record's start: 5 words at offset 100 need bytes 100 to 109.
        if (qint64(words) * 2 > in.size() - start) {
            error = QStringLiteral("metafile record at offset %1 runs past the end").arg(start);
            return false;
        }
        if (function == Eof)
            return true;
        // The record reads from its own reader, so however many parameters it reads, the next
        // record still starts right after it in in.
        ByteReader params(in.bytes(qint64(words) * 2 - 6));
        record(function, params);
    }
    error = QStringLiteral("the metafile ends without its end record");
    return false;
}

void Player::applyState()
{
    // windowExt is never zero here, because decodeWmf rejects a zero window and SetWindowExt skips
    // zero extents.
    const QSizeF ext = m_state.windowExt;
    QTransform t;
    // Points are shifted by the origin, then scaled. For an 800x600 image with extent 1600x1200
    // and origin (100, 0), the point (300, 50) lands at (100, 25). A negative extent flips that
    // axis.
    t.scale(m_size.width() / ext.width(), m_size.height() / ext.height());
    t.translate(-m_state.windowOrg.x(), -m_state.windowOrg.y());
    m_painter.setWorldTransform(t);
    m_painter.setPen(m_state.pen);
    m_painter.setBrush(m_state.brush);
    m_painter.setBackground(m_state.text.bkColor);
    m_painter.setBackgroundMode(m_state.text.opaqueBk ? Qt::OpaqueMode : Qt::TransparentMode);
}

void Player::createObject(const Object& object)
{
    // The first empty slot is reused before the table grows, so indices freed by DeleteObject are
    // taken again.
    for (auto& slot : m_objects)
        if (!slot) {
            slot = object;
            return;
        }
    if (m_objects.size() < kMaxObjects)
        m_objects.append(object);
}

void Player::select(int index)
{
    // Indices past the table or of deleted objects are ignored.
    if (index >= m_objects.size() || !m_objects[index])
        return;
    const Object& object = *m_objects[index];
    switch (object.kind) {
    case Object::Pen:
        m_state.pen = object.pen;
        break;
    case Object::Brush:
        m_state.brush = object.brush;
        break;
    case Object::Font:
        m_state.text.font = object.font;
        m_state.text.escapement = object.escapement;
        break;
    // A placeholder changes nothing, so the painter is left as it is.
    case Object::Placeholder:
        return;
    }
    applyState();
}

QRectF Player::rect(ByteReader& p)
{
    // The parameters are stored in reverse: bottom, right, top, left. normalized() gives a
    // positive size when corners are swapped.
    const qint16 bottom = p.i16(), right = p.i16(), top = p.i16(), left = p.i16();
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

QPolygonF Player::points(ByteReader& p, qint64 count)
{
    QPolygonF polygon;
    // Stops when fewer than 4 bytes remain, so an overstated count yields a shorter polygon, and a
    // negative count yields an empty one.
    for (qint64 i = 0; i < count && p.remaining() >= 4; ++i) {
        const qint16 x = p.i16(), y = p.i16();
        polygon.append(QPointF(x, y));
    }
    return polygon;
}

void Player::arc(ArcKind kind, ByteReader& p)
{
    // The end point comes before the start point, and both come before the bounding box.
    const qint16 yEnd = p.i16(), xEnd = p.i16(), yStart = p.i16(), xStart = p.i16();
    const QRectF box = rect(p);
    if (p.ok())
        drawMetafileArc(m_painter, kind, box, QPointF(xStart, yStart), QPointF(xEnd, yEnd));
}

void Player::text(const QPointF& at, const QByteArray& bytes)
{
    const bool fromPosition = usesCurrentPosition(m_state.text.align);
    const QPointF origin = fromPosition ? m_state.position : at;
    const double width =
        drawMetafileText(m_painter, m_state.text, origin, QString::fromLatin1(bytes));
    // When text is placed from the current position, the position moves past the drawn text by its
    // width.
    if (fromPosition)
        m_state.position = origin + QPointF(width, 0);
}

void Player::bitmap(quint16 function, ByteReader& p, qsizetype paramSize)
{
    p.u32(); // raster operation: every bitmap is copied as is
    // The source origin is set in every branch that goes on to draw; the source size stays 0 only
    // until DibBitBlt copies the destination size.
    qint16 srcHeight = 0, srcWidth = 0, ySrc, xSrc, destHeight, destWidth, yDest, xDest;
    if (function == StretchDib) {
        // A 16-bit field that is read past.
        p.u16();
        srcHeight = p.i16();
        srcWidth = p.i16();
        ySrc = p.i16();
        xSrc = p.i16();
    } else if (function == DibStretchBlt) {
        // With no bitmap, this record has only 22 bytes of parameters.
        if (paramSize == 22)
            return; // the variant without a bitmap
        srcHeight = p.i16();
        srcWidth = p.i16();
        ySrc = p.i16();
        xSrc = p.i16();
    } else {
        // DibBitBlt with no bitmap has only 18 bytes of parameters.
        if (paramSize == 18)
            return;
        ySrc = p.i16();
        xSrc = p.i16();
    }
    destHeight = p.i16();
    destWidth = p.i16();
    yDest = p.i16();
    xDest = p.i16();
    // DibBitBlt copies without scaling, so the source rectangle is the destination size.
    if (function == DibBitBlt) {
        srcHeight = destHeight;
        srcWidth = destWidth;
    }
    QImage picture;
    QString ignored;
    // The bitmap fills the rest of the record. If it does not decode, the record draws nothing.
    if (!p.ok() || !decodeDib(p.bytes(p.remaining()), {}, picture, ignored))
        return;
    m_painter.drawImage(QRectF(xDest, yDest, destWidth, destHeight), picture,
                        QRectF(xSrc, ySrc, srcWidth, srcHeight));
}

void Player::record(quint16 function, ByteReader& p)
{
    switch (function) {
    case SaveDc:
        if (m_saved.size() < kMaxSavedStates)
            m_saved.push(m_state);
        break;
    case RestoreDc: {
        const qint16 n = p.i16();
        // A negative n pops -n states. A positive n is absolute: with 5 saved and n = 2, 4 are
        // popped and 1 remains. n = 0 empties the stack.
        const int pops = n < 0 ? -n : int(m_saved.size()) - n + 1;
        for (int i = 0; i < pops && !m_saved.isEmpty(); ++i)
            m_state = m_saved.pop();
        applyState();
        break;
    }
    case SetBkMode:
        // Mode 2 is opaque; any other value makes the background transparent.
        m_state.text.opaqueBk = p.u16() == 2;
        applyState();
        break;
    case SetPolyFillMode:
        // Mode 2 is winding; any other value uses odd-even.
        m_state.fillRule = p.u16() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case SetTextAlign:
        m_state.text.align = p.u16();
        break;
    case SetBkColor:
        m_state.text.bkColor = colorRef(p);
        applyState();
        break;
    case SetTextColor:
        m_state.text.textColor = colorRef(p);
        break;
    case SetWindowOrg: {
        // Coordinates are stored y first.
        const qint16 y = p.i16(), x = p.i16();
        m_state.windowOrg = QPointF(x, y);
        applyState();
        break;
    }
    case SetWindowExt: {
        const qint16 y = p.i16(), x = p.i16();
        // A zero extent is skipped because applyState divides by it.
        if (x != 0 && y != 0 && p.ok()) {
            m_state.windowExt = QSizeF(x, y);
            applyState();
        }
        break;
    }
    case CreatePenIndirect: {
        Object o;
        o.kind = Object::Pen;
        const quint16 style = p.u16();
        const qint16 width = p.i16();
        // Skips the pen's second width value.
        p.i16();
        o.pen = metafilePen(style, width, colorRef(p));
        createObject(o);
        break;
    }
    case CreateBrushIndirect: {
        Object o;
        o.kind = Object::Brush;
        const quint16 style = p.u16();
        const QColor color = colorRef(p);
        // The third field is the hatch style.
        o.brush = metafileBrush(style, color, p.u16());
        createObject(o);
        break;
    }
    case CreateFontIndirect: {
        Object o;
        o.kind = Object::Font;
        const qint16 height = p.i16();
        // Skips the width, orientation and, after the three style bytes, 5 more bytes, which
        // leaves the face name next.
        p.i16();
        o.escapement = p.i16();
        p.i16();
        const int weight = p.i16();
        const bool italic = p.u8(), underline = p.u8(), strikeOut = p.u8();
        p.skip(5);
        // The face name is at most 32 bytes and is cut at its first NUL.
        const QByteArrayView face = p.bytes(std::min<qint64>(32, p.remaining()));
        o.font = metafileFont(height, weight, italic, underline, strikeOut,
                              QString::fromLatin1(face.first(
                                  face.indexOf('\0') < 0 ? face.size() : face.indexOf('\0'))));
        createObject(o);
        break;
    }
    case CreatePalette:
    case CreatePatternBrush:
    case DibCreatePatternBrush:
    case CreateRegion:
        // Keeps the slot numbering in step with the file even though these objects are not used.
        createObject(Object());
        break;
    case SelectObject:
        select(p.u16());
        break;
    case DeleteObject: {
        const int index = p.u16();
        // An emptied slot is taken again by the next created object.
        if (index < m_objects.size())
            m_objects[index].reset();
        break;
    }
    case MoveTo: {
        const qint16 y = p.i16(), x = p.i16();
        m_state.position = QPointF(x, y);
        break;
    }
    case LineTo: {
        const qint16 y = p.i16(), x = p.i16();
        // Draws from the current position and then moves it to the end point.
        m_painter.drawLine(m_state.position, QPointF(x, y));
        m_state.position = QPointF(x, y);
        break;
    }
    case Polygon:
        // The point count is signed; a negative one draws nothing.
        m_painter.drawPolygon(points(p, p.i16()), m_state.fillRule);
        break;
    case Polyline:
        m_painter.drawPolyline(points(p, p.i16()));
        break;
    case PolyPolygon: {
        // All counts come first, then all points. One path holds every polygon, so the fill rule
        // works across them and can make holes.
        const int polygons = p.u16();
        QList<int> counts;
        for (int i = 0; i < polygons && p.ok(); ++i)
            counts.append(p.u16());
        QPainterPath path;
        path.setFillRule(m_state.fillRule);
        for (int count : counts) {
            path.addPolygon(points(p, count));
            path.closeSubpath();
        }
        m_painter.drawPath(path);
        break;
    }
    case Rectangle:
        m_painter.drawRect(rect(p));
        break;
    case RoundRect: {
        const qint16 h = p.i16(), w = p.i16();
        // The corner ellipse's height and width come before the rectangle. drawRoundedRect takes
        // radii, so both are halved.
        m_painter.drawRoundedRect(rect(p), w / 2.0, h / 2.0);
        break;
    }
    case Ellipse:
        m_painter.drawEllipse(rect(p));
        break;
    case Arc:
        arc(ArcKind::Arc, p);
        break;
    case Pie:
        arc(ArcKind::Pie, p);
        break;
    case Chord:
        arc(ArcKind::Chord, p);
        break;
    case SetPixel: {
        const QColor color = colorRef(p);
        // The colour comes before the coordinates.
        const qint16 y = p.i16(), x = p.i16();
        m_painter.fillRect(QRectF(x, y, 1, 1), color);
        break;
    }
    case TextOut: {
        const int count = p.u16();
        // The string is padded to an even length. If the read ran past the record, the string is
        // empty and nothing is drawn.
        const QByteArray s = p.bytes(count + (count & 1)).first(p.ok() ? count : 0).toByteArray();
        const qint16 y = p.i16(), x = p.i16();
        if (p.ok())
            text(QPointF(x, y), s);
        break;
    }
    case ExtTextOut: {
        const qint16 y = p.i16(), x = p.i16();
        const int count = p.i16();
        const int options = p.u16();
        // When bit 0x2 or 0x4 is set, a rectangle of four 16-bit values comes before the string
        // and is skipped.
        if (options & 0x6)
            p.skip(8);
        const QByteArray s = p.bytes(qMax(count, 0)).toByteArray();
        if (p.ok())
            text(QPointF(x, y), s);
        break;
    }
    case DibBitBlt:
    case DibStretchBlt:
    case StretchDib:
        // The parameter size tells a record that carries a bitmap from one that does not.
        bitmap(function, p, p.size());
        break;
    // Every other record is skipped.
    default:
        break;
    }
}

} // namespace

bool decodeWmf(QByteArrayView data, QImage& image, QString& error, const ImageLimits& limits)
{
    ByteReader in(data);
    QRectF window;
    double width = 0, height = 0;
    // The placeable header gives a handle, a bounding box, the units per inch, and then 6 more
    // bytes before the standard header.
    if (in.u32() == kPlaceableKey) {
        in.u16();
        const qint16 left = in.i16(), top = in.i16(), right = in.i16(), bottom = in.i16();
        const quint16 inch = in.u16();
        in.skip(6);
        window = QRectF(QPointF(left, top), QPointF(right, bottom));
        const double unitsPerInch = inch ? inch : 1440;
        // 96 pixels an inch: a 2880-unit width at 1440 units per inch is 2 inches, or 192 pixels.
        width = std::ceil(qAbs(window.width()) * 96 / unitsPerInch);
        height = std::ceil(qAbs(window.height()) * 96 / unitsPerInch);
    } else {
        // Without the key, the standard header starts at byte 0.
        in.seek(0);
    }
    const qsizetype headerStart = in.pos();
    const quint16 type = in.u16(), headerWords = in.u16();
    // The standard header is 9 words (18 bytes) long, and the seek below moves past it.
    if (!in.ok() || (type != 1 && type != 2) || headerWords != 9) {
        error = QStringLiteral("not a Windows metafile");
        return false;
    }
    in.seek(headerStart + 18);
    if (window.isNull()) {
        // Without a placeable header the first window extent gives the size in logical units.
        ByteReader scan(data.sliced(in.pos()));
        QPointF org;
        // Looks ahead in a separate reader, so in stays at the first record for playing. The first
        // SetWindowExt sets the size, at the last SetWindowOrg seen before it.
        while (scan.remaining() >= 6 && window.isNull()) {
            const qsizetype start = scan.pos();
            const quint32 words = scan.u32();
            const quint16 function = scan.u16();
            const qint16 y = scan.i16(), x = scan.i16();
            // A record whose end lies outside the data stops the scan.
            if (words < 3 || !scan.seek(start + qint64(words) * 2))
                break;
            if (words >= 5 && function == SetWindowOrg)
                org = QPointF(x, y);
            else if (words >= 5 && function == SetWindowExt && x && y)
                window = QRectF(org, QSizeF(x, y));
        }
        // Without a placeable header, one logical unit is one pixel: an extent of 400 by 300 gives
        // a 400x300 image.
        width = qAbs(window.width());
        height = qAbs(window.height());
    }
    if (window.width() == 0 || window.height() == 0) {
        error = QStringLiteral("the metafile gives no picture size");
        return false;
    }
    image = newImage(qint64(width), qint64(height), QImage::Format_RGB32, limits, error);
    if (image.isNull())
        return false;
    image.fill(Qt::white);
    bool played;
    {
        // The player is scoped so its QPainter stops painting on the image before the image is
        // cleared or returned.
        Player player(image, window);
        played = player.play(in, error);
    }
    if (!played)
        image = QImage();
    return played;
}
