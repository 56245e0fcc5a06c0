#pragma once

#include <QByteArray>
#include <QList>
#include <Qt>

class QMimeData;
class QWidget;

// What a drop of files does: the effects the dragged items allow, the choice among them by
// the keys held, and the drop itself through the file-operation engine. The effect bits
// equal the items' CANCOPY, CANMOVE and CANLINK attributes.
namespace DropEffect {
constexpr int None = 0;
constexpr int Copy = 1;
constexpr int Move = 2;
constexpr int Link = 4;
constexpr int All = Copy | Move | Link;
} // namespace DropEffect

// All three, or fewer when the data carries our ID lists and their folder says some of its
// items cannot be copied, moved or linked.
int AllowedEffects(const QMimeData* data);

// Ctrl copies, Shift moves, Ctrl+Shift links; with no key, move within one volume and copy
// across volumes (the other allowed effect when that one is not). None when the effect the
// keys ask for is not allowed.
int ChooseDropEffect(int allowed, Qt::KeyboardModifiers keys, bool sameVolume);

// Whether the first path lies on the volume that holds the folder.
bool OnSameVolume(const QList<QByteArray>& paths, const QByteArray& folder);

Qt::DropActions ToDropActions(int effects);
int FromDropActions(Qt::DropActions actions);

// Copies, moves or links the files into the folder, with the engine's dialogs.
void DropFiles(const QList<QByteArray>& paths, const QByteArray& folder, int effect,
               QWidget* parent);
