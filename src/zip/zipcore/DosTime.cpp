#include "DosTime.h"

uint32_t toDosTime(time_t time)
{
    struct tm local;
    if (!localtime_r(&time, &local) || local.tm_year < 80)
        return (1 << 21) | (1 << 16); // 1980-01-01, the earliest DOS date
    if (local.tm_year > 207)
        local.tm_year = 207;
    // Rounded up to the next even second, so that a file never looks newer than its entry.
    const int seconds = local.tm_sec >= 58 ? 58 : local.tm_sec + (local.tm_sec & 1);
    const uint32_t date =
        uint32_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const uint32_t clock = uint32_t((local.tm_hour << 11) | (local.tm_min << 5) | (seconds >> 1));
    return (date << 16) | clock;
}

time_t fromDosTime(uint32_t dosTime)
{
    struct tm local = {};
    local.tm_year = int((dosTime >> 25) & 0x7F) + 80;
    local.tm_mon = int((dosTime >> 21) & 0x0F) - 1;
    local.tm_mday = int((dosTime >> 16) & 0x1F);
    local.tm_hour = int((dosTime >> 11) & 0x1F);
    local.tm_min = int((dosTime >> 5) & 0x3F);
    local.tm_sec = int((dosTime & 0x1F) * 2);
    local.tm_isdst = -1;
    return mktime(&local);
}
