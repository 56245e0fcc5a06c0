#pragma once

// Conversion between time_t and the DOS date and time of zip headers (local time,
// two-second steps; date in the high word, time in the low word).

#include <cstdint>
#include <ctime>

uint32_t toDosTime(time_t time);
time_t fromDosTime(uint32_t dosTime);
