#include "UnzipCommand.h"

#include "ZipCommandSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
QDateTime dosDateTime(uint32_t value)
{
    const QDate date(int((value >> 25) & 0x7F) + 1980, int((value >> 21) & 0x0F),
                     int((value >> 16) & 0x1F));
    const QTime time(int((value >> 11) & 0x1F), int((value >> 5) & 0x3F), int(value & 0x1F) * 2);
    return QDateTime(date, time);
}

// The preview's columns: name, date, original size, compressed size, ratio, path.
void printListing(const TZipComponent& zip, QTextStream& out)
{
    out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
               .arg(QStringLiteral("Name"), -24)
               .arg(QStringLiteral("Date"), -16)
               .arg(QStringLiteral("Size"), 12)
               .arg(QStringLiteral("Packed"), 12)
               .arg(QStringLiteral("Ratio"), 5)
               .arg(QStringLiteral("Path"));
    for (const ZipDirEntry& entry : zip.Entries()) {
        QString path = entry.FileName;
        if (path.endsWith(u'/'))
            continue;
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString name = path.mid(slash + 1);
        path = slash < 0 ? QString() : path.left(slash + 1);
        const quint64 size = entry.UncompressedSize64;
        const quint64 packed = entry.CompressedSize64;
        const int ratio =
            size == 0 ? 0 : int(qRound(100.0 - 100.0 * double(packed) / double(size)));
        out << QStringLiteral("%1  %2  %3  %4  %5%  %6\n")
                   .arg(name, -24)
                   .arg(dosDateTime(entry.DateTime).toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                        -16)
                   .arg(size, 12)
                   .arg(packed, 12)
                   .arg(qMax(ratio, 0), 4)
                   .arg(path);
    }
}
} // namespace

int runUnzipCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    TZipComponent zip;
    unsigned options = ExtrDirNames;
    bool list = false;
    bool passwordFromStdin = false;
    QString destination;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!rest.isEmpty() || !argument.startsWith(u'-')) {
            rest << argument;
        } else if (argument == QLatin1String("-t")) {
            options |= ExtrTest;
        } else if (argument == QLatin1String("-l")) {
            list = true;
        } else if (argument == QLatin1String("-d") && i + 1 < arguments.size()) {
            destination = arguments[++i];
        } else if (argument == QLatin1String("-o")) {
            options |= ExtrOverWrite;
        } else if (argument == QLatin1String("-u")) {
            options |= ExtrUpdate;
        } else if (argument == QLatin1String("-f")) {
            options |= ExtrFreshen;
        } else if (argument == QLatin1String("-j")) {
            options &= ~unsigned(ExtrDirNames);
        } else if (argument == QLatin1String("-P") && i + 1 < arguments.size()) {
            zip.Password = arguments[++i];
        } else if (argument == QLatin1String("--password-stdin")) {
            passwordFromStdin = true;
        } else {
            err << "tarnwick-cli unzip: unknown option '" << argument << "'\n";
            return 2;
        }
    }
    if (rest.isEmpty()) {
        err << "tarnwick-cli unzip: no archive given\n";
        return 2;
    }
    if (passwordFromStdin)
        zip.Password = readPasswordFromStdin();
    CliZipRun run(zip, err);
    const QString archive = rest.takeFirst();
    if (!QFileInfo(archive).isFile()) {
        err << "tarnwick-cli unzip: " << archive << ": no such archive\n";
        return 1;
    }
    zip.setZipFilename(archive);
    if (!run.succeeded())
        return 1;
    if (list) {
        printListing(zip, out);
        return 0;
    }
    if (!destination.isEmpty() && !(options & ExtrTest)) {
        if (!QDir().mkpath(destination)) {
            err << "tarnwick-cli unzip: cannot create " << destination << "\n";
            return 1;
        }
        zip.ExtrBaseDir = destination;
    }
    zip.ExtrOptions = options;
    zip.FSpecArgs = rest;
    zip.Extract();
    return run.succeeded() ? 0 : 1;
}
