#pragma once

#include "ShellFolder.h"

#include <QDateTime>

// The freedesktop trash: the home trash ($XDG_DATA_HOME/Trash) and the trash folders at the
// top of other mounted volumes (.Trash/$uid and .Trash-$uid). Items are read from the
// ".trashinfo" files; the columns are Name, Original Location, Date Deleted and Size.
class TrashFolder : public ShellFolder, public ShellDetails
{
public:
    TrashFolder();

    HRESULT EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out) override;
    ShellDetails* details() override { return this; }
    HRESULT GetDetailsOf(PCItemIDList item, int column, DetailsInfo& out) override;

protected:
    HRESULT bindChild(const ItemIdView& id, IdListPtr childAbs,
                      std::shared_ptr<ShellFolder>& out) override;
    int compareChildren(int column, const ItemIdView& a, const ItemIdView& b) override;
    HRESULT attributesOf(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out) override;
    HRESULT displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out) override;
    QString ownDisplayName(std::uint32_t flags) const override;
};

// What a ".trashinfo" file says about one trashed item.
struct TrashInfo
{
    QByteArray originalPath; // absolute, decoded from its URL escapes
    QDateTime deletionDate;  // local time; invalid when missing or malformed
};

// Reads a ".trashinfo" text; `topDir` makes relative paths absolute. False when the text
// has no "[Trash Info]" group with a Path.
bool ParseTrashInfo(const QByteArray& text, const QByteArray& topDir, TrashInfo& out);

// The trash folders of this user that exist now, the home trash first.
QList<QByteArray> TrashDirectories();
