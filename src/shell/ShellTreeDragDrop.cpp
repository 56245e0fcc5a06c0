// Drag and drop of the shell tree: drags of one node, drops of files onto the node under the
// point.
#include "ShellDragDrop.h"
#include "ShellTree.h"
#include "ShellTreeData.h"

#include "platform/ClipboardFormats.h"
#include "platform/DropEffects.h"
#include "platform/IdListArrayBlock.h"
#include "platform/ShellFolder.h"

#include <QMimeData>

void TPTCustomShellTree::SetupDragDrop()
{
    m_dragDrop = new TShellDragDrop(
        this,
        [this](const QPoint& point, bool) -> TShellDropTarget {
            const QModelIndex node = indexAt(point);
            TPTShTreeData* data = NodeData(node);
            if (!data)
                return {};
            const QByteArray folder = NativePathFromIdList(data->AbsIdList());
            return {folder, folder.isEmpty() ? QModelIndex() : node};
        },
        [this] { RefreshTree(); });
    OnStartDrag = [this](Qt::DropActions) {
        BeginOleDrag();
    };
    ApplyDragDropOptions();
}

void TPTCustomShellTree::ApplyDragDropOptions()
{
    setDragEnabled(m_options & ptstoOleDrag);
    m_dragDrop->setDropEnabled(m_options & ptstoOleDrop);
}

std::unique_ptr<QMimeData> TPTCustomShellTree::CreateNodeData(const QModelIndex& node)
{
    TPTShTreeData* data = NodeData(node);
    if (!data || !data->Parent() || node == RootNode())
        return {};
    const QByteArray path = NativePathFromIdList(data->AbsIdList());
    if (path.isEmpty())
        return {};
    auto mime = std::make_unique<QMimeData>();
    ClipboardFormats::setItemsData(
        *mime, BuildIdListArray(data->Parent()->AbsIdList(), {data->RelIdList()}), {path});
    return mime;
}

void TPTCustomShellTree::BeginOleDrag()
{
    std::unique_ptr<QMimeData> mime = CreateNodeData(currentIndex());
    if (!mime)
        return;
    const int allowed = AllowedEffects(mime.get());
    if (m_dragDrop->startDrag(mime.release(), allowed))
        RefreshTree();
}
