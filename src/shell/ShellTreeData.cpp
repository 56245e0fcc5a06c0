/*
 * Holds one tree node's relative ID list and derives two things from it on first use. The absolute
 * list is built by concatenating the parent's absolute list, recursively up to the root. The
 * node's folder is bound through the parent's folder. ResetCache drops both derived values, and
 * SetRelIdList replaces the id and rebuilds the absolute list. The destructor frees both owned
 * lists.
 */
#include "ShellTreeData.h"

#include "UPTShellUtils.h"

#include "platform/ShellFolder.h"

TPTShTreeData::TPTShTreeData(TPTCustomShellTree* tree, TPTShTreeData* parent,
                             PCItemIDList relIdList)
    : m_tree(tree), m_parent(parent), m_relIdList(CopyIdList(nullptr, relIdList))
{}

TPTShTreeData::~TPTShTreeData()
{
    ShellFree(m_absIdList);
    ShellFree(m_relIdList);
}

PCItemIDList TPTShTreeData::AbsIdList()
{
    // The root's absolute list is a copy of its relative one. A child's is its parent's absolute
    // list with its own relative ids appended.
    if (!m_absIdList)
        m_absIdList = m_parent ? ConcatIdLists(nullptr, m_parent->AbsIdList(), m_relIdList)
                               : CopyIdList(nullptr, m_relIdList);
    return m_absIdList;
}

std::shared_ptr<ShellFolder> TPTShTreeData::ShellFolderPtr()
{
    // The root is never bound here; its folder comes only from SetShellFolder. A failed bind
    // leaves m_shellFolder empty, so the next call tries again.
    if (!m_shellFolder && m_parent) {
        if (ShellFolder* parentFolder = m_parent->GetShellFolder())
            if (FAILED(parentFolder->BindToObject(m_relIdList, m_shellFolder)))
                m_shellFolder.reset();
    }
    return m_shellFolder;
}

ShellFolder* TPTShTreeData::GetShellFolder()
{
    return ShellFolderPtr().get();
}

bool TPTShTreeData::CanRename()
{
    // The root and a node with an empty absolute list are never renamable. Of the returned
    // attributes, only SFGAO::CANRENAME is tested.
    if (!m_parent || IdListCount(AbsIdList()) == 0)
        return false;
    ShellFolder* parent = ParentShellFolder();
    std::uint32_t attributes = 0x40000177;
    PCItemIDList item = m_relIdList;
    return parent && SUCCEEDED(parent->GetAttributesOf(1, &item, attributes)) &&
           (attributes & SFGAO::CANRENAME);
}

QString TPTShTreeData::Path()
{
    return SHGetPathFromIDList(AbsIdList());
}

void TPTShTreeData::SetRelIdList(PCItemIDList relIdList)
{
    // The copy is made before the old list is freed, so passing this node's own list still works.
    PItemIDList copy = CopyIdList(nullptr, relIdList);
    ShellFree(m_relIdList);
    m_relIdList = copy;
    ResetCache();
    AbsIdList();
}

void TPTShTreeData::ResetCache()
{
    ShellFree(m_absIdList);
    m_absIdList = nullptr;
    // The root's folder is kept, because ShellFolderPtr cannot rebind a node that has no parent.
    if (m_parent)
        m_shellFolder.reset();
}
