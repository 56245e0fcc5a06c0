/*
 * Runs the sizes command. It takes exactly one folder and an optional --csv file, scans the folder
 * with scanFolderSizes, and prints the report as an aligned table. The CSV export is written
 * through QSaveFile, so a partly written file does not replace an existing one. A missing folder
 * or an unwritable file returns 1; argument errors return 2.
 */
#include "SizesCommand.h"

#include "ToolCommandSupport.h"
#include "tools/FolderSizeScan.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {
// The printed report: the folder column left-aligned, the numbers right-aligned.
void printTable(QTextStream& out, const FolderSizeReport& report)
{
    const QList<QStringList> table = report.printTable();
    // Five column widths, each the longest text in that column over all rows.
    QList<qsizetype> widths(5, 0);
    for (const QStringList& row : table)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row.at(i).size());
    out << report.caption() << "\n\n";
    for (const QStringList& row : table) {
        QString line = row.at(0).leftJustified(widths[0]);
        for (qsizetype i = 1; i < row.size(); ++i)
            line += QStringLiteral("  ") + row.at(i).rightJustified(widths[i]);
        // Padding leaves trailing spaces when a row ends with the folder column or with empty
        // cells, and they are cut off here.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line << "\n";
    }
}
} // namespace

int runSizesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString folder;
    QString csv;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--csv")) {
            if (++i == arguments.size())
                return ToolCommandSupport::usageError(err, "sizes", "--csv needs a file name");
            csv = arguments.at(i);
        } else if (argument.startsWith(QLatin1String("--"))) {
            return ToolCommandSupport::usageError(err, "sizes", "unknown option " + argument);
        } else if (folder.isEmpty()) {
            folder = argument;
        } else {
            return ToolCommandSupport::usageError(err, "sizes", "more than one folder given");
        }
    }
    if (folder.isEmpty())
        return ToolCommandSupport::usageError(err, "sizes", "no folder given");
    if (!QFileInfo(folder).isDir()) {
        err << "tarnwick-cli sizes: not a folder: " << folder << "\n";
        return 1;
    }

    const FolderSizeReport report = scanFolderSizes(folder);
    printTable(out, report);
    if (csv.isEmpty())
        return 0;
    QSaveFile file(csv);
    // A failure in open, write or commit reports errorString. Without a commit, the temporary file
    // is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(report.toCsv()) < 0 || !file.commit()) {
        err << "tarnwick-cli sizes: cannot write " << csv << ": " << file.errorString() << "\n";
        return 1;
    }
    return 0;
}
