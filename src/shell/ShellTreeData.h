#pragma once

#include "platform/IdList.h"

#include <QString>

#include <memory>

class ShellFolder;
class TPTCustomShellTree;

// The data of one shell-tree node: its id relative to the parent node's folder, with the
// absolute list and the node's own folder computed on first use and kept.
class TPTShTreeData
{
public:
    // Copies the relative list; the root's is a copy of the base folder's absolute list.
    TPTShTreeData(TPTCustomShellTree* tree, TPTShTreeData* parent, PCItemIDList relIdList);
    ~TPTShTreeData();
    TPTShTreeData(const TPTShTreeData&) = delete;
    TPTShTreeData& operator=(const TPTShTreeData&) = delete;

    TPTCustomShellTree* Tree() const { return m_tree; }
    TPTShTreeData* Parent() const { return m_parent; }
    PCItemIDList RelIdList() const { return m_relIdList; }
    PCItemIDList AbsIdList();
    // The node's folder: the parent's folder bound to RelIdList (nullptr when that fails).
    ShellFolder* GetShellFolder();
    std::shared_ptr<ShellFolder> ShellFolderPtr();
    // The root's folder is the one the tree was filled from.
    void SetShellFolder(std::shared_ptr<ShellFolder> folder) { m_shellFolder = std::move(folder); }
    ShellFolder* ParentShellFolder() { return m_parent ? m_parent->GetShellFolder() : nullptr; }

    bool CanRename();
    QString Path();

    void SetRelIdList(PCItemIDList relIdList);
    void ResetCache();

private:
    TPTCustomShellTree* m_tree;
    TPTShTreeData* m_parent;
    PItemIDList m_relIdList;
    PItemIDList m_absIdList = nullptr;
    std::shared_ptr<ShellFolder> m_shellFolder;
};
