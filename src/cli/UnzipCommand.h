#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli unzip: extracts, tests or lists an archive through the zip component.
int runUnzipCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
