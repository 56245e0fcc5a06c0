// Drag and drop of the shell list: drags of its selection, drops of files into its folder
// or onto its folders.
#include "ShellList.h"

#include "PTCustomListView.h"
#include "ShellListView.h"

#include "platform/ClipboardFormats.h"
#include "platform/DropEffects.h"
#include "platform/IdListArrayBlock.h"
#include "platform/ShellFolder.h"

#include <QMimeData>

void TPTCustomShellList::SetupDragDrop()
{
    const auto afterDrop = [this] {
        // A local folder follows through change notification; a network folder may not.
        if (IsNetworkFolder())
            RefreshList();
    };
    m_detailsDrop = new TShellDragDrop(
        m_details,
        [this](const QPoint& point, bool fromSelf) {
            return DropTargetAt(m_details, point, fromSelf);
        },
        afterDrop);
    m_iconsDrop = new TShellDragDrop(
        m_icons,
        [this](const QPoint& point, bool fromSelf) {
            return DropTargetAt(m_icons, point, fromSelf);
        },
        afterDrop);
    m_details->OnStartDrag = [this](Qt::DropActions) {
        BeginOleDrag(m_detailsDrop);
    };
    m_icons->OnStartDrag = [this](Qt::DropActions) {
        BeginOleDrag(m_iconsDrop);
    };
    ApplyDragDropOptions();
}

void TPTCustomShellList::ApplyDragDropOptions()
{
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)})
        view->setDragEnabled(m_options & ptsloOleDrag);
    m_detailsDrop->setDropEnabled(m_options & ptsloOleDrop);
    m_iconsDrop->setDropEnabled(m_options & ptsloOleDrop);
}

std::unique_ptr<QMimeData> TPTCustomShellList::CreateSelectionData()
{
    std::vector<PCItemIDList> items;
    QList<QByteArray> paths;
    for (int row : SelectedRows()) {
        TPTShListData* data = m_model->item(row);
        if (!data)
            continue;
        items.push_back(data->RelIdList());
        paths << NativePathFromIdList(data->AbsIdList());
    }
    if (items.empty())
        return {};
    auto mime = std::make_unique<QMimeData>();
    ClipboardFormats::setItemsData(*mime, BuildIdListArray(m_folderIdList, items), paths);
    return mime;
}

void TPTCustomShellList::BeginOleDrag(TShellDragDrop* dragDrop)
{
    // A selection without data starts no drag.
    std::unique_ptr<QMimeData> mime = CreateSelectionData();
    if (!mime)
        return;
    const int allowed = AllowedEffects(mime.get());
    if (dragDrop->startDrag(mime.release(), allowed))
        FillList();
}

TShellDropTarget TPTCustomShellList::DropTargetAt(QAbstractItemView* view, const QPoint& point,
                                                  bool fromSelf)
{
    const QModelIndex index = view->indexAt(point);
    if (TPTShListData* data = index.isValid() ? m_model->item(index.row()) : nullptr) {
        if (!data->IsFolder())
            return {};
        return {NativePathFromIdList(data->AbsIdList()), index.siblingAtColumn(0)};
    }
    // Dropping a drag of this list onto its own empty space would change nothing.
    if (fromSelf || !m_shellFolder)
        return {};
    return {m_shellFolder->nativePath(), {}};
}
