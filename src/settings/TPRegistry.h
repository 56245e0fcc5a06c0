#pragma once

#include "platform/Registry.h"

// A registry key handle of the settings components: a root hive, the current key and its
// path. Writes go to the shared store of the root and reach the hive file on Flush().
class TPRegistry
{
public:
    explicit TPRegistry(RegistryRoot root = RegistryRoot::CurrentUser);

    // A key starting with "\" is taken from the root, any other from the current key when
    // one is open. On success the key becomes the current key.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    QString CurrentPath() const { return m_path; }

    bool ValueExists(const QString& name) const;
    // REG_NONE when the value does not exist.
    quint32 GetDataType(const QString& name) const;
    // Bytes of the value's data; -1 when it does not exist.
    int GetDataSize(const QString& name) const;
    std::optional<RegistryValue> ReadValue(const QString& name) const;
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;
    bool HasSubKeys() const { return !GetKeyNames().isEmpty(); }

    // Raise ERegistryException "Failed to set data for '<name>'" when the write fails.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, qint32 value);
    void WriteBinaryData(const QString& name, const QByteArray& data);
    bool DeleteValue(const QString& name);
    // Deletes a key below the current one (or from the root when none is open); keys that
    // hold subkeys are refused.
    bool DeleteKey(const QString& key);

    // Saves the writes to the hive file; raises ERegistryException when that fails.
    void Flush();

private:
    QString fullPath(const QString& key) const;
    void write(const QString& name, const RegistryValue& value);

    RegistryStore& m_store;
    bool m_open = false;
    QString m_path;
};
