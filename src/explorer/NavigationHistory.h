#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The folders an explorer window's tree has shown, in the order shown, with the position of
// the entry being shown. Entries are never removed: after going back, a newly opened folder is
// appended after all existing entries. Not saved between runs.
class NavigationHistory
{
public:
    // One item of the Back or Forward drop-down: its caption and the entry it stands for.
    struct MenuItem
    {
        QString caption;
        int index;
        bool operator==(const MenuItem&) const = default;
    };
    static constexpr int MenuLimit = 9;

    // Appends a shown folder and makes it the current entry.
    void record(const QString& path);
    // Moves one entry back or on; returns the path to show, or nothing at either end.
    std::optional<QString> back();
    std::optional<QString> forward();
    // Makes the entry a drop-down item stands for the current one; returns the path to show,
    // taken from the caption after "&", the digit and the blank.
    QString choose(const MenuItem& item);

    // The drop-downs: earlier entries nearest first, or the entries from the current one on,
    // skipping those equal to the folder shown now, at most nine.
    QList<MenuItem> backMenu(const QString& shownPath) const;
    QList<MenuItem> forwardMenu(const QString& shownPath) const;

    bool canGoBack() const { return m_position > 0; }
    bool canGoForward() const { return m_position >= 0 && m_position <= count() - 2; }
    int count() const { return int(m_entries.size()); }
    int position() const { return m_position; }
    const QStringList& entries() const { return m_entries; }

private:
    QList<MenuItem> menu(int from, int to, int step, const QString& shownPath) const;

    QStringList m_entries;
    int m_position = -1;
};
