#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli ls [--sort=name|size|type|modified] [--desc] PATH: lists a folder through the
// namespace, one line per item (name, size, type and modified texts separated by tabs), in
// the order the list control sorts it. Control characters in names are written as C escapes
// so that every item stays on one line.
int runLsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
