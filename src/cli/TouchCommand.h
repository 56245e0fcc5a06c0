#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli touch --date "YYYY-MM-DD HH:MM:SS" FILE...: sets the files' last-modified
// time (local time, two-second resolution).
int runTouchCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
