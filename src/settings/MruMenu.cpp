/*
 * Builds and clears the numbered entries of a most-recently-used list inside a Qt menu, found from
 * an anchor action either as that action's submenu or as the menu the action sits in. Entries and
 * separators are told apart from other actions only by an int tag in their data, so the functions
 * can share a menu with ordinary actions. BuildMruEntries finds the container with MruContainer,
 * adds separators on first use and adds any missing entries. It then recaptions every entry in
 * menu order. RemoveMruEntries deletes everything tagged, separators included.
 */
#include "MruMenu.h"

#include <QAction>
#include <QMenu>

namespace {
// True for both entries and separators; the data must hold an int, so actions whose data has some
// other type are never treated as tagged.
bool hasTag(const QAction* action)
{
    const QVariant data = action->data();
    return data.metaType() == QMetaType::fromType<int>() &&
           (data.toInt() == MRUEntryTag || data.toInt() == MRUSeparatorTag);
}

bool isEntry(const QAction* action)
{
    return action->data().metaType() == QMetaType::fromType<int>() &&
           action->data().toInt() == MRUEntryTag;
}

QAction* newSeparator(QMenu* container)
{
    // Tagged as a separator so that RemoveMruEntries deletes it with the entries, while MruEntries
    // skips it.
    auto* separator = new QAction("-", container);
    separator->setSeparator(true);
    separator->setData(MRUSeparatorTag);
    return separator;
}

void insertAt(QMenu* container, int index, QAction* action)
{
    const QList<QAction*> actions = container->actions();
    // An index at or past the end passes null to insertAction, which appends.
    container->insertAction(index < actions.size() ? actions[index] : nullptr, action);
}
} // namespace

QMenu* MruContainer(QAction* anchor, TPMRUPlacement placement)
{
    if (!anchor) {
        return nullptr;
    }
    if (placement == pmpDescending) {
        return anchor->menu();
    }
    // With placement before, the first QMenu among the objects the anchor was added to holds the
    // entries.
    for (QObject* holder : anchor->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) {
            return menu;
        }
    }
    return nullptr;
}

QList<QAction*> MruEntries(QMenu* container)
{
    QList<QAction*> entries;
    if (container) {
        for (QAction* action : container->actions()) {
            if (isEntry(action)) {
                entries.append(action);
            }
        }
    }
    return entries;
}

void RemoveMruEntries(QAction* anchor, TPMRUPlacement placement)
{
    QMenu* container = MruContainer(anchor, placement);
    if (!container) {
        return;
    }
    const QList<QAction*> actions = container->actions();
    // Walks a copy of the action list taken before any removal, so removing and deleting does not
    // disturb the loop.
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        if (hasTag(actions[i])) {
            container->removeAction(actions[i]);
            delete actions[i];
        }
    }
}

QList<QAction*> BuildMruEntries(QAction* anchor, TPMRUPlacement placement, const QStringList& list,
                                int length, const std::function<QString(const QString&)>& display)
{
    QList<QAction*> created;
    QMenu* container = MruContainer(anchor, placement);
    if (!container) {
        return created;
    }
    // Position of the anchor in its menu; only used when placement is before.
    int index = int(container->actions().indexOf(anchor));
    const qsizetype existing = MruEntries(container).size();
    if (existing == 0 && !list.isEmpty()) {
        if (placement == pmpBefore) {
            // First build above the anchor: for an anchor at index 3 with a non-separator at 2, a
            // separator goes to 3, index becomes 4 (the anchor), a second separator goes to 4 and
            // the anchor moves to 5. New entries are then inserted before index 4, between the two
            // separators. No separator is added above when one is already there.
            if (index > 0 && !container->actions()[index - 1]->isSeparator()) {
                insertAt(container, index++, newSeparator(container));
            }
            insertAt(container, index, newSeparator(container));
        } else if (!container->actions().isEmpty()) {
            container->addAction(newSeparator(container));
        }
    } else if (existing > 0 && !list.isEmpty() && placement == pmpBefore) {
        // Entries already exist, so index - 1 is the separator closing the block; new entries go
        // before it, after the existing ones.
        --index;
    }
    const qsizetype wanted = qMin<qsizetype>(length, list.size());
    // Counting from the existing number, nothing is created when enough entries already exist.
    for (qsizetype n = existing; n < wanted; ++n) {
        auto* entry = new QAction(container);
        entry->setData(MRUEntryTag);
        if (placement == pmpBefore) {
            // Each new entry goes before the previous one at the same index; order does not matter
            // because captions are reassigned below in menu order.
            insertAt(container, index, entry);
        } else {
            container->addAction(entry);
        }
        created.append(entry);
    }
    const QList<QAction*> entries = MruEntries(container);
    for (qsizetype n = 0; n < entries.size() && n < list.size(); ++n) {
        // The n-th entry in the menu gets the n-th list item: n = 0 gives "&1 " plus
        // display(list[0]), the & making the digit the mnemonic.
        entries[n]->setText(QString::asprintf("&%d ", int(n + 1)) + display(list[n]));
    }
    return created;
}
