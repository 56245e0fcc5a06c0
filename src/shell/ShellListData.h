#pragma once

#include "platform/IdList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TPTCustomShellList;

// The data of one shell-list item: its id relative to the list's folder and the texts shown
// for it. Texts are computed on first use and kept, so that painting and scrolling never go
// back to the disk; SetRelIdList and ResetCache drop them.
class TPTShListData
{
public:
    // Takes the relative list over; `attributes` are those learnt when the item was accepted.
    TPTShListData(TPTCustomShellList* list, PItemIDList relIdList, std::uint32_t attributes);
    ~TPTShListData();
    TPTShListData(const TPTShListData&) = delete;
    TPTShListData& operator=(const TPTShListData&) = delete;

    TPTCustomShellList* List() const { return m_list; }
    PCItemIDList RelIdList() const { return m_relIdList; }
    // The list's folder joined with RelIdList, kept until ResetCache.
    PCItemIDList AbsIdList();

    // Asked of the folder each time (the disk may have changed).
    std::uint32_t Attributes();
    bool IsFolder();
    bool CanRename();
    bool IsLink();
    const QString& Path();
    QString FileName();

    const QString& DisplayName();
    const QString& SizeText();
    const QString& TypeText();
    const QString& ModifiedText();
    QString ColumnText(int column);

    // The attributes seen when the item was accepted (for overlays and the dimmed look).
    std::uint32_t AcceptedAttributes() const { return m_acceptedAttributes; }
    void SetAcceptedAttributes(std::uint32_t attributes) { m_acceptedAttributes = attributes; }
    // The image-list index, computed once.
    int IconIndex();

    void SetRelIdList(PItemIDList relIdList);
    void ResetCache();

private:
    void loadDetails();

    TPTCustomShellList* m_list;
    PItemIDList m_absIdList = nullptr;
    PItemIDList m_relIdList;
    std::uint32_t m_acceptedAttributes;
    int m_iconIndex = -1;
    bool m_detailsLoaded = false;
    QString m_path;
    QString m_displayName;
    QString m_sizeText;
    QString m_typeText;
    QString m_modifiedText;
    // Texts of a folder's own columns, filled on first use.
    std::unique_ptr<QStringList> m_detailTexts;
};
