// Drag and drop of the shell list: drags of its selection, drops of files into its folder
// or onto its folders.
#include "ShellList.h"

#include "PTCustomListView.h"
#include "RightButtonDrag.h"
#include "ShellDataObjects.h"
#include "ShellListView.h"

#include "platform/ShellFolder.h"

void TPTCustomShellList::SetupDragDrop()
{
    const auto afterDrop = [this] {
        // A local folder follows through change notification; a network folder may not.
        if (IsNetworkFolder())
            RefreshList();
    };
    m_detailsDrop = new TShellDragDrop(
        m_details,
        [this](const QPoint& point, bool fromSelf, bool rightButton) {
            return DropTargetAt(m_details, point, fromSelf, rightButton);
        },
        afterDrop);
    m_iconsDrop = new TShellDragDrop(
        m_icons,
        [this](const QPoint& point, bool fromSelf, bool rightButton) {
            return DropTargetAt(m_icons, point, fromSelf, rightButton);
        },
        afterDrop);
    m_details->OnStartDrag = [this](Qt::DropActions) {
        BeginOleDrag(m_detailsDrop, Qt::LeftButton);
    };
    m_icons->OnStartDrag = [this](Qt::DropActions) {
        BeginOleDrag(m_iconsDrop, Qt::LeftButton);
    };
    m_detailsRightDrag = new TRightDragFilter(
        m_details->viewport(), [this](QPoint) { BeginOleDrag(m_detailsDrop, Qt::RightButton); });
    m_iconsRightDrag = new TRightDragFilter(
        m_icons->viewport(), [this](QPoint) { BeginOleDrag(m_iconsDrop, Qt::RightButton); });
    ApplyDragDropOptions();
}

void TPTCustomShellList::ApplyDragDropOptions()
{
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)})
        view->setDragEnabled(m_options & ptsloOleDrag);
    m_detailsRightDrag->setEnabled(m_options & ptsloOleDrag);
    m_iconsRightDrag->setEnabled(m_options & ptsloOleDrag);
    m_detailsDrop->setDropEnabled(m_options & ptsloOleDrop);
    m_iconsDrop->setDropEnabled(m_options & ptsloOleDrop);
}

void TPTCustomShellList::BeginOleDrag(TShellDragDrop* dragDrop, Qt::MouseButton button)
{
    // A selection without data starts no drag.
    std::unique_ptr<TDataObject_shlv> data = TDataObject_shlv::Create(*this);
    if (!data)
        return;
    const int allowed = AllowedEffects(data.get());
    if (dragDrop->startDrag(data.release(), allowed, button))
        FillList();
}

TShellDropTarget TPTCustomShellList::DropTargetAt(QAbstractItemView* view, const QPoint& point,
                                                  bool fromSelf, bool rightButton)
{
    const QModelIndex index = view->indexAt(point);
    if (TPTShListData* data = index.isValid() ? m_model->item(index.row()) : nullptr) {
        if (!data->IsFolder())
            return {};
        return {NativePathFromIdList(data->AbsIdList()), index.siblingAtColumn(0)};
    }
    if (!m_shellFolder)
        return {};
    // Moving items of this list onto its own empty space would change nothing; a right-button
    // drag may still copy or link them there.
    if (fromSelf)
        return rightButton ? TShellDropTarget{m_shellFolder->nativePath(),
                                              {},
                                              DropEffect::All & ~DropEffect::Move}
                           : TShellDropTarget{};
    return {m_shellFolder->nativePath(), {}};
}
