#pragma once

#include "ShellFolder.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A directory. Enumeration reads it with getdents64 and takes each item's snapshot with one
// fstatat relative to the directory (two for symbolic links), skipping by the entry's type
// before any stat when folders or files are not asked for. Attributes come from the
// snapshot; the disk is asked again only for VALIDATE, for GHOSTED (the ".hidden" file, once
// per folder object) and for the rename, move and delete bits (the folder's writability,
// once per folder object).
class FileSystemFolder : public ShellFolder
{
public:
    FileSystemFolder(PItemIDList absIdList, QByteArray nativePath);

    HRESULT EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out) override;
    HRESULT ItemOfName(QByteArrayView name, std::uint32_t flags, PItemIDList& out) override;
    HRESULT ParseDisplayName(const QString& name, PItemIDList& out) override;
    HRESULT SetNameOf(PCItemIDList item, const QString& name, PItemIDList* newItem) override;

    // Whether a name of this folder is hidden: it starts with "." or ".hidden" lists it.
    bool isHiddenName(QByteArrayView name);

    // The order of two file-system items by a column (shared by every folder that holds
    // file-system items): 0 folders first, then names; 1 size, 2 type text, 3 modified
    // time, each then by the column-0 order. 0 only for the same name. Type texts (by name
    // only) are kept per folder object while it sorts by type.
    int compareFileItems(int column, const ItemIdView& a, const ItemIdView& b);

    // compareFileItems' order for many file-system items: each name gets one collation key
    // and each distinct type text one rank, and the sort compares those.
    std::vector<int> RankIDs(int column, const std::vector<PCItemIDList>& items) override;

    // Attributes and names of a file-system item whose parent is this folder.
    HRESULT fileAttributes(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out);
    QString fileDisplayName(const ItemIdView& id, std::uint32_t flags) const;
    QByteArray childPath(QByteArrayView name) const;
    HRESULT bindChild(const ItemIdView& id, IdListPtr childAbs,
                      std::shared_ptr<ShellFolder>& out) override;

protected:
    int compareChildren(int column, const ItemIdView& a, const ItemIdView& b) override;
    HRESULT attributesOf(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out) override;
    HRESULT displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out) override;
    QString ownDisplayName(std::uint32_t flags) const override;

private:
    bool folderWritable();
    const QString& typeTextOf(const ItemIdView& id);

    std::optional<std::vector<QByteArray>> m_hiddenNames; // sorted
    std::optional<bool> m_writable;
    // Type texts of names, filled while the folder sorts by type.
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, QString, NameHash, std::equal_to<>> m_typeTexts;
};

// Whether a name may become a file name: not empty, no "/" or zero byte, not "." or "..".
bool IsValidFileName(const QString& name);
