/*
 * Shared body of encrypt and decrypt, which differ only in the mode passed in. It parses --to,
 * --password-stdin and file names, checks that the destination is a folder, and reads the pass
 * phrase, asking for it twice when encrypting from the terminal. It then checks each file's source
 * folder against the destination before runFileCipher runs. Usage problems and failed checks
 * return 2; after the run the summary goes to out, and any failed file makes the status 1.
 */
#include "EncryptCommand.h"

#include "ToolCommandSupport.h"
#include "tools/FileAccess.h"
#include "tools/FileCipher.h"

#include <QFileInfo>

namespace {
int runCipherCommand(CipherMode mode, const QStringList& arguments, QTextStream& out,
                     QTextStream& err)
{
    const char* command = mode == CipherMode::Encrypt ? "encrypt" : "decrypt";
    QString destination;
    bool fromStdin = false;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--to")) {
            // The pre-increment makes the folder the next argument, so '--to' as the last argument
            // is a usage error.
            if (++i == arguments.size())
                return ToolCommandSupport::usageError(err, command, "--to needs a folder");
            destination = arguments.at(i);
        } else if (argument == QLatin1String("--password-stdin")) {
            fromStdin = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return ToolCommandSupport::usageError(err, command, "unknown option " + argument);
        } else {
            files << argument;
        }
    }
    if (destination.isEmpty())
        return ToolCommandSupport::usageError(err, command, "no destination folder (--to DIR)");
    if (files.isEmpty())
        return ToolCommandSupport::usageError(err, command, "no files given");
    if (!QFileInfo(destination).isDir()) {
        err << "tarnwick-cli " << command << ": not a folder: " << destination << "\n";
        return 2;
    }
    QString passPhrase;
    if (!ToolCommandSupport::readPassPhrase(fromStdin, mode == CipherMode::Encrypt, err,
                                            passPhrase))
        return 2;
    // The checks below run only on the list returned by withoutFolders, which is the same list
    // passed to runFileCipher.
    files = withoutFolders(files);
    // A single failing check stops the whole command with status 2, before runFileCipher is
    // called.
    for (const QString& file : files) {
        const QString check =
            checkCipherRun(mode, passPhrase, QFileInfo(file).absolutePath(), destination);
        if (!check.isEmpty()) {
            err << check << "\n";
            return 2;
        }
    }

    ToolCallbacks callbacks;
    callbacks.error = [&err](const QString& message) {
        err << message << Qt::endl;
    };
    const CipherResult result = runFileCipher(mode, passPhrase, files, destination, callbacks);
    out << CipherTexts::summary(mode, result.succeeded) << "\n";
    return result.failed > 0 ? 1 : 0;
}
} // namespace

int runEncryptCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runCipherCommand(CipherMode::Encrypt, arguments, out, err);
}

int runDecryptCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return runCipherCommand(CipherMode::Decrypt, arguments, out, err);
}
