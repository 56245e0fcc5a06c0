#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// One folder of the folder-size report. Counts and sizes are 64-bit.
struct FolderSizeRow
{
    QString path; // shown without a trailing "/", except the root "/"
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 totalFiles = 0; // the folder and every folder below it
    qint64 totalBytes = 0;
};

// The result of a folder-size scan as the dialog shows, sorts, prints and exports it.
class FolderSizeReport
{
public:
    enum Column { Folder = 0, Files = 1, Bytes = 2, TotalFiles = 3, TotalBytes = 4 };

    QString folder; // the folder the report was made for
    QList<FolderSizeRow> rows;
    bool cancelled = false;

    // "Folder Sizes - " and the folder: the dialog's caption and the printout's title.
    QString caption() const;
    // The grid's header captions, columns 0 to 4.
    static QStringList headers();
    // " Total: " + number of folders + " folders".
    QString totalsLabel() const;
    qint64 totalFiles() const;
    qint64 totalBytes() const;

    // A click on a header: another column sorts ascending, the current column reverses.
    // Numbers sort as numbers; the folder column in tree order, each folder right before
    // the folders below it. Rows that compare equal keep their order.
    void sortBy(int column);
    int sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

    // The cells of one data row as the grid shows them, columns 0 to 4.
    QStringList displayRow(qsizetype row, const QLocale& locale = QLocale()) const;
    // The totals bar: label, files, bytes and an empty cell.
    QStringList totalsRow(const QLocale& locale = QLocale()) const;
    // What a printout holds: the header, every data row, a blank row and the totals row,
    // five columns each.
    QList<QStringList> printTable(const QLocale& locale = QLocale()) const;
    // The comma-separated export, in the current row order, lines ended by CR LF.
    QByteArray toCsv() const;

private:
    int m_sortColumn = Folder;
    bool m_ascending = true;
};

// A byte count with the locale's thousands separators and no decimals.
QString formatByteCount(qint64 bytes, const QLocale& locale = QLocale());

// Orders two folder paths as "path/" strings compare, so that a folder and the folders
// below it form one run: negative, zero or positive.
int compareFolderPaths(const QString& a, const QString& b);
