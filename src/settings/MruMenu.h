#pragma once

#include <QStringList>
#include <functional>

class QAction;
class QMenu;

// The menu entries of a most-recently-used file list, anchored at a menu action: appended
// to the action's submenu (descending) or inserted above the action in its own menu
// (before). Entries carry the tag 46371 and separators the tag 46358 in their data.
enum TPMRUDisplayType { pmdFileOnly, pmdFullPath, pmdAbbPath };
enum TPMRUPlacement { pmpDescending, pmpBefore };

const int MRUEntryTag = 46371;
const int MRUSeparatorTag = 46358;

// The menu that holds the entries; null when the anchor has none.
QMenu* MruContainer(QAction* anchor, TPMRUPlacement placement);
// The entries tagged 46371 in menu order.
QList<QAction*> MruEntries(QMenu* container);
// Deletes every tagged entry and separator, from the last to the first.
void RemoveMruEntries(QAction* anchor, TPMRUPlacement placement);
// Adds entries up to min(length, list size) and captions them "&<n> <display form>".
// Returns the entries it created.
QList<QAction*> BuildMruEntries(QAction* anchor, TPMRUPlacement placement, const QStringList& list,
                                int length, const std::function<QString(const QString&)>& display);
