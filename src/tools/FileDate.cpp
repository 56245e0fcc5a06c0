/*
 * Converts local dates and times to and from a packed 32-bit file date, and uses the pair to set
 * file modification times. runFileDate packs the moment and unpacks it again, so the time written
 * is the moment rounded down to an even second. It then applies that time to each file through an
 * open descriptor with futimens.
 */
#include "FileDate.h"

#include "FileAccess.h"
#include "ToolTexts.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

std::optional<quint32> packFileDate(const QDateTime& local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    if (!local.isValid() || date.year() < 1980 || date.year() > 2099)
        return std::nullopt;
    const quint32 packedDate =
        quint32(date.year() - 1980) << 9 | quint32(date.month()) << 5 | quint32(date.day());
    const quint32 packedTime =
        quint32(time.hour()) << 11 | quint32(time.minute()) << 5 | quint32(time.second() / 2);
    // Example: 2024-03-15 13:45:31 gives date 44<<9 | 3<<5 | 15 = 22639 and time 13<<11 | 45<<5 |
    // 15 = 28079; unpacking yields 13:45:30.
    return packedDate << 16 | packedTime;
}

QDateTime unpackFileDate(quint32 packed)
{
    const quint32 date = packed >> 16;
    const quint32 time = packed & 0xFFFF;
    return QDateTime(QDate(int(date >> 9) + 1980, int(date >> 5 & 0xF), int(date & 0x1F)),
                     QTime(int(time >> 11), int(time >> 5 & 0x3F), int(time & 0x1F) * 2));
}

int runFileDate(const QStringList& files, const QDateTime& moment, const ToolCallbacks& callbacks)
{
    const std::optional<quint32> packed = packFileDate(moment.toLocalTime());
    if (!packed) {
        callbacks.fail(ToolTexts::dateOutOfRange);
        return 0;
    }
    struct timespec times[2];
    // UTIME_OMIT leaves the access time; only the modification time in times[1] changes.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(unpackFileDate(*packed).toSecsSinceEpoch());
    times[1].tv_nsec = 0;

    int changed = 0;
    for (const QString& file : files) {
        if (callbacks.stopRequested())
            break;
        FileDescriptor handle(openRegularForWriting(QFile::encodeName(file), O_WRONLY));
        // close() is part of the test, so a failed close counts as a failure and is reported.
        if (handle.isOpen() && futimens(handle.get(), times) == 0 && handle.close())
            ++changed;
        else
            callbacks.fail(ToolTexts::unableToSetDate + QFileInfo(file).fileName());
    }
    return changed;
}
