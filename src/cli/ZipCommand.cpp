/*
 * Parses zip's options into AddOptions and component fields, opens or creates the named archive,
 * and runs Add with the remaining arguments as file specs. Password, volume size and compression
 * level are set on the component during parsing. The update/freshen clash and the stdin password
 * are handled only after all arguments are read. CliZipRun supplies error reporting and the exit
 * status.
 */
#include "ZipCommand.h"

#include "ZipCommandSupport.h"

namespace {
// "100000", "64k", "1.44m", "2g": bytes.
qint64 parseSize(const QString& text)
{
    static const QString units = QStringLiteral("kmg");
    QString number = text.toLower();
    double factor = 1;
    // A trailing k, m or g multiplies by 1024 once, twice or three times, by its position in
    // "kmg".
    if (!number.isEmpty() && units.contains(number.back())) {
        for (qsizetype i = 0; i <= units.indexOf(number.back()); ++i)
            factor *= 1024;
        number.chop(1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // "64k" gives 65536 and "1.44m" gives 1509949, the fraction cut off. Zero, negative or
    // unparsable text such as a lone "k" gives -1.
    return ok && value > 0 ? qint64(value * factor) : -1;
}
} // namespace

int runZipCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Q_UNUSED(out);
    TZipComponent zip;
    unsigned options = 0;
    QStringList rest;
    bool passwordFromStdin = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is treated as a file argument, not an option.
        if (!rest.isEmpty() || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
            rest << argument;
        } else if (argument == QLatin1String("-r")) {
            options |= AddRecurseDirs;
        } else if (argument == QLatin1String("-p")) {
            options |= AddDirNames;
        } else if (argument.size() == 2 && argument[1].isDigit()) {
            zip.AddCompLevel = argument[1].digitValue();
        } else if (argument == QLatin1String("-P") && i + 1 < arguments.size()) {
            zip.Password = arguments[++i];
            // Encryption is turned on together with the password; the stdin form below does the
            // same.
            options |= AddEncrypt;
        } else if (argument == QLatin1String("--password-stdin")) {
            passwordFromStdin = true;
            options |= AddEncrypt;
        } else if (argument == QLatin1String("--span") && i + 1 < arguments.size()) {
            zip.MaxVolumeSize = parseSize(arguments[++i]);
            // parseSize returns -1 for bad text, so anything not above zero is refused as a usage
            // error.
            if (zip.MaxVolumeSize <= 0) {
                err << "tarnwick-cli zip: bad volume size '" << arguments[i] << "'\n";
                return 2;
            }
            options |= AddDiskSpan;
        } else if (argument == QLatin1String("--update")) {
            options |= AddUpdate;
        } else if (argument == QLatin1String("--freshen")) {
            options |= AddFreshen;
        } else if (argument == QLatin1String("--move")) {
            options |= AddMove;
        } else {
            err << "tarnwick-cli zip: unknown option '" << argument << "'\n";
            return 2;
        }
    }
    // The first remaining argument is the archive; at least one file spec must follow it.
    if (rest.size() < 2) {
        err << "tarnwick-cli zip: an archive and at least one file are needed\n";
        return 2;
    }
    if ((options & AddUpdate) && (options & AddFreshen)) {
        err << "tarnwick-cli zip: --update and --freshen exclude each other\n";
        return 2;
    }
    if (passwordFromStdin)
        zip.Password = readPasswordFromStdin();
    CliZipRun run(zip, err);
    zip.setZipFilename(rest.takeFirst());
    // Setting the archive name stops the command only when the component has set an error code and
    // CliZipRun judges it a failure; structure and garbage warnings go on to Add.
    if (zip.ErrorCode != 0 && !run.succeeded())
        return 1;
    zip.AddOptions = options;
    zip.FSpecArgs = rest;
    zip.Add();
    return run.succeeded() ? 0 : 1;
}
