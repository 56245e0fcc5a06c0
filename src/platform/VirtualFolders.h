#pragma once

#include "FileSystemFolder.h"
#include "ShellFolder.h"

// The folders above the file system: the desktop, and Computer and Network, which hold
// drives.

// The root: Home, Computer, Network, Trash, then the desktop directory's entries. It parses
// absolute paths (through Computer and the drive holding them) and "computer:///",
// "network:///" and "trash:///".
class DesktopFolder : public ShellFolder
{
public:
    DesktopFolder();

    HRESULT EnumObjects(std::uint32_t flags, std::unique_ptr<EnumIdList>& out) override;
    HRESULT ParseDisplayName(const QString& name, PItemIDList& out) override;
    HRESULT SetNameOf(PCItemIDList item, const QString& name, PItemIDList* newItem) override;

protected:
    HRESULT bindChild(const ItemIdView& id, IdListPtr childAbs,
                      std::shared_ptr<ShellFolder>& out) override;
    int compareChildren(int column, const ItemIdView& a, const ItemIdView& b) override;
    HRESULT attributesOf(const ItemIdView& id, std::uint32_t asked, std::uint32_t& out) override;
    HRESULT displayNameOf(const ItemIdView& id, std::uint32_t flags, QString& out) override;
    QString ownDisplayName(std::uint32_t flags) const override;

private:
    // The desktop directory as a folder, for the file-system items at the root.
    std::shared_ptr<FileSystemFolder> m_files;
};

// Computer (every drive) or Network (the network drives), with the columns Name, Type,
// Total Size and Free Space.
class DrivesFolder : public ShellFolder, public ShellDetails
{
public:
    explicit DrivesFolder(ItemKind kind);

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

private:
    ItemKind m_kind;
};

// The display name of a virtual item of the desktop ("Home", "Computer", ...).
QString VirtualFolderName(ItemKind kind, std::uint32_t flags);

// Hands out items prepared in advance, then those of a following enumeration if any.
class PreparedEnum : public EnumIdList
{
public:
    explicit PreparedEnum(std::vector<IdListPtr> items, std::unique_ptr<EnumIdList> then = {});
    HRESULT Next(PItemIDList& item) override;

private:
    std::vector<IdListPtr> m_items;
    std::size_t m_next = 0;
    std::unique_ptr<EnumIdList> m_then;
};
