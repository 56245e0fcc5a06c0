#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli rename-ext [--add] EXT FILE...: gives the files a new extension, replacing
// the current one or, with --add, appending to it. Existing files are never replaced.
int runRenameExtCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
