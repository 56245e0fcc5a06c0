#pragma once

#include "platform/IdList.h"

#include <QList>
#include <QMimeData>
#include <QModelIndex>

#include <memory>
#include <vector>

class TPTCustomShellList;
class TPTCustomShellTree;

// The data that a drag (or a Send To) of shell items hands on: exactly three formats, in
// this order: the ID-list array of the items and their folder, text/uri-list (one file URI
// each, CR LF after each) and text/plain (the full paths, CR LF after each). The blocks are
// built once, when the object is made, and never change; names keep their bytes as they are
// on disk.
class TShellDataObject : public QMimeData
{
    Q_OBJECT
public:
    // The items' full paths, as given at creation.
    const QList<QByteArray>& Paths() const { return m_paths; }

protected:
    TShellDataObject(PCItemIDList parent, const std::vector<PCItemIDList>& items,
                     const QList<QByteArray>& paths);

private:
    QList<QByteArray> m_paths;
};

// The data object of the shell list's selection: the single selected item, else every
// selected item with data in list order. nullptr when no selected item has data.
class TDataObject_shlv : public TShellDataObject
{
    Q_OBJECT
public:
    static std::unique_ptr<TDataObject_shlv> Create(TPTCustomShellList& list);

private:
    using TShellDataObject::TShellDataObject;
};

// The data object of one shell tree node: its parent's ID list, its own relative one and
// its path. nullptr for the root, nodes without data and nodes outside the file system.
class TDataObject_shtv : public TShellDataObject
{
    Q_OBJECT
public:
    static std::unique_ptr<TDataObject_shtv> Create(TPTCustomShellTree& tree,
                                                    const QModelIndex& node);

private:
    using TShellDataObject::TShellDataObject;
};
