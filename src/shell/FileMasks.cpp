/*
 * Turns a ';'-separated filter into case-insensitive wildcard expressions and tests names against
 * them, where any single match is enough.
 */
#include "FileMasks.h"

namespace {
QRegularExpression maskExpression(const QString& mask)
{
    if (mask == QLatin1String("*.*"))
        return QRegularExpression(QStringLiteral(".*"));
    // Brackets are plain characters in a file mask.
    QString escaped = mask;
    // Wrapping '[' as "[[]" makes the wildcard converter read it as a one-character class, so it
    // matches only a literal bracket.
    escaped.replace(QLatin1Char('['), QStringLiteral("[[]"));
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(escaped),
                              QRegularExpression::CaseInsensitiveOption);
}
} // namespace

QList<QRegularExpression> FileMasks(const QString& filter)
{
    QList<QRegularExpression> masks;
    for (const QString& mask : filter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        masks.append(maskExpression(mask));
    return masks;
}

bool MatchesAnyMask(const QString& name, const QList<QRegularExpression>& masks)
{
    for (const QRegularExpression& mask : masks)
        if (mask.match(name).hasMatch())
            return true;
    // An empty mask list matches no name.
    return false;
}
