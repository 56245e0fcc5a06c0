#include "ExtendedFloat.h"

#include <QtEndian>
#include <cmath>
#include <limits>

namespace {
const int bias = 16383;
const quint16 maxExponent = 0x7fff;
const quint64 integerBit = quint64(1) << 63;
} // namespace

QByteArray ExtendedFromDouble(double value)
{
    quint16 signAndExponent = std::signbit(value) ? 0x8000 : 0;
    quint64 mantissa = 0;
    if (std::isnan(value)) {
        signAndExponent |= maxExponent;
        mantissa = integerBit | (integerBit >> 1);
    } else if (std::isinf(value)) {
        signAndExponent |= maxExponent;
        mantissa = integerBit;
    } else if (value != 0) {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent); // in [0.5, 1)
        // 53 significant bits fit the 64-bit mantissa exactly; subnormal doubles are
        // normal numbers in the wider exponent range.
        mantissa = quint64(std::ldexp(fraction, 64));
        signAndExponent |= quint16(exponent - 1 + bias);
    }
    QByteArray bytes(10, '\0');
    qToLittleEndian(mantissa, bytes.data());
    qToLittleEndian(signAndExponent, bytes.data() + 8);
    return bytes;
}

double DoubleFromExtended(const QByteArray& bytes)
{
    if (bytes.size() < 10) {
        return 0;
    }
    const quint64 mantissa = qFromLittleEndian<quint64>(bytes.constData());
    const quint16 signAndExponent = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const bool negative = signAndExponent & 0x8000;
    const int exponent = signAndExponent & maxExponent;
    double magnitude = 0;
    if (exponent == maxExponent) {
        magnitude = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::quiet_NaN();
    } else {
        // The conversion of the 64-bit mantissa rounds once to nearest; scaling by a power
        // of two is exact unless the result leaves the double range.
        magnitude = std::ldexp(double(mantissa), (exponent == 0 ? 1 : exponent) - bias - 63);
    }
    return negative ? -magnitude : magnitude;
}
