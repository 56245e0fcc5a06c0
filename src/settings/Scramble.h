#pragma once

#include <QByteArray>
#include <QString>

// The scrambled form of settings marked Encrypted: a random start byte, then each plain byte added
// to a running sum modulo 255 and XORed with the setting's unique name, repeated. The sum
// stays modulo 255 so that values already stored this way read back the same (a plain
// byte 255 reads back as 0).
QByteArray Scramble(const QByteArray& plain, const QString& key, quint8 startByte);
QByteArray Unscramble(const QByteArray& stored, const QString& key);
