/*
 * Works out the type text shown for items and formats their size and date texts. A content type
 * comes from the MIME database, by the name's extension first and by reading the contents only
 * when the extension matches nothing and a path is given. TypeTextOfIdList decodes the last ID of
 * an absolute list and chooses by kind: drives get a fixed text, files use the status stored in
 * the ID, and trash items are stat'ed on disk before the same file typing is applied.
 */
#include "FileTypes.h"

#include "ShellFolder.h"

#include <QFile>
#include <QLocale>
#include <QMimeDatabase>

#include <fcntl.h>

QMimeType ContentTypeOfFile(QByteArrayView name, const FileStat& stat, const QByteArray& path)
{
    // One database serves every call; it is built on first use.
    static const QMimeDatabase database;
    if (stat.isFolder())
        return database.mimeTypeForName(QStringLiteral("inode/directory"));
    // Checked before the name, so a link whose target is gone always gets the symlink type,
    // whatever extension its name has.
    if (stat.flags & FileStat::Dangling)
        return database.mimeTypeForName(QStringLiteral("inode/symlink"));
    const QMimeType byName = database.mimeTypeForFile(QFile::decodeName(name.toByteArray()),
                                                      QMimeDatabase::MatchExtension);
    // A default result (application/octet-stream) means no extension matched. Only then, and only
    // when a path is given, are the contents opened, so most items are typed without reading them.
    if (!byName.isDefault() || path.isEmpty())
        return byName;
    return database.mimeTypeForFile(QFile::decodeName(path), QMimeDatabase::MatchContent);
}

QString TypeTextOfFile(QByteArrayView name, const FileStat& stat, const QByteArray& path)
{
    return ContentTypeOfFile(name, stat, path).comment();
}

QString DriveTypeText(DriveType type)
{
    switch (type) {
    case DriveType::Removable:
        return QStringLiteral("Removable Disk");
    case DriveType::Remote:
        return QStringLiteral("Network Drive");
    case DriveType::CdRom:
        return QStringLiteral("CD Drive");
    case DriveType::RamDisk:
        return QStringLiteral("RAM Disk");
    default:
        return QStringLiteral("Local Disk");
    }
}

QString TypeTextOfIdList(PCItemIDList absIdList)
{
    // An empty list has no last ID to decode, so it gets no type text.
    if (!absIdList || IdSize(absIdList) == 0)
        return {};
    ItemIdView view;
    if (!DecodeItemId(LastId(absIdList), view))
        return {};
    switch (view.kind) {
    case ItemKind::Drive:
        return DriveTypeText(GetDriveType(QFile::decodeName(view.name.toByteArray())));
    case ItemKind::File:
        return TypeTextOfFile(view.name, view.stat, NativePathFromIdList(absIdList));
    case ItemKind::TrashItem: {
        FileStat stat;
        const QByteArray path = NativePathFromIdList(absIdList);
        // A trash item that cannot be stat'ed gets no type text rather than a guessed one.
        if (StatItem(AT_FDCWD, path.constData(), false, stat) != 0)
            return {};
        return TypeTextOfFile(view.name, stat, path);
    }
    default:
        return {};
    }
}

QString FormatSizeKB(quint64 bytes)
{
    // Rounds up any partial kilobyte: 0 bytes give 0KB, 1 and 1024 give 1KB, and 1025 gives 2KB.
    const quint64 kilobytes = bytes / 1024 + (bytes % 1024 ? 1 : 0);
    return QStringLiteral("%1KB").arg(QLocale().toString(kilobytes));
}

QString FormatShortDateTime(const QDateTime& time)
{
    // Converted first, so that the date and the time both show the local clock rather than the
    // zone the value carries.
    const QDateTime local = time.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}
