#pragma once

#include "platform/IdList.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A place in the namespace: an absolute ID list, or a special folder whose list is resolved
// on first use. The current folder of the tree, the list and the combo; OnChange drives
// them. The desktop is always held as nullptr.
class TPTShellLocator
{
public:
    enum TLocatorKind { lkIdList = 0, lkSpecialFolder = 1 };

    TPTShellLocator() = default;
    ~TPTShellLocator();
    TPTShellLocator(const TPTShellLocator&) = delete;
    TPTShellLocator& operator=(const TPTShellLocator&) = delete;

    // Raised with the locator when its place changes.
    std::function<void(TPTShellLocator&)> OnChange;

    TLocatorKind Kind() const { return m_kind; }
    int SpecialFolder() const { return m_specialFolder; }

    // The list held (nullptr for the desktop), for a special folder resolved on first use.
    PCItemIDList IdList();
    void SetIdList(PCItemIDList list);
    // Parses a path; a path that does not parse moves the locator to the desktop.
    void SetPath(const QString& path);
    QString Path();
    void Clear() { SetIdList(nullptr); }

    bool IsEqual(const TPTShellLocator& other) const;
    // Takes another locator's place; nullptr moves to the desktop.
    void Assign(const TPTShellLocator* source);

    // The stored form ("Pidl"): kind byte, then a CSIDL byte, or a 32-bit little-endian size
    // and that many bytes of ID list. Stored only while HasStoredForm.
    bool HasStoredForm() const { return m_kind == lkSpecialFolder || m_idList; }
    QByteArray WriteData() const;
    // Reads a stored form without raising OnChange; data that does not hold exactly one
    // valid form is refused and leaves the locator as it was.
    bool ReadData(const QByteArray& data);

private:
    void changed();

    TLocatorKind m_kind = lkIdList;
    PItemIDList m_idList = nullptr;
    quint8 m_specialFolder = 0;
};
