#pragma once

#include "IdList.h"
#include "ItemId.h"
#include "Volumes.h"

#include <QDateTime>
#include <QMimeType>
#include <QString>

// Content types, type texts and the size and date texts of items.

// The content type of a file-system item: by its name first; by its contents only when the
// name says nothing and a path to read is given. Folders and dangling links have their own.
QMimeType ContentTypeOfFile(QByteArrayView name, const FileStat& stat, const QByteArray& path);

// The description of that content type, the type text of lists.
QString TypeTextOfFile(QByteArrayView name, const FileStat& stat, const QByteArray& path);

// The type text of any absolute list (contents read when the name says nothing); empty for
// virtual folders.
QString TypeTextOfIdList(PCItemIDList absIdList);

// "Local Disk", "Removable Disk" and so on.
QString DriveTypeText(DriveType type);

// Kilobytes rounded up, with the locale's thousands separators: 1,234,567 bytes give
// "1,206KB".
QString FormatSizeKB(quint64 bytes);

// Local time in the user's short date format, a blank, and the short time format.
QString FormatShortDateTime(const QDateTime& time);
