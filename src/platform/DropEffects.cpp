/*
 * Decides what a drop of files does: AllowedEffects narrows the three effects by the dragged
 * items' attributes when the data carries this program's ID lists, ChooseDropEffect picks one by
 * the modifier keys and volumes, the two converters translate to and from Qt's drop actions, and
 * DropFiles hands the choice to the file-operation engine.
 */
#include "DropEffects.h"

#include "ClipboardFormats.h"
#include "FileOperationDialog.h"
#include "IdListArrayBlock.h"
#include "ShellFolder.h"

#include <QMimeData>

#include <sys/stat.h>

int AllowedEffects(const QMimeData* data)
{
    // Data from other programs, or ID lists that cannot be read or bound to a folder, allow
    // everything; only a folder's answer narrows the set.
    if (!data || !data->hasFormat(ClipboardFormats::shellIdListArray))
        return DropEffect::All;
    IdListArray array;
    if (!ParseIdListArray(data->data(ClipboardFormats::shellIdListArray), array))
        return DropEffect::All;
    std::shared_ptr<ShellFolder> folder;
    if (FAILED(SHBindToFolder(array.parent.get(), folder)))
        return DropEffect::All;
    std::vector<PCItemIDList> items;
    for (const IdListPtr& item : array.items)
        items.push_back(item.get());
    std::uint32_t attributes = SFGAO::CANCOPY | SFGAO::CANMOVE | SFGAO::CANLINK;
    if (items.empty() ||
        FAILED(folder->GetAttributesOf(int(items.size()), items.data(), attributes)))
        return DropEffect::All;
    // Works because the effect bits equal the CANCOPY, CANMOVE and CANLINK attribute bits; the
    // mask drops any other bit the folder returns.
    return int(attributes) & DropEffect::All;
}

int ChooseDropEffect(int allowed, Qt::KeyboardModifiers keys, bool sameVolume)
{
    const bool control = keys & Qt::ControlModifier;
    const bool shift = keys & Qt::ShiftModifier;
    int wanted = DropEffect::None;
    if (control && shift)
        wanted = DropEffect::Link;
    else if (control)
        wanted = DropEffect::Copy;
    else if (shift)
        wanted = DropEffect::Move;
    if (wanted != DropEffect::None)
        return allowed & wanted;
    // Without keys the preferred effect is tried first, then the rest in order: allowed Copy|Link
    // on one volume tries Move, then Copy, and gives Copy.
    for (int effect : {sameVolume ? DropEffect::Move : DropEffect::Copy, DropEffect::Copy,
                       DropEffect::Move, DropEffect::Link})
        if (allowed & effect)
            return effect;
    return DropEffect::None;
}

bool OnSameVolume(const QList<QByteArray>& paths, const QByteArray& folder)
{
    struct stat item;
    struct stat target;
    // The item is examined with lstat so that a dragged link counts where it lies, while the
    // folder is followed to where it leads; a failure on either, or no paths, reads as different
    // volumes.
    return !paths.isEmpty() && ::lstat(paths.first().constData(), &item) == 0 &&
           ::stat(folder.constData(), &target) == 0 && item.st_dev == target.st_dev;
}

Qt::DropActions ToDropActions(int effects)
{
    Qt::DropActions actions;
    actions.setFlag(Qt::CopyAction, effects & DropEffect::Copy);
    actions.setFlag(Qt::MoveAction, effects & DropEffect::Move);
    actions.setFlag(Qt::LinkAction, effects & DropEffect::Link);
    return actions;
}

int FromDropActions(Qt::DropActions actions)
{
    return (actions & Qt::CopyAction ? DropEffect::Copy : 0) |
           (actions & Qt::MoveAction ? DropEffect::Move : 0) |
           (actions & Qt::LinkAction ? DropEffect::Link : 0);
}

void DropFiles(const QList<QByteArray>& paths, const QByteArray& folder, int effect,
               QWidget* parent)
{
    // Move and Link map to their kinds; every other value runs as a copy.
    const FileOpKind kind = effect == DropEffect::Move   ? FileOpKind::Move
                            : effect == DropEffect::Link ? FileOpKind::Link
                                                         : FileOpKind::Copy;
    FileOperationRunner(parent).run(kind, paths, folder);
}
