/*
 * Prints a table over as many pages as its rows need. columnWidths measures every cell in the body
 * font. printTable sums these widths into one scale factor that shrinks the table to the page
 * width. From the row height it then works out how many data rows fit between the title band and
 * the page-number band. Each page draws its frame texts unscaled, then the header row and its
 * slice of data rows through drawRow under the scale transform.
 */
#include "ReportPrinter.h"

#include "tools/ToolTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {
// Added to every measured width and taken off every drawn cell, which leaves this gap after each
// cell's text.
constexpr int cellPadding = 8;

// Rows may differ in length: the list grows to the longest row. For example, texts 40 and 60 wide
// in column 0 give a width of 68.
QList<int> columnWidths(const QFontMetrics& metrics, const QList<QStringList>& table)
{
    QList<int> widths;
    for (const QStringList& row : table) {
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] =
                std::max(widths[column], metrics.horizontalAdvance(row[column]) + cellPadding);
    }
    return widths;
}

void drawRow(QPainter& painter, const QStringList& row, const QList<int>& widths, int top,
             int height)
{
    int left = 0;
    for (qsizetype column = 0; column < row.size(); ++column) {
        // Every column of a row has a width, because columnWidths measured all rows; x advances by
        // the full padded width.
        const QRect cell(left, top, widths[column] - cellPadding, height);
        const Qt::Alignment align = column == 0 ? Qt::AlignLeft : Qt::AlignRight;
        painter.drawText(cell, int(align | Qt::AlignVCenter), row[column]);
        left += widths[column];
    }
}
} // namespace

void printTable(QPrinter& printer, const QString& title, const QList<QStringList>& table)
{
    // An empty table prints nothing, not even a blank page.
    if (table.isEmpty())
        return;
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter(&printer);
    // If the printer cannot start painting, nothing is printed.
    if (!painter.isActive())
        return;
    const QFont bodyFont(QStringLiteral("Arial"), 9);
    const QFont frameFont(QStringLiteral("Sans Serif"), 9);
    const QRect page = painter.viewport();

    painter.setFont(bodyFont);
    const QFontMetrics body = painter.fontMetrics();
    const QList<int> widths = columnWidths(body, table);
    int tableWidth = 0;
    for (int width : widths)
        tableWidth += width;
    // Shrink to the page width, never enlarge.
    const double scale = std::min(1.0, double(page.width()) / std::max(1, tableWidth));
    // The title and page-number bands are each two lines of the frame font, measured at the
    // printer's resolution.
    const int frameHeight = QFontMetrics(frameFont, &printer).height() * 2;
    const int rowHeight = body.height() + body.height() / 3;
    // Rows are drawn under the scale, so the room is divided by it. For example, a 1000-high page
    // with 50-high bands at scale 0.5 gives 1800.
    const int bodyHeight = int((page.height() - 2 * frameHeight) / scale);
    // One row is kept for the repeated header; with 1800 of room and 30-high rows, 59 data rows
    // fit.
    const int rowsPerPage = std::max(1, bodyHeight / rowHeight - 1);
    const qsizetype dataRows = table.size() - 1;
    // Rounds up: 120 data rows at 59 per page give 3 pages, and a header-only table still gives 1.
    const int pages = int(std::max<qsizetype>(1, (dataRows + rowsPerPage - 1) / rowsPerPage));

    for (int pageNumber = 1; pageNumber <= pages; ++pageNumber) {
        if (pageNumber > 1)
            printer.newPage();
        // Undoes the previous page's translate and scale, so the frame texts are drawn unscaled.
        painter.resetTransform();
        painter.setFont(frameFont);
        painter.drawText(QRect(0, 0, page.width(), frameHeight),
                         int(Qt::AlignLeft | Qt::AlignVCenter), title);
        painter.drawText(
            QRect(0, page.height() - frameHeight, page.width(), frameHeight),
            int(Qt::AlignHCenter | Qt::AlignVCenter),
            QStringLiteral("%1 %2/%3").arg(ToolTexts::pagePrefix).arg(pageNumber).arg(pages));
        painter.translate(0, frameHeight);
        painter.scale(scale, scale);
        painter.setFont(bodyFont);
        drawRow(painter, table.first(), widths, 0, rowHeight);
        // Row 0 is the header. Page 2 at 59 rows per page starts at row 60 and, clamped below,
        // ends at row 118.
        const qsizetype first = 1 + qsizetype(pageNumber - 1) * rowsPerPage;
        const qsizetype last = std::min(table.size(), first + rowsPerPage);
        for (qsizetype row = first; row < last; ++row)
            drawRow(painter, table[row], widths, int(row - first + 1) * rowHeight, rowHeight);
    }
}
