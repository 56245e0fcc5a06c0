#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli zip: adds files to an archive through the zip component.
int runZipCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
