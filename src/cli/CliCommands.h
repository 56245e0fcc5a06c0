#pragma once

#include <QStringList>
#include <QTextStream>

// The commands of tarnwick-cli. Each command is one function taking its own arguments
// (without the command name) and the two output streams, returning the exit status:
// 0 when everything requested succeeded, 1 when anything failed, 2 for a usage error.
struct CliCommand
{
    const char* name;
    const char* synopsis;
    int (*run)(const QStringList& arguments, QTextStream& out, QTextStream& err);
};

// Every command, in the order --help lists them.
const QList<CliCommand>& cliCommands();

// Runs tarnwick-cli with the program's arguments (the program name first).
int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err);
