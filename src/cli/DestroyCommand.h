#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli destroy [--yes] FILE...: overwrites each file ten times and deletes it,
// after a question (and a second one for files with other hard links) unless --yes answers
// them all.
int runDestroyCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
