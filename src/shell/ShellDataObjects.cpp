/*
 * Builds the drag data objects of the shell list and tree: each Create gathers relative ID lists
 * and full paths from its view's item data, and the shared constructor passes them with the parent
 * folder's ID list to ClipboardFormats, which fills the formats once.
 */
#include "ShellDataObjects.h"

#include "ShellList.h"
#include "ShellListData.h"
#include "ShellTree.h"
#include "ShellTreeData.h"

#include "platform/ClipboardFormats.h"
#include "platform/IdListArrayBlock.h"
#include "platform/ShellFolder.h"

TShellDataObject::TShellDataObject(PCItemIDList parent, const std::vector<PCItemIDList>& items,
                                   const QList<QByteArray>& paths)
    : m_paths(paths)
{
    ClipboardFormats::setItemsData(*this, BuildIdListArray(parent, items), paths);
}

std::unique_ptr<TDataObject_shlv> TDataObject_shlv::Create(TPTCustomShellList& list)
{
    std::vector<PCItemIDList> items;
    QList<QByteArray> paths;
    // Rows without data are skipped in both lists, so items and paths stay paired by index.
    for (int row : list.SelectedRows()) {
        TPTShListData* data = list.ItemData(row);
        if (!data)
            continue;
        items.push_back(data->RelIdList());
        paths << NativePathFromIdList(data->AbsIdList());
    }
    if (items.empty())
        return {};
    // The constructor is not public, so std::make_unique cannot call it and plain new is used.
    return std::unique_ptr<TDataObject_shlv>(
        new TDataObject_shlv(list.FolderIdList(), items, paths));
}

std::unique_ptr<TDataObject_shtv> TDataObject_shtv::Create(TPTCustomShellTree& tree,
                                                           const QModelIndex& node)
{
    TPTShTreeData* data = tree.NodeData(node);
    // The ID-list array needs the parent's list, so the root and parentless nodes yield no object.
    if (!data || !data->Parent() || node == tree.RootNode())
        return {};
    const QByteArray path = NativePathFromIdList(data->AbsIdList());
    if (path.isEmpty())
        return {};
    return std::unique_ptr<TDataObject_shtv>(
        new TDataObject_shtv(data->Parent()->AbsIdList(), {data->RelIdList()}, {path}));
}
