/*
 * Turns setting values into registry data and back, and saves or loads one setting at a time
 * through a TPRegistry. payload gives a value's bytes, and EncodeBinaryValue puts the kind number
 * in front for REG_BINARY storage. EncodeScrambled also puts the length-prefixed check text first
 * and scrambles the result with the setting's unique name. Reader parses these byte sequences with
 * bounds checks, and decodePayload rebuilds values from them. LocateSetting maps a setting to a
 * key and value name, which SaveSettingToRegistry and LoadSettingFromRegistry use to choose
 * REG_SZ, REG_DWORD or binary storage by kind.
 */
#include "SettingStorage.h"

#include "ExtendedFloat.h"
#include "Scramble.h"
#include "TPRegistry.h"
#include "TPSetting.h"

#include <QRandomGenerator>
#include <QtEndian>

namespace {
// Written with its length ahead of the kind, so decoding can tell when the bytes did not
// unscramble correctly.
const QByteArray checkText = "TPSOK";

// Always 4 bytes in little-endian order, whatever the host's byte order.
void appendInt(QByteArray& bytes, qint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendText(QByteArray& bytes, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    appendInt(bytes, qint32(utf8.size()));
    bytes.append(utf8);
}

// The value's bytes after its kind number, as the scrambled form stores them.
QByteArray payload(const TPSettingValue& value)
{
    QByteArray bytes;
    switch (value.kind) {
    case pvkString:
    case pvkVariant:
    case pvkStrings:
        appendText(bytes, value.text);
        break;
    case pvkInteger:
        appendInt(bytes, value.integer);
        break;
    case pvkFloat:
    case pvkDateTime:
        // Float and date-time use ExtendedFromDouble; decodePayload reads them back as exactly 10
        // bytes.
        bytes = ExtendedFromDouble(value.number);
        break;
    case pvkBoolean:
        bytes.append(char(value.boolean ? 1 : 0));
        break;
    // Kinds 0, 8 and 9 have no payload bytes.
    default:
        break;
    }
    return bytes;
}

// Reads from a position of a byte array; every read fails once the bytes run out.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    std::optional<qint32> integer()
    {
        // Fails without moving the position when fewer than 4 bytes remain.
        if (m_bytes.size() - m_pos < 4) {
            return std::nullopt;
        }
        const qint32 value = qFromLittleEndian<qint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return value;
    }
    std::optional<QByteArray> bytes(qint64 count)
    {
        // A negative count, as a damaged length prefix can give, is refused like a count past the
        // end.
        if (count < 0 || m_bytes.size() - m_pos < count) {
            return std::nullopt;
        }
        const QByteArray part = m_bytes.mid(m_pos, count);
        m_pos += count;
        return part;
    }
    std::optional<QString> text()
    {
        const std::optional<qint32> length = integer();
        const std::optional<QByteArray> utf8 = length ? bytes(*length) : std::nullopt;
        return utf8 ? std::optional<QString>(QString::fromUtf8(*utf8)) : std::nullopt;
    }

private:
    // Holds a reference, so the byte array must outlive the Reader.
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// Decodes the payload of a kind; text and integer kinds only where the form allows them.
std::optional<TPSettingValue> decodePayload(qint32 kind, Reader& reader, bool textAndInteger)
{
    switch (kind) {
    case pvkString:
    case pvkInteger:
        // Text and integer kinds appear only in the scrambled form; unscrambled they are stored as
        // REG_SZ and REG_DWORD, so in a REG_BINARY they are rejected.
        if (!textAndInteger) {
            return std::nullopt;
        }
        if (kind == pvkInteger) {
            const std::optional<qint32> value = reader.integer();
            return value ? std::optional(TPSettingValue::ofInteger(*value)) : std::nullopt;
        }
        // A string reads its text like kinds 6 and 7 and keeps kind 1.
        [[fallthrough]];
    case pvkVariant:
    case pvkStrings: {
        const std::optional<QString> text = reader.text();
        return text ? std::optional(TPSettingValue::ofText(*text, TPValueKind(kind)))
                    : std::nullopt;
    }
    case pvkFloat:
    case pvkDateTime: {
        const std::optional<QByteArray> bytes = reader.bytes(10);
        return bytes ? std::optional(
                           TPSettingValue::ofNumber(DoubleFromExtended(*bytes), TPValueKind(kind)))
                     : std::nullopt;
    }
    case pvkBoolean: {
        const std::optional<QByteArray> bytes = reader.bytes(1);
        return bytes ? std::optional(TPSettingValue::ofBoolean(bytes->at(0) != 0)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
} // namespace

QByteArray EncodeBinaryValue(const TPSettingValue& value)
{
    // Kinds 1 and 2 are written as REG_SZ and REG_DWORD, and 0, 8 and 9 have no stored form, so
    // they give an empty array.
    if (value.kind < pvkFloat || value.kind > pvkStrings) {
        return {};
    }
    QByteArray bytes;
    appendInt(bytes, value.kind);
    return bytes + payload(value);
}

std::optional<TPSettingValue> DecodeBinaryValue(const QByteArray& data)
{
    Reader reader(data);
    const std::optional<qint32> kind = reader.integer();
    return kind ? decodePayload(*kind, reader, false) : std::nullopt;
}

QByteArray EncodeScrambled(const TPSettingValue& value, const QString& uniqueName, quint8 startByte)
{
    QByteArray plain;
    appendInt(plain, qint32(checkText.size()));
    plain += checkText;
    appendInt(plain, value.kind);
    plain += payload(value);
    return Scramble(plain, uniqueName, startByte);
}

TPSettingValue DecodeScrambled(const QByteArray& stored, const QString& uniqueName)
{
    const QByteArray plain = Unscramble(stored, uniqueName);
    Reader reader(plain);
    const std::optional<qint32> checkLength = reader.integer();
    // A wrong name or damaged bytes fail here and give an empty value; a missing check text
    // compares unequal too.
    if (!checkLength || *checkLength != checkText.size() || reader.bytes(5) != checkText) {
        return {};
    }
    const std::optional<qint32> kind = reader.integer();
    const std::optional<TPSettingValue> value =
        kind ? decodePayload(*kind, reader, true) : std::nullopt;
    // An unknown kind or too few payload bytes also give the empty value.
    return value.value_or(TPSettingValue());
}

SettingLocation LocateSetting(const TPSetting& setting, const QString& collectionKey)
{
    // A named setting is stored under that name directly in the collection key.
    if (!setting.Name.isEmpty()) {
        return {collectionKey, setting.Name};
    }
    // Otherwise the bound property's path gives the location: "Form1.Edit1.Text" under key K
    // becomes key K\Form1\Edit1 and value name Text; a one-part path stays in K itself.
    QStringList parts = setting.BoundProperty.split(u'.');
    const QString valueName = parts.takeLast();
    return {parts.isEmpty() ? collectionKey : collectionKey + "\\" + parts.join(u'\\'), valueName};
}

void SaveSettingToRegistry(TPSetting& setting, TPRegistry& registry, const QString& collectionKey,
                           bool saveAll)
{
    // Settings with a RelAppSetting are neither saved nor loaded here.
    if (!setting.RelAppSetting.isEmpty()) {
        return;
    }
    const bool changed = setting.changedSinceLoad();
    const SettingLocation where = LocateSetting(setting, collectionKey);
    const TPSettingValue& value = setting.value();
    if (changed || saveAll) {
        registry.OpenKey("\\" + where.key, true);
        if (setting.Encrypted) {
            // A fresh random start byte each save makes the stored bytes differ between saves of
            // the same value; decoding needs no record of it because it is the first stored byte.
            const auto startByte = quint8(QRandomGenerator::global()->bounded(256));
            registry.WriteBinaryData(where.valueName,
                                     EncodeScrambled(value, setting.UniqueName(), startByte));
        } else if (value.kind == pvkString) {
            registry.WriteString(where.valueName, value.text);
        } else if (value.kind == pvkInteger) {
            registry.WriteInteger(where.valueName, value.integer);
        } else if (value.kind != pvkNone) {
            registry.WriteBinaryData(where.valueName, EncodeBinaryValue(value));
        }
        registry.CloseKey();
        return;
    }
    // Unchanged and not saving all, the stored value is removed, so the registry holds only
    // changed settings.
    if (registry.OpenKey("\\" + where.key, false)) {
        registry.DeleteValue(where.valueName);
        const bool empty = registry.GetValueNames().isEmpty();
        registry.CloseKey();
        if (empty) {
            // Refused while the key holds subkeys, so no other setting's value goes with it.
            registry.DeleteKey("\\" + where.key);
        }
    }
}

void LoadSettingFromRegistry(TPSetting& setting, TPRegistry& registry, const QString& collectionKey)
{
    if (!setting.RelAppSetting.isEmpty()) {
        return;
    }
    const SettingLocation where = LocateSetting(setting, collectionKey);
    if (!registry.OpenKey("\\" + where.key, false)) {
        return;
    }
    const std::optional<RegistryValue> stored = registry.ReadValue(where.valueName);
    // The key is closed before the value is applied, whatever happens next.
    registry.CloseKey();
    if (!stored) {
        return;
    }
    if (setting.Encrypted) {
        setting.setValue(DecodeScrambled(stored->data, setting.UniqueName()));
        return;
    }
    // Text is applied through setAsString and so converted to the setting's own kind. A REG_DWORD
    // must be exactly 4 bytes. Other registry types and undecodable binaries leave the setting
    // unchanged.
    if (stored->type == REG_SZ) {
        setting.setAsString(stored->toText());
    } else if (stored->type == REG_DWORD && stored->data.size() == 4) {
        setting.setAsInteger(qFromLittleEndian<qint32>(stored->data.constData()));
    } else if (stored->type == REG_BINARY) {
        if (const std::optional<TPSettingValue> value = DecodeBinaryValue(stored->data)) {
            setting.setValue(*value);
        }
    }
}
