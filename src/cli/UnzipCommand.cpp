/*
 * Parses unzip's options, opens the archive through a TZipComponent, and either prints a listing
 * or sets the component's extract options and runs Extract. A CliZipRun is attached before the
 * archive is opened, so messages from opening, listing and extracting all go to err and count
 * towards the exit status. The listing is built by hand in a std::string and written out in
 * blocks.
 */
#include "UnzipCommand.h"

#include "ZipCommandSupport.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {
// Appends a number right-aligned in `width` columns, padded with `fill`.
void appendNumber(std::string& text, quint64 value, size_t width, char fill)
{
    // Twenty digits are enough for any quint64, whose largest value has 20 decimal digits.
    char digits[20];
    size_t count = 0;
    // The do-while writes at least one digit, so a value of 0 prints "0".
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // Digits are collected lowest first. Padding comes before them, so 7 with width 2 and fill '0'
    // gives "07".
    if (count < width)
        text.append(width - count, fill);
    while (count > 0)
        text += digits[--count];
}

// The preview's columns: name, date, original size, compressed size, ratio, path. Formatted
// by hand: archives with a hundred thousand entries list in a blink.
void printListing(const TZipComponent& zip, QTextStream& out)
{
    std::string text;
    char header[160];
    snprintf(header, sizeof header, "%-24s  %-16s  %12s  %12s  %5s  %s\n", "Name", "Date", "Size",
             "Packed", "Ratio", "Path");
    text += header;
    for (const ZipDirEntry& entry : zip.Entries()) {
        const QByteArray full = entry.FileName.toUtf8();
        // Entries whose name ends in '/' are folders and are left out of the listing.
        if (full.endsWith('/'))
            continue;
        const qsizetype slash = full.lastIndexOf('/');
        const uint32_t dos = entry.DateTime;
        const quint64 size = entry.UncompressedSize64;
        const quint64 packed = entry.CompressedSize64;
        // The ratio is the share saved, clamped at 0 for entries that grew. A size of 1000 packed
        // to 250 gives 75; an empty entry gives 0 rather than dividing by zero.
        const int ratio =
            size == 0 ? 0 : qMax(0, int(qRound(100.0 - 100.0 * double(packed) / double(size))));
        // The name starts after the last '/'. With no slash lastIndexOf gives -1, so the whole
        // name is used.
        const char* name = full.constData() + slash + 1;
        const size_t length = size_t(full.size() - slash - 1);
        text.append(name, length);
        // Pad by characters, not bytes, so that names with accents line up.
        const size_t width = size_t(std::count_if(name, name + length, [](char c) {
            // UTF-8 continuation bytes have the form 10xxxxxx. Counting only the other bytes
            // counts characters, so "é" (two bytes) counts once.
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
        // Names shorter than 24 characters are padded to column 26, 24 for the name plus the
        // two-space gap; longer names get just two spaces.
        text.append(width < 24 ? 26 - width : 2, ' ');
        // yyyy-mm-dd hh:mm, then the sizes and the ratio in their columns.
        appendNumber(text, ((dos >> 25) & 0x7F) + 1980, 4, '0');
        text += '-';
        appendNumber(text, (dos >> 21) & 0x0F, 2, '0');
        text += '-';
        appendNumber(text, (dos >> 16) & 0x1F, 2, '0');
        text += ' ';
        appendNumber(text, (dos >> 11) & 0x1F, 2, '0');
        text += ':';
        appendNumber(text, (dos >> 5) & 0x3F, 2, '0');
        text += "  ";
        appendNumber(text, size, 12, ' ');
        text += "  ";
        appendNumber(text, packed, 12, ' ');
        text += "  ";
        appendNumber(text, quint64(ratio), 4, ' ');
        text += "%  ";
        // The path column is the folder part up to and including the last '/'; it is empty for
        // entries in the archive's root.
        text.append(full.constData(), size_t(slash + 1));
        text += '\n';
        // The buffer is flushed once it passes 64 KiB, so a huge archive never builds its whole
        // listing in memory.
        if (text.size() > 65536) {
            out << QString::fromStdString(text);
            text.clear();
        }
    }
    out << QString::fromStdString(text);
}
} // namespace

int runUnzipCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    TZipComponent zip;
    // Folder names are kept on extract by default; -j clears this flag.
    unsigned options = ExtrDirNames;
    bool list = false;
    bool passwordFromStdin = false;
    QString destination;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The first non-option argument is the archive. From then on everything, even words
        // starting with '-', is a file spec.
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
    // Created before setZipFilename so the component's handler is already installed when the
    // archive is opened.
    CliZipRun run(zip, err);
    const QString archive = rest.takeFirst();
    // A missing archive is reported here, before the component tries to open it.
    if (!QFileInfo(archive).isFile()) {
        err << "tarnwick-cli unzip: " << archive << ": no such archive\n";
        return 1;
    }
    zip.setZipFilename(archive);
    if (!run.succeeded())
        return 1;
    if (list) {
        // Listing returns before the extract options and the destination are applied, so -l with
        // -d creates no folder.
        printListing(zip, out);
        return 0;
    }
    // With -t nothing is written to disk, so no destination folder is created and ExtrBaseDir
    // stays unset.
    if (!destination.isEmpty() && !(options & ExtrTest)) {
        if (!QDir().mkpath(destination)) {
            err << "tarnwick-cli unzip: cannot create " << destination << "\n";
            return 1;
        }
        zip.ExtrBaseDir = destination;
    }
    zip.ExtrOptions = options;
    // The arguments left after the archive name select which entries to extract.
    zip.FSpecArgs = rest;
    zip.Extract();
    return run.succeeded() ? 0 : 1;
}
