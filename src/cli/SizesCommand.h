#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli sizes DIR [--csv FILE]: the folder-size report of DIR as a table, and
// optionally its comma-separated export.
int runSizesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
