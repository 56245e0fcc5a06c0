#pragma once

#include <QByteArray>

// The 10-byte extended float of stored values (sign, 15-bit exponent biased by 16383,
// 64-bit mantissa with an explicit integer bit, little-endian), converted by its bits so
// that the result does not depend on the compiler's long double.
QByteArray ExtendedFromDouble(double value);
// Reads the first 10 bytes; rounds to the nearest double.
double DoubleFromExtended(const QByteArray& bytes);
