/*
 * Holds one shell-list item and caches what is shown for it. The absolute id list, path, display
 * name, size, type and modified texts, per-column detail texts and icon index are each built on
 * first request from the relative id list and the list's folder, and kept until ResetCache clears
 * them. Attributes and the flag tests built on them query the list's shell folder on every call
 * instead. The item owns both id lists and frees them with ShellFree.
 */
#include "ShellListData.h"

#include "ShellControlUtils.h"
#include "ShellList.h"
#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"
#include "platform/Volumes.h"

TPTShListData::TPTShListData(TPTCustomShellList* list, PItemIDList relIdList,
                             std::uint32_t attributes)
    : m_list(list), m_relIdList(relIdList), m_acceptedAttributes(attributes)
{}

TPTShListData::~TPTShListData()
{
    ShellFree(m_absIdList);
    ShellFree(m_relIdList);
}

PCItemIDList TPTShListData::AbsIdList()
{
    if (!m_absIdList)
        m_absIdList = ConcatIdLists(nullptr, m_list->FolderIdList(), m_relIdList);
    return m_absIdList;
}

std::uint32_t TPTShListData::Attributes()
{
    // The mask goes in as the set of attributes asked for and the folder narrows it to those the
    // item has. A missing folder or a failed query yields 0, so IsFolder, CanRename and IsLink all
    // read false.
    std::uint32_t asked = 0xF00F0037;
    const QString path = Path();
    // Asking a removable drive whether it is writable may spin it up.
    if (path.size() > 3 && GetDriveType(path) == DriveType::Removable)
        asked &= ~SFGAO::READONLY;
    ShellFolder* folder = m_list->GetShellFolder();
    PCItemIDList item = m_relIdList;
    if (!folder || FAILED(folder->GetAttributesOf(1, &item, asked)))
        return 0;
    return asked;
}

bool TPTShListData::IsFolder()
{
    return Attributes() & SFGAO::FOLDER;
}

bool TPTShListData::CanRename()
{
    return Attributes() & SFGAO::CANRENAME;
}

bool TPTShListData::IsLink()
{
    // Shortcuts are symbolic links here.
    return Attributes() & SFGAO::LINK;
}

const QString& TPTShListData::Path()
{
    // Kept: sorting by extension asks for it at every comparison.
    if (m_path.isEmpty())
        m_path = IdListToPath(AbsIdList());
    return m_path;
}

QString TPTShListData::FileName()
{
    const QString path = Path();
    // Returns the text after the last '/'. With no slash, lastIndexOf gives -1, so the whole path
    // comes back; "a/b.txt" gives "b.txt".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

const QString& TPTShListData::DisplayName()
{
    // An empty result is not remembered. If SHGetFileInfo fails or gives an empty name, the query
    // runs again on the next call.
    if (m_displayName.isEmpty()) {
        SHFileInfo info;
        if (SHGetFileInfo(AbsIdList(), SHGFI::DISPLAYNAME | SHGFI::PIDL, info))
            m_displayName = info.displayName;
    }
    return m_displayName;
}

void TPTShListData::loadDetails()
{
    if (m_detailsLoaded)
        return;
    // A single GetItemDetails call fills all three texts, so whichever of SizeText, TypeText or
    // ModifiedText comes first pays for all of them.
    GetItemDetails(AbsIdList(), m_acceptedAttributes, m_sizeText, m_modifiedText, m_typeText);
    m_detailsLoaded = true;
}

const QString& TPTShListData::SizeText()
{
    loadDetails();
    return m_sizeText;
}

const QString& TPTShListData::TypeText()
{
    loadDetails();
    return m_typeText;
}

const QString& TPTShListData::ModifiedText()
{
    loadDetails();
    return m_modifiedText;
}

QString TPTShListData::ColumnText(int column)
{
    // Column 0 holds the name and gets no text here.
    if (column == 0)
        return {};
    ShellFolder* folder = m_list->GetShellFolder();
    if (ShellDetails* details = folder ? folder->details() : nullptr) {
        if (!m_detailTexts) {
            m_detailTexts = std::make_unique<QStringList>();
            // Every column from 1 to columnCount-1 is fetched in one go and stored from index 0.
            // Column 3 therefore reads entry 2, and value() returns an empty string past the end.
            for (int i = 1; i < m_list->Model()->columnCount(); ++i) {
                DetailsInfo info;
                details->GetDetailsOf(m_relIdList, i, info);
                m_detailTexts->append(info.text);
            }
        }
        return m_detailTexts->value(column - 1);
    }
    // Without folder details, columns 1 to 3 fall back to size, type and modified.
    switch (column) {
    case 1:
        return SizeText();
    case 2:
        return TypeText();
    case 3:
        return ModifiedText();
    default:
        return {};
    }
}

int TPTShListData::IconIndex()
{
    if (m_iconIndex < 0)
        m_iconIndex = GetIconIndex(AbsIdList(), SHGFI::SMALLICON);
    return m_iconIndex;
}

// Takes ownership of the new list and frees the old one. The caches are dropped because every one
// of them was derived from the old id.
void TPTShListData::SetRelIdList(PItemIDList relIdList)
{
    ShellFree(m_relIdList);
    m_relIdList = relIdList;
    ResetCache();
}

void TPTShListData::ResetCache()
{
    ShellFree(m_absIdList);
    m_absIdList = nullptr;
    m_path.clear();
    m_displayName.clear();
    m_detailsLoaded = false;
    m_sizeText.clear();
    m_typeText.clear();
    m_modifiedText.clear();
    m_detailTexts.reset();
    m_iconIndex = -1;
}
