/*
 * Keeps the folders shown, in order, and an index into that list. back and forward only move the
 * index and never remove entries; choose jumps to an entry picked from a drop-down; the menus list
 * entries on either side of the index.
 */
#include "NavigationHistory.h"

void NavigationHistory::record(const QString& path)
{
    m_entries.append(path);
    m_position = count() - 1;
}

std::optional<QString> NavigationHistory::back()
{
    if (m_position <= 0)
        return std::nullopt;
    // Pre-decrement: from position 2 this returns entry 1 and leaves the position at 1.
    return m_entries[--m_position];
}

std::optional<QString> NavigationHistory::forward()
{
    if (m_position < 0 || m_position >= count() - 1)
        return std::nullopt;
    return m_entries[++m_position];
}

QString NavigationHistory::choose(const MenuItem& item)
{
    m_position = item.index;
    // mid(3) drops the "&", the single digit and the blank that menu puts before the path.
    return item.caption.mid(3);
}

QList<NavigationHistory::MenuItem> NavigationHistory::menu(int from, int to, int step,
                                                           const QString& shownPath) const
{
    QList<MenuItem> items;
    for (int index = from; index != to && items.size() < MenuLimit; index += step) {
        if (m_entries[index] == shownPath)
            continue;
        const int number = int(items.size()) + 1;
        items.append({QStringLiteral("&%1 %2").arg(number).arg(m_entries[index]), index});
    }
    return items;
}

QList<NavigationHistory::MenuItem> NavigationHistory::backMenu(const QString& shownPath) const
{
    return m_position < 0 ? QList<MenuItem>{} : menu(m_position - 1, -1, -1, shownPath);
}

QList<NavigationHistory::MenuItem> NavigationHistory::forwardMenu(const QString& shownPath) const
{
    return m_position < 0 ? QList<MenuItem>{} : menu(m_position, count(), 1, shownPath);
}
