/*
 * Keeps the start byte as the first stored byte, then stores each plain byte's running sum modulo
 * 255, XORed with the Latin-1 key byte at the same position, cycling. Unscramble removes the XOR
 * and subtracts the previous sum.
 */
#include "Scramble.h"

namespace {
quint8 keyByte(const QByteArray& key, qsizetype index)
{
    return key.isEmpty() ? 0 : quint8(key[index % key.size()]);
}
} // namespace

QByteArray Scramble(const QByteArray& plain, const QString& key, quint8 startByte)
{
    const QByteArray k = key.toLatin1();
    QByteArray stored(1, char(startByte));
    int sum = startByte;
    for (qsizetype j = 0; j < plain.size(); ++j) {
        sum = (sum + quint8(plain[j])) % 255;
        stored.append(char(sum ^ keyByte(k, j)));
    }
    return stored;
}

QByteArray Unscramble(const QByteArray& stored, const QString& key)
{
    const QByteArray k = key.toLatin1();
    QByteArray plain;
    if (stored.isEmpty()) {
        return plain;
    }
    int previous = quint8(stored[0]);
    for (qsizetype j = 1; j < stored.size(); ++j) {
        const int x = quint8(stored[j]) ^ keyByte(k, j - 1);
        // Adding 255 keeps the difference non-negative: start 10, plain 5 and 250 store sums 15
        // and 10, and (10 - 15 + 255) % 255 gives 250 back.
        plain.append(char((x - previous + 255) % 255));
        previous = x;
    }
    return plain;
}
