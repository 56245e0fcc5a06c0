/*
 * Parses the convert arguments into ConvertSettings and hands the absolute input paths to
 * convertFiles, which prints status lines to out and failures to err. Value options may come in
 * any order and mix with file names, and a repeated option overrides the earlier one. Every usage
 * problem prints its message and the synopsis and returns 2 before convertFiles is called. After
 * conversion the status is 1 when convertFiles returns true, otherwise 0.
 */
#include "ConvertCommand.h"

#include "image/Conversion.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

// Names match case-insensitively, so 'PNG' and 'png' both give Png; anything else gives no value.
std::optional<ConvertFormat> parseFormat(const QString& text)
{
    static const QList<std::pair<QString, ConvertFormat>> names = {
        {"bmp", ConvertFormat::Bmp}, {"gif", ConvertFormat::Gif}, {"jpeg", ConvertFormat::Jpeg},
        {"pcx", ConvertFormat::Pcx}, {"png", ConvertFormat::Png}, {"tiff", ConvertFormat::Tiff}};
    for (const auto& [name, format] : names)
        if (text.compare(name, Qt::CaseInsensitive) == 0)
            return format;
    return std::nullopt;
}

std::optional<ColorChoice> parseColors(const QString& text)
{
    static const QList<std::pair<QString, ColorChoice>> names = {{"4", ColorChoice::Colors4},
                                                                 {"8", ColorChoice::Colors8},
                                                                 {"16", ColorChoice::Colors16},
                                                                 {"256", ColorChoice::Colors256},
                                                                 {"16m", ColorChoice::Colors16M}};
    for (const auto& [name, choice] : names)
        if (text.compare(name, Qt::CaseInsensitive) == 0)
            return choice;
    return std::nullopt;
}

int usage(QTextStream& err, const QString& message)
{
    err << "tarnwick-cli convert: " << message << "\n"
        << "usage: tarnwick-cli convert --to bmp|gif|jpeg|pcx|png|tiff [--colors 4|8|16|256|16m] "
           "[--quality Q] --dest DIR FILE...\n";
    return 2;
}

} // namespace

int runConvertCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    std::optional<ConvertFormat> format;
    std::optional<ColorChoice> colors;
    std::optional<int> quality;
    QString destination;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Only these four options consume the next argument. Any other word starting with '--' is
        // rejected, and every other word is a file, including one that starts with a single dash.
        const bool takesValue =
            argument == QLatin1String("--to") || argument == QLatin1String("--colors") ||
            argument == QLatin1String("--quality") || argument == QLatin1String("--dest");
        if (!takesValue) {
            if (argument.startsWith(QLatin1String("--")))
                return usage(err, QStringLiteral("unknown option '%1'").arg(argument));
            files.append(argument);
            continue;
        }
        // A value option given as the last argument, as in 'a.bmp --dest', is a usage error rather
        // than an empty value.
        if (i + 1 >= arguments.size())
            return usage(err, QStringLiteral("%1 needs a value").arg(argument));
        const QString value = arguments[++i];
        if (argument == QLatin1String("--to")) {
            format = parseFormat(value);
            if (!format)
                return usage(err, QStringLiteral("unknown format '%1'").arg(value));
        } else if (argument == QLatin1String("--colors")) {
            colors = parseColors(value);
            if (!colors)
                return usage(err, QStringLiteral("unknown colour choice '%1'").arg(value));
        } else if (argument == QLatin1String("--quality")) {
            bool ok = false;
            // toInt fails on '85%' or an empty string. A failed parse or a value outside 0..100 is
            // refused, so '100' passes and '101' does not.
            quality = value.toInt(&ok);
            if (!ok || *quality < 0 || *quality > 100)
                return usage(err, QStringLiteral("the quality must be 0 to 100"));
        } else {
            destination = value;
        }
    }
    if (!format)
        return usage(err, QStringLiteral("--to is required"));
    if (destination.isEmpty())
        return usage(err, QStringLiteral("--dest is required"));
    if (!QFileInfo(destination).isDir())
        return usage(err, QStringLiteral("'%1' is not a folder").arg(destination));
    if (files.isEmpty())
        return usage(err, QStringLiteral("no files given"));

    ConvertSettings settings;
    settings.format = *format;
    // Without --colors the format's default applies. The choice, whether given or defaulted, must
    // still be in the format's allowed set.
    settings.colors = colors.value_or(defaultColors(*format));
    if (!allowedColors(*format).contains(settings.colors))
        return usage(err, QStringLiteral("that colour choice is not offered for this format"));
    if (quality && *format != ConvertFormat::Jpeg)
        return usage(err, QStringLiteral("--quality applies to jpeg only"));
    // An unset quality becomes 100. A quality given for any format other than jpeg was already
    // refused above.
    settings.jpegQuality = quality.value_or(100);

    ConvertCallbacks callbacks;
    callbacks.status = [&out](const QString& status) {
        // Each line is flushed so that progress appears while the conversion is still running.
        out << status << "\n" << Qt::flush;
    };
    callbacks.failure = [&err](const QString& message, const QString& reason) {
        err << message << " (" << reason << ")\n" << Qt::flush;
    };
    // The inputs and the destination are passed as absolute paths, resolved against the current
    // folder.
    QStringList inputs;
    for (const QString& file : files)
        inputs.append(QFileInfo(file).absoluteFilePath());
    return convertFiles(inputs, QDir(destination).absolutePath(), settings, callbacks) ? 1 : 0;
}
