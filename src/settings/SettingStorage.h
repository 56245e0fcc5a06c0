#pragma once

#include "SettingValue.h"

#include <QByteArray>
#include <QString>
#include <optional>

class TPRegistry;
class TPSetting;

// How one setting is stored in the registry: a REG_SZ for text, a REG_DWORD for integers,
// and a REG_BINARY that starts with the kind as a 32-bit little-endian number for the other
// kinds; settings marked Encrypted as a scrambled REG_BINARY. Text inside binary values is
// UTF-8 with a 32-bit byte count in front.

// The binary value of kinds 3 to 7; empty for the kinds stored otherwise.
QByteArray EncodeBinaryValue(const TPSettingValue& value);
// Reads a binary value; nothing when its kind is unknown or its bytes are too few.
std::optional<TPSettingValue> DecodeBinaryValue(const QByteArray& data);
// The scrambled form of a value with the given start byte, and back (an empty value when the
// bytes do not unscramble to the check text).
QByteArray EncodeScrambled(const TPSettingValue& value, const QString& uniqueName,
                           quint8 startByte);
TPSettingValue DecodeScrambled(const QByteArray& stored, const QString& uniqueName);

// The key (below the collection key) and value name of a setting.
struct SettingLocation
{
    QString key;
    QString valueName;
};
SettingLocation LocateSetting(const TPSetting& setting, const QString& collectionKey);

// Writes a setting under the collection key: always when saveAll is set or the setting
// changed since it was loaded; otherwise its stored value is removed, and its key with it
// when that leaves the key without values or subkeys.
void SaveSettingToRegistry(TPSetting& setting, TPRegistry& registry, const QString& collectionKey,
                           bool saveAll);
// Reads a setting; missing or unreadable values leave it as it is.
void LoadSettingFromRegistry(TPSetting& setting, TPRegistry& registry,
                             const QString& collectionKey);
