// Drag and drop of the shell tree: drags of one node, drops of files onto the node under the
// point.
#include "RightButtonDrag.h"
#include "ShellDataObjects.h"
#include "ShellDragDrop.h"
#include "ShellTree.h"
#include "ShellTreeData.h"

#include "platform/ShellFolder.h"

void TPTCustomShellTree::SetupDragDrop()
{
    // The drop target is the folder path of the node under the point. A node whose absolute list
    // has no native path gives an empty folder and no index. A point on no node gives the default
    // target.
    m_dragDrop = new TShellDragDrop(
        this,
        [this](const QPoint& point, bool, bool) -> TShellDropTarget {
            const QModelIndex node = indexAt(point);
            TPTShTreeData* data = NodeData(node);
            if (!data)
                return {};
            const QByteArray folder = NativePathFromIdList(data->AbsIdList());
            return {folder, folder.isEmpty() ? QModelIndex() : node};
        },
        [this] { RefreshTree(); });
    // A left drag starts from the current node. A right drag starts from the node under the press
    // position, reported by the viewport filter.
    OnStartDrag = [this](Qt::DropActions) {
        BeginOleDrag(currentIndex(), Qt::LeftButton);
    };
    m_rightDrag = new TRightDragFilter(
        viewport(), [this](QPoint pressPos) { BeginOleDrag(indexAt(pressPos), Qt::RightButton); });
    ApplyDragDropOptions();
}

void TPTCustomShellTree::ApplyDragDropOptions()
{
    // The one drag option turns on both the left-button and the right-button drags.
    setDragEnabled(m_options & ptstoOleDrag);
    m_rightDrag->setEnabled(m_options & ptstoOleDrag);
    m_dragDrop->setDropEnabled(m_options & ptstoOleDrop);
}

void TPTCustomShellTree::BeginOleDrag(const QModelIndex& node, Qt::MouseButton button)
{
    std::unique_ptr<TDataObject_shtv> data = TDataObject_shtv::Create(*this, node);
    // No data object for the node means no drag starts.
    if (!data)
        return;
    const int allowed = AllowedEffects(data.get());
    // Ownership of the data object passes to startDrag. The tree is refreshed only when startDrag
    // returns true.
    if (m_dragDrop->startDrag(data.release(), allowed, button))
        RefreshTree();
}
