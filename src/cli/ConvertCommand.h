#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli convert: converts pictures to another format in a destination folder.
int runConvertCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
