#pragma once

#include <QString>
#include <QTextStream>

// What the file-tool commands of tarnwick-cli share: usage errors and questions and pass
// phrases read from the standard input or the terminal.
namespace ToolCommandSupport {
// Prints "tarnwick-cli COMMAND: message" and the command's usage; returns 2.
int usageError(QTextStream& err, const char* command, const QString& message);

// One line of the standard input without its line end; false at the end of the input.
bool readLine(QString& line);

// Asks a yes/no question on err and reads the answer from the standard input; only an
// answer starting with y or Y counts as yes.
bool askYesNo(QTextStream& err, const QString& question);

// The pass phrase: the first line of the standard input, or typed at the terminal without
// echo (twice when confirm is set). False with a message on err when none can be had.
bool readPassPhrase(bool fromStdin, bool confirm, QTextStream& err, QString& passPhrase);
} // namespace ToolCommandSupport
