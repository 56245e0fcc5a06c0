/*
 * Holds small shared helpers: a separator appender, a wildcard matcher that folds only ASCII
 * letters, and a volume size query through statvfs.
 */
#include "Utility.h"

#include <QFile>
#include <sys/statvfs.h>

QString AddBackslash(const QString& path)
{
    // "" stays empty, "/tmp" becomes "/tmp/", and "/tmp/" is returned unchanged.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

namespace {
// Only a to z fold; every other character compares by its code.
QString upperAsciiLetters(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return result;
}

bool isWild(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('?');
}

bool onlyStarsFrom(const QString& spec, qsizetype m)
{
    // An empty tail counts as only stars.
    for (; m < spec.size(); ++m)
        if (spec[m] != QLatin1Char('*'))
            return false;
    return true;
}
} // namespace

bool WildcardMatch(const QString& nameText, const QString& specText)
{
    const QString name = upperAsciiLetters(nameText);
    const QString spec = upperAsciiLetters(specText);
    // An empty name or spec never matches, not even against "*".
    if (name.isEmpty() || spec.isEmpty())
        return false;

    qsizetype m = 0;
    qsizetype n = 0;
    while (m < spec.size() && n < name.size()) {
        const QChar c = spec[m];
        // A star and any wildcards after it are skipped. The next run of literal characters is
        // then searched forward from n. The first place where the whole run agrees ends the
        // search, and no other place is tried later.
        if (c == QLatin1Char('*')) {
            while (m < spec.size() && isWild(spec[m]))
                ++m; // question marks swallowed here consume nothing
            if (m >= spec.size())
                return true;
            qsizetype segmentEnd = m;
            while (segmentEnd < spec.size() && !isWild(spec[segmentEnd]))
                ++segmentEnd;
            const qsizetype segmentLength = segmentEnd - m;
            for (;;) {
                // Example: name "ABAC", spec "*AC". The first "A" at 0 agrees for one character,
                // so n becomes 1. The next "A" at 2 agrees fully, so n becomes 4, m becomes 3, and
                // the trailing check returns true.
                const qsizetype p = name.indexOf(spec[m], n);
                if (p < 0)
                    return false;
                qsizetype k = 0;
                while (k < segmentLength && p + k < name.size() && name[p + k] == spec[m + k])
                    ++k;
                n = p + k; // resumes after the partly agreeing run, not at p + 1
                if (k == segmentLength) {
                    m = segmentEnd;
                    break;
                }
                if (n >= name.size())
                    return false;
            }
        } else {
            // Outside a star, "?" takes any single character and other characters must match
            // exactly after folding.
            if (c != QLatin1Char('?') && c != name[n])
                return false;
            ++m;
            ++n;
        }
        // Once the name is used up, the match holds only if the rest of the spec is stars.
        if (n >= name.size())
            return onlyStarsFrom(spec, m);
    }
    // The spec ran out while name characters remained.
    return false;
}

DiskSpace GetDiskSpace(const QString& root)
{
    struct statvfs info
    {};
    if (::statvfs(QFile::encodeName(root).constData(), &info) != 0)
        return {};
    // f_frsize is the unit for block counts, with f_bsize used when it is zero. Example: 4096-byte
    // units and 1000 blocks give 4,096,000 bytes.
    const double unit = double(info.f_frsize ? info.f_frsize : info.f_bsize);
    return {unit * double(info.f_blocks), unit * double(info.f_bfree)};
}
