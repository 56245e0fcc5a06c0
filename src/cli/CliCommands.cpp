/*
 * Dispatches tarnwick-cli. runCli reads the first argument after the program name, answers --help,
 * -h and --version itself, and otherwise looks the name up in the static command table, passing
 * the remaining arguments to that row's function. An empty or unknown name prints the usage to the
 * error stream and returns 2. The same table drives the usage text, so adding a row both registers
 * a command and lists it.
 */
#include "CliCommands.h"

#include "DestroyCommand.h"
#include "EncryptCommand.h"
#include "LsCommand.h"
#include "RenameExtCommand.h"
#include "SizesCommand.h"
#include "TouchCommand.h"
#include "UnzipCommand.h"
#include "ZipCommand.h"

#include <QCoreApplication>

namespace {
void printUsage(QTextStream& stream)
{
    stream << "usage: tarnwick-cli COMMAND [ARGUMENTS...]\n"
              "       tarnwick-cli --help | --version\n";
    if (!cliCommands().isEmpty())
        stream << "\ncommands:\n";
    for (const CliCommand& command : cliCommands())
        stream << "  " << command.name << " " << command.synopsis << "\n";
}
} // namespace

const QList<CliCommand>& cliCommands()
{
    // Built once on the first call. The row order is both the --help order and the lookup order,
    // so the first row with a given name wins.
    static const QList<CliCommand> commands = {
        {"ls", "[--sort=name|size|type|modified] [--desc] PATH", runLsCommand},
        {"sizes", "DIR [--csv FILE]", runSizesCommand},
        {"encrypt", "--to DIR [--password-stdin] FILE...", runEncryptCommand},
        {"decrypt", "--to DIR [--password-stdin] FILE...", runDecryptCommand},
        {"rename-ext", "[--add] EXT FILE...", runRenameExtCommand},
        {"touch", "--date \"YYYY-MM-DD HH:MM:SS\" FILE...", runTouchCommand},
        {"destroy", "[--yes] FILE...", runDestroyCommand},
        {"zip",
         "[-r] [-p] [-0..-9] [-P PASSWORD | --password-stdin] [--span SIZE] "
         "[--update | --freshen] [--move] ARCHIVE SPEC...",
         runZipCommand},
        {"unzip",
         "[-t] [-l] [-d DIR] [-o] [-u] [-f] [-j] [-P PASSWORD | --password-stdin] ARCHIVE "
         "[ENTRY...]",
         runUnzipCommand},
    };
    return commands;
}

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // value(1) gives an empty string when only the program name is present, which leads to the 'no
    // command given' error.
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        printUsage(out);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        out << "tarnwick-cli " << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }
    for (const CliCommand& command : cliCommands())
        if (first == QLatin1String(command.name))
            return command.run(arguments.mid(2), out, err);
    if (first.isEmpty())
        err << "tarnwick-cli: no command given\n";
    else
        err << "tarnwick-cli: unknown command '" << first << "'\n";
    printUsage(err);
    return 2;
}
