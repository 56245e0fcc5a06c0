/*
 * Gives a handle with a current key over a store that all handles of the same root share. OpenKey
 * sets the path that value reads, writes and deletes use, and CloseKey clears it. On a closed
 * handle, reads give empty results and writes throw ERegistryException. Flush saves all pending
 * writes of the shared store.
 */
#include "TPRegistry.h"

#include "SettingExceptions.h"

TPRegistry::TPRegistry(RegistryRoot root) : m_store(RegistryStore::shared(root)) {}

QString TPRegistry::fullPath(const QString& key) const
{
    // A leading backslash is cut and the rest is taken from the root. For example, with A open,
    // "B" gives A\B while "\B" gives B.
    if (key.startsWith(u'\\')) {
        return key.mid(1);
    }
    return m_open ? m_path + "\\" + key : key;
}

bool TPRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = fullPath(key);
    // An empty key is only looked up, never created. When creating fails, a key that already
    // exists still counts as opened.
    const bool opened = canCreate && !key.isEmpty()
                            ? m_store.createKey(path) || m_store.hasKey(path)
                            : m_store.hasKey(path);
    // A failed open keeps the previous current key.
    if (opened) {
        m_open = true;
        m_path = path;
    }
    return opened;
}

void TPRegistry::CloseKey()
{
    m_open = false;
    m_path.clear();
}

bool TPRegistry::ValueExists(const QString& name) const
{
    return ReadValue(name).has_value();
}

quint32 TPRegistry::GetDataType(const QString& name) const
{
    const std::optional<RegistryValue> value = ReadValue(name);
    return value ? value->type : REG_NONE;
}

int TPRegistry::GetDataSize(const QString& name) const
{
    const std::optional<RegistryValue> value = ReadValue(name);
    return value ? int(value->data.size()) : -1;
}

std::optional<RegistryValue> TPRegistry::ReadValue(const QString& name) const
{
    return m_open ? m_store.value(m_path, name) : std::nullopt;
}

QStringList TPRegistry::GetValueNames() const
{
    return m_open ? m_store.valueNames(m_path) : QStringList();
}

QStringList TPRegistry::GetKeyNames() const
{
    // With no key open, the subkeys of the root are listed.
    return m_store.subKeys(m_open ? m_path : QString());
}

void TPRegistry::write(const QString& name, const RegistryValue& value)
{
    if (!m_open || !m_store.setValue(m_path, name, value)) {
        throw ERegistryException(QString("Failed to set data for '%1'").arg(name));
    }
}

void TPRegistry::WriteString(const QString& name, const QString& value)
{
    write(name, RegistryValue::text(value));
}

void TPRegistry::WriteInteger(const QString& name, qint32 value)
{
    write(name, RegistryValue::dword(quint32(value)));
}

void TPRegistry::WriteBinaryData(const QString& name, const QByteArray& data)
{
    write(name, RegistryValue::binary(data));
}

bool TPRegistry::DeleteValue(const QString& name)
{
    return m_open && m_store.deleteValue(m_path, name);
}

bool TPRegistry::DeleteKey(const QString& key)
{
    return m_store.deleteKey(fullPath(key), false);
}

void TPRegistry::Flush()
{
    QString error;
    if (!m_store.save(&error)) {
        throw ERegistryException(error);
    }
}
