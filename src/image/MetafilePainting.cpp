/*
 * Converts metafile pen, brush and font records into Qt pens, brushes and fonts, and draws arcs
 * and text on a QPainter the way metafile records place them. Style numbers go through small
 * lookup tables, with a fallback for values past the table. Arcs turn two points on radials into
 * Qt's sixteenth-of-a-degree angles. Text is placed by its alignment flags and skipped when its
 * glyphs would be huge. The functions share no state, and drawMetafileText saves and restores the
 * painter around its changes.
 */
#include "MetafilePainting.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>

namespace {

// Limit, in device pixels, on font pixel size times the painter's scale; above it text is measured
// but not drawn.
constexpr double kMaxGlyphPixels = 4096;

} // namespace

QPen metafilePen(quint32 style, double width, const QColor& color)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    // Only the low four bits choose the style, so 0x0102 gives kind 2, a dotted line, and kinds 6
    // to 15 fall back to solid. A negative width is used as its magnitude.
    const quint32 kind = style & 0x0f;
    return QPen(color, std::abs(width), kind < 6 ? styles[kind] : Qt::SolidLine);
}

QBrush metafileBrush(quint32 style, const QColor& color, quint32 hatch)
{
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                             Qt::FDiagPattern, Qt::BDiagPattern,
                                             Qt::CrossPattern, Qt::DiagCrossPattern};
    // Style 1 is the null brush and style 2 is hatched, with hatch numbers of 6 or more drawn
    // solid. Style 0 and any unknown style give a solid brush.
    if (style == 1)
        return Qt::NoBrush;
    if (style == 2)
        return QBrush(color, hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    return QBrush(color);
}

QFont metafileFont(int height, int weight, bool italic, bool underline, bool strikeOut,
                   const QString& face)
{
    // Height 0 picks 12 pixels. Otherwise the magnitude is taken in 64 bits, so that INT_MIN
    // cannot overflow, and clamped to 1..4096; for example -20 gives 20.
    QFont font;
    font.setFamily(face);
    // Font heights beyond any picture's own size draw nothing useful.
    font.setPixelSize(height == 0 ? 12
                                  : int(std::clamp<qint64>(std::abs(qint64(height)), 1, 4096)));
    // Weights of 600 and above count as bold; 400 (normal) and 500 do not.
    font.setBold(weight >= 600);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

void drawMetafileArc(QPainter& painter, ArcKind kind, const QRectF& box, const QPointF& start,
                     const QPointF& end)
{
    // Returning on an empty box also keeps the divisions by its width and height below away from
    // zero.
    if (box.isEmpty())
        return;
    const QPointF c = box.center();
    // Dividing by width and height maps the ellipse onto a unit circle, and y is negated because
    // device y grows downward. For box (0,0,100,50) with centre (50,25), the point (100,25) gives
    // atan2(0, 0.5) = 0 degrees and (50,0) gives atan2(0.5, 0) = 90 degrees.
    auto angle = [&](const QPointF& p) {
        return std::atan2(-(p.y() - c.y()) / box.height(), (p.x() - c.x()) / box.width()) * 180 /
               M_PI;
    };
    const double a1 = angle(start);
    double span = angle(end) - a1;
    // Brings the span into (0, 360], so equal start and end radials draw the whole ellipse; start
    // 90 and end 0 give -90, which becomes 270.
    while (span <= 0)
        span += 360;
    // Qt's arc calls take sixteenths of a degree, so 90 degrees becomes 1440.
    const int from = qRound(a1 * 16), length = qRound(span * 16);
    switch (kind) {
    case ArcKind::Arc:
        painter.drawArc(box, from, length);
        break;
    case ArcKind::Pie:
        painter.drawPie(box, from, length);
        break;
    case ArcKind::Chord:
        painter.drawChord(box, from, length);
        break;
    }
}

double drawMetafileText(QPainter& painter, const MetafileTextStyle& style, const QPointF& origin,
                        const QString& text)
{
    // Without a QGuiApplication, for example under a plain QCoreApplication, or for empty text,
    // nothing is measured and 0 is returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || text.isEmpty())
        return 0;
    const QFontMetricsF metrics(style.font);
    const double width = metrics.horizontalAdvance(text);
    // Glyphs of thousands of pixels show nothing useful; the font engine takes minutes over
    // them, and crashes on tall ones squeezed flat by a lopsided mapping.
    const QTransform& t = painter.worldTransform();
    // The scale is the longer of the two mapped unit axes, so a lopsided mapping is judged by its
    // stretched side. With m11=2 and m22=10 the scale is 10, and a 500-pixel font becomes 5000 >
    // 4096 and is skipped.
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    // The negated test also skips a NaN scale; the advance is still returned when drawing is
    // skipped.
    if (!(style.font.pixelSize() * scale <= kMaxGlyphPixels))
        return width;
    painter.save();
    painter.setFont(style.font);
    painter.translate(origin);
    // Escapement is counter-clockwise in tenths of a degree, while a positive QPainter rotation
    // turns clockwise on screen, so 900 becomes rotate(-90).
    painter.rotate(-style.escapement / 10.0);
    // By default the reference point is the top of the text, so the baseline sits one ascent below
    // it.
    double x = 0, y = metrics.ascent();
    // Bits 2 and 4 together centre the text and bit 2 alone puts its right end at the origin;
    // 80-pixel-wide centred text starts at x = -40.
    if ((style.align & 6) == 6)
        x = -width / 2;
    else if (style.align & 2)
        x = -width;
    // Bits 8 and 16 together put the baseline on the origin, and bit 8 alone puts the descent line
    // there.
    if ((style.align & 24) == 24)
        y = 0;
    else if (style.align & 8)
        y = -metrics.descent();
    // The background box runs from the top of the text cell (y minus ascent) for the font's full
    // height.
    if (style.opaqueBk)
        painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), style.bkColor);
    painter.setPen(style.textColor);
    painter.drawText(QPointF(x, y), text);
    // Undoes the font, translation and rotation, so later records see the caller's painter state.
    painter.restore();
    return width;
}
