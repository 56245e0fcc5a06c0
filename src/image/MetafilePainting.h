#pragma once

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>

// What the WMF and EMF players share: turning the metafile's pens, brushes and fonts into
// Qt's, and drawing arcs and text the way metafiles define them.

// A pen of a metafile pen style (solid, dash, dot, dash-dot, dash-dot-dot, null; the low
// four bits are read).
QPen metafilePen(quint32 style, double width, const QColor& color);

// A brush of a metafile brush style (0 solid, 1 null, 2 hatched with one of six hatches).
QBrush metafileBrush(quint32 style, const QColor& color, quint32 hatch);

// A font from the fields of a logical font; the height is in logical units, negative for
// the character height, and 0 picks a default.
QFont metafileFont(int height, int weight, bool italic, bool underline, bool strikeOut,
                   const QString& face);

enum class ArcKind { Arc, Pie, Chord };

// Draws an arc, pie or chord of the ellipse in box, counter-clockwise from the radial
// through start to the radial through end.
void drawMetafileArc(QPainter& painter, ArcKind kind, const QRectF& box, const QPointF& start,
                     const QPointF& end);

struct MetafileTextStyle
{
    QFont font;
    int escapement = 0; // tenths of a degree
    QColor textColor{Qt::black};
    QColor bkColor{Qt::white};
    bool opaqueBk = true;
    int align = 0; // metafile text alignment flags
};

// Whether text alignment asks to start at and move the current position.
inline bool usesCurrentPosition(int align)
{
    return (align & 1) != 0;
}

// Draws text with its reference point at origin as the alignment flags place it and
// returns its advance. Text needs a QGuiApplication for its fonts; without one nothing is
// drawn and the advance is 0.
double drawMetafileText(QPainter& painter, const MetafileTextStyle& style, const QPointF& origin,
                        const QString& text);
