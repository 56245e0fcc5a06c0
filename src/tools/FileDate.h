#pragma once

#include "ToolCallbacks.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

// Sets the last-modified time of files to one moment, with the two-second resolution of a
// packed file date: date in the high 16 bits (bits 15-9 year minus 1980, 8-5 month, 4-0 day),
// time in the low 16 bits (15-11 hour, 10-5 minute, 4-0 seconds divided by 2, rounded down).

// The packed form of a local date and time; none for years before 1980 or from 2100 on.
std::optional<quint32> packFileDate(const QDateTime& local);
// The local date and time a packed value stands for (invalid for an impossible value).
QDateTime unpackFileDate(quint32 packed);

// Sets each file's last-modified time to the packed form of the moment, read as local
// time; creation and access times stay. A moment outside 1980 to 2099 changes nothing and
// reports ToolTexts::dateOutOfRange. Each file that cannot be opened for writing or whose
// time cannot be set reports "Unable to set date/time for file " and its name; the others
// are still changed. Returns the number of files changed.
int runFileDate(const QStringList& files, const QDateTime& moment,
                const ToolCallbacks& callbacks = {});
