/*
 * Names a shell location either by a special-folder number or by an owned copy of an id list, and
 * calls OnChange when the named location changes. IdList fetches a special folder's list on first
 * use. SetIdList, SetPath and Assign switch kinds and free the previous list. WriteData and
 * ReadData use a byte format with a kind byte, then either the folder number or a little-endian
 * size followed by the list's bytes.
 */
#include "ShellLocator.h"

#include "UPTShellUtils.h"

#include <QtEndian>

#include <cstring>

TPTShellLocator::~TPTShellLocator()
{
    ShellFree(m_idList);
}

void TPTShellLocator::changed()
{
    if (OnChange)
        OnChange(*this);
}

PCItemIDList TPTShellLocator::IdList()
{
    // The special folder's list is fetched on first use and kept while the kind stays special.
    if (m_kind == lkSpecialFolder && !m_idList)
        m_idList = GetSpecialFolderIdList(m_specialFolder);
    return m_idList;
}

void TPTShellLocator::SetIdList(PCItemIDList list)
{
    const TLocatorKind oldKind = m_kind;
    m_kind = lkIdList;
    // Leaving the special-folder kind is always a change; otherwise a failed compare does not
    // count as one.
    bool isChange = oldKind == lkSpecialFolder;
    if (m_idList) {
        const int order = CompareIdLists(m_idList, list);
        isChange = isChange || (order != 0 && order != CompareFailed);
    } else {
        // The empty list is the desktop too, which a locator without a list already names.
        isChange = isChange || IdListSize(list) > 2;
    }
    ShellFree(m_idList);
    // Null and lists of 2 bytes or fewer are stored as null, which is what the no-list case above
    // compares against.
    m_idList = list && IdListSize(list) > 2 ? CopyIdList(nullptr, list) : nullptr;
    if (isChange)
        changed();
}

void TPTShellLocator::SetPath(const QString& path)
{
    IdListPtr list(PathToIdList(path));
    // SetIdList stores its own copy, so the temporary list is freed when `list` goes out of scope.
    SetIdList(list.get());
}

QString TPTShellLocator::Path()
{
    return IdListToPath(IdList());
}

bool TPTShellLocator::IsEqual(const TPTShellLocator& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (this == &other)
        return true;
    if (m_kind == lkIdList)
        return CompareIdLists(m_idList, other.m_idList) == 0;
    return m_specialFolder == other.m_specialFolder;
}

void TPTShellLocator::Assign(const TPTShellLocator* source)
{
    if (!source) {
        // With no list held, a null source changes nothing and OnChange is not called.
        if (m_idList) {
            ShellFree(m_idList);
            m_idList = nullptr;
            m_kind = lkIdList;
            changed();
        }
        return;
    }
    if (IsEqual(*source))
        return;
    ShellFree(m_idList);
    m_idList = nullptr;
    m_kind = source->m_kind;
    if (m_kind == lkSpecialFolder)
        m_specialFolder = source->m_specialFolder;
    else
        m_idList = CopyIdList(nullptr, source->m_idList);
    changed();
}

QByteArray TPTShellLocator::WriteData() const
{
    QByteArray data;
    if (m_kind == lkSpecialFolder) {
        data.append(char(1));
        // A special folder is written as exactly two bytes, with the folder number cut to one
        // byte.
        data.append(char(m_specialFolder));
        return data;
    }
    const int size = IdListSize(m_idList);
    data.append(char(0));
    quint32 le = qToLittleEndian(quint32(size));
    data.append(reinterpret_cast<const char*>(&le), sizeof le);
    if (size > 0)
        data.append(reinterpret_cast<const char*>(m_idList), size);
    return data;
}

bool TPTShellLocator::ReadData(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    if (data.isEmpty())
        return false;
    // Any nonzero first byte means a special folder, and the data must then be exactly 2 bytes
    // long.
    if (bytes[0] != 0) {
        if (data.size() != 2)
            return false;
        ShellFree(m_idList);
        m_idList = nullptr;
        m_kind = lkSpecialFolder;
        m_specialFolder = bytes[1];
        return true;
    }
    if (data.size() < 5)
        return false;
    const quint32 size = qFromLittleEndian<quint32>(bytes + 1);
    // The declared size must equal the bytes after the 5-byte header, and the list must measure to
    // that same size; any failed check leaves the locator unchanged.
    if (quint64(data.size()) - 5 != size)
        return false;
    if (size > 0 && CheckedIdListSize(bytes + 5, size) != size)
        return false;
    ShellFree(m_idList);
    m_idList = nullptr;
    if (size == 0) {
        m_kind = lkSpecialFolder;
        m_specialFolder = 0;
        return true;
    }
    m_kind = lkIdList;
    m_idList = static_cast<PItemIDList>(ShellAlloc(size));
    std::memcpy(m_idList, bytes + 5, size);
    return true;
}
