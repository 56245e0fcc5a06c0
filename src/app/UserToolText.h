#pragma once

#include <QString>

// A user tool is stored as its description, the backspace character and its command. A text
// shorter than two characters is an empty slot.
namespace UserToolText {
inline constexpr QChar Separator = QChar(8);

inline bool isEmptySlot(const QString& text)
{
    return text.size() < 2;
}

// The text before the first separator.
inline QString description(const QString& text)
{
    return text.section(Separator, 0, 0);
}

// The text after the first separator; the whole text when there is none.
inline QString command(const QString& text)
{
    const qsizetype separator = text.indexOf(Separator);
    return separator < 0 ? text : text.mid(separator + 1);
}

inline QString join(const QString& description, const QString& command)
{
    return description + Separator + command;
}
} // namespace UserToolText
