#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

// Registry data types as stored in a hive; the numbers are those of the export format's
// hex(n) notation.
enum RegistryType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

// One value's type and bytes. Text types (REG_SZ, REG_EXPAND_SZ) hold UTF-8 without a
// terminator; REG_DWORD holds 4 little-endian bytes; other types their raw bytes.
struct RegistryValue
{
    quint32 type = REG_NONE;
    QByteArray data;

    static RegistryValue text(const QString& text, quint32 type = REG_SZ);
    static RegistryValue dword(quint32 value);
    static RegistryValue binary(const QByteArray& data);
    QString toText() const { return QString::fromUtf8(data); }
    bool operator==(const RegistryValue&) const = default;
};

// An in-memory registry hive: keys addressed by paths whose parts are separated by "\",
// values addressed by key path and name. Key and value names compare without regard to
// ASCII case and keep the spelling they were created with. The empty value name is the
// key's default value. Reads and writes the registry export text format.
class RegistryHive
{
public:
    // True for a key or value name that the text format can hold.
    static bool isValidName(const QString& name);

    bool hasKey(const QString& path) const;
    // Creates the key and every missing key above it. False for an invalid path.
    bool createKey(const QString& path);
    // Deletes the key; with subkeys only when recursive is true.
    bool deleteKey(const QString& path, bool recursive);
    QStringList subKeys(const QString& path) const;
    QStringList valueNames(const QString& path) const;
    std::optional<RegistryValue> value(const QString& path, const QString& name) const;
    // The key must exist.
    bool setValue(const QString& path, const QString& name, const RegistryValue& value);
    bool deleteValue(const QString& path, const QString& name);

    // The export text; parse(toText()) gives an equal hive.
    QByteArray toText() const;
    // Parses export text; on failure returns nothing and describes the fault in error.
    static std::optional<RegistryHive> parse(const QByteArray& text, QString* error = nullptr);

    bool operator==(const RegistryHive&) const = default;

private:
    struct Entry
    {
        QString name;
        RegistryValue value;
        bool operator==(const Entry&) const = default;
    };
    struct Key
    {
        QString path;
        QList<Entry> values;
        bool operator==(const Key&) const = default;
    };

    const Key* findKey(const QString& path) const;
    Key* findKey(const QString& path);

    // Keyed by the lower-cased path, so a prefix range holds exactly a key's subtree.
    std::map<QString, Key> m_keys;
};
