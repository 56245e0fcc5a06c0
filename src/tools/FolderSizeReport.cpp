/*
 * Handles the presentation side of the folder-size report: ordering, display texts, printout and
 * CSV export of the rows. keyChar and compareFolderPaths give the tree order used by the folder
 * column, and columnValue feeds the numeric sorts. sortBy remembers the last column and direction,
 * so a second click on one header reverses it. Grid and printout cells group byte counts by
 * locale, while the CSV writes plain numbers and passes every cell through csvCell.
 */
#include "FolderSizeReport.h"

#include "ToolTexts.h"

#include <algorithm>

namespace {
// The character at i of path + "/" (the root "/" keeps its single separator); -1 past it.
int keyChar(const QString& path, qsizetype i)
{
    if (i < path.size())
        return path.at(i).unicode();
    // A path already ending in "/", such as the root, gets no second separator, so "/" still
    // prefixes the key "/x/" of every folder below it.
    if (i == path.size() && !path.endsWith(QLatin1Char('/')))
        return '/';
    return -1;
}

qint64 columnValue(const FolderSizeRow& row, int column)
{
    switch (column) {
    case FolderSizeReport::Files:
        return row.files;
    case FolderSizeReport::Bytes:
        return row.bytes;
    case FolderSizeReport::TotalFiles:
        return row.totalFiles;
    default:
        return row.totalBytes;
    }
}

// Export cells: empty ones as two quotes; cells that would break the line or cell structure
// are quoted, with inner quotes doubled and a CR before an LF dropped.
QByteArray csvCell(const QString& text)
{
    if (text.isEmpty())
        return QByteArrayLiteral("\"\"");
    QByteArray cell = text.toUtf8();
    if (!cell.contains(',') && !cell.contains('"') && !cell.contains('\n') && !cell.contains('\r'))
        return cell;
    // Example: a, "b" becomes "a, ""b"""; a CR LF pair inside turns into a lone LF before quoting,
    // while a lone CR stays.
    cell.replace("\r\n", "\n");
    cell.replace("\"", "\"\"");
    return '"' + cell + '"';
}
} // namespace

int compareFolderPaths(const QString& a, const QString& b)
{
    // One past the longer length reaches the added "/" of the longer path. Example: "/a", "/a-b"
    // and "/a/x" as keys "/a/", "/a-b/", "/a/x/" sort as /a-b, /a, /a/x, since '-' is below '/'; a
    // plain string compare would put /a-b between /a and its child.
    const qsizetype length = std::max(a.size(), b.size()) + 1;
    for (qsizetype i = 0; i < length; ++i) {
        const int ca = keyChar(a, i);
        const int cb = keyChar(b, i);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca < 0)
            break;
    }
    return 0;
}

QString formatByteCount(qint64 bytes, const QLocale& locale)
{
    QLocale grouped = locale;
    // Group separators are switched on even when the given locale omits them; toString of an
    // integer adds no decimals.
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(bytes);
}

QString FolderSizeReport::caption() const
{
    return ToolTexts::folderSizesCaption + folder;
}

QStringList FolderSizeReport::headers()
{
    return {QStringLiteral(" Folder"), QStringLiteral("Files"), QStringLiteral("Bytes"),
            QStringLiteral("Files (with Subfolders)"), QStringLiteral("Bytes (with Subfolders)")};
}

QString FolderSizeReport::totalsLabel() const
{
    return QStringLiteral(" Total: %1 folders").arg(rows.size());
}

qint64 FolderSizeReport::totalFiles() const
{
    qint64 sum = 0;
    // Sums each row's own files only; adding the subfolder totals would count nested folders more
    // than once.
    for (const FolderSizeRow& row : rows)
        sum += row.files;
    return sum;
}

qint64 FolderSizeReport::totalBytes() const
{
    qint64 sum = 0;
    for (const FolderSizeRow& row : rows)
        sum += row.bytes;
    return sum;
}

void FolderSizeReport::sortBy(int column)
{
    // With fewer than two rows or an unknown column nothing changes, not even the remembered
    // direction.
    if (rows.size() < 2 || column < Folder || column > TotalBytes)
        return;
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    const bool up = m_ascending;
    if (column == Folder) {
        std::stable_sort(rows.begin(), rows.end(), [up](const auto& a, const auto& b) {
            const int order = compareFolderPaths(a.path, b.path);
            return up ? order < 0 : order > 0;
        });
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [up, column](const auto& a, const auto& b) {
        const qint64 x = columnValue(a, column);
        const qint64 y = columnValue(b, column);
        // Descending flips the comparison instead of reversing the sorted list, so rows with equal
        // values keep their current relative order either way.
        return up ? x < y : x > y;
    });
}

QStringList FolderSizeReport::displayRow(qsizetype index, const QLocale& locale) const
{
    const FolderSizeRow& row = rows.at(index);
    return {row.path, QString::number(row.files), formatByteCount(row.bytes, locale),
            QString::number(row.totalFiles), formatByteCount(row.totalBytes, locale)};
}

QStringList FolderSizeReport::totalsRow(const QLocale& locale) const
{
    return {totalsLabel(), QString::number(totalFiles()), formatByteCount(totalBytes(), locale),
            QString()};
}

QList<QStringList> FolderSizeReport::printTable(const QLocale& locale) const
{
    QList<QStringList> table;
    // Room for the header, the blank row and the totals row besides the data rows.
    table.reserve(rows.size() + 3);
    table.append(headers());
    for (qsizetype i = 0; i < rows.size(); ++i)
        table.append(displayRow(i, locale));
    table.append(QStringList(5, QString()));
    // totalsRow has four cells; the extra empty one pads it to five columns.
    table.append(totalsRow(locale) << QString());
    return table;
}

QByteArray FolderSizeReport::toCsv() const
{
    QList<QStringList> table;
    table.reserve(rows.size() + 3);
    table.append({QStringLiteral(" Folder"), QStringLiteral("Files"), QStringLiteral("Bytes"),
                  QStringLiteral("Files (with Subfolders)"),
                  QStringLiteral("Bytes (With Subfolders)")});
    // Counts are written without group separators, so numeric cells never need quoting.
    for (const FolderSizeRow& row : rows)
        table.append({row.path, QString::number(row.files), QString::number(row.bytes),
                      QString::number(row.totalFiles), QString::number(row.totalBytes)});
    table.append(QStringList(5, QString()));
    table.append({totalsLabel(), QString::number(totalFiles()), QString::number(totalBytes()),
                  QString(), QString()});

    QByteArray text;
    for (const QStringList& cells : table) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += ',';
            text += csvCell(cells.at(i));
        }
        text += "\r\n";
    }
    return text;
}
