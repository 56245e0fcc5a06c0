/*
 * Converts between a string list and comma text. Join quotes only the items that need it, doubling
 * inner quotes. Split walks the text once: it takes a quoted or bare item, then skips blanks and
 * at most one comma.
 */
#include "CommaText.h"

namespace {
bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

bool needsQuotes(const QString& item)
{
    for (QChar c : item) {
        if (c.unicode() <= u' ' || c == u',' || c == u'"') {
            return true;
        }
    }
    return false;
}
} // namespace

QString CommaTextJoin(const QStringList& items)
{
    // Without this, a list of one empty item would join to "", which splits back to an empty list.
    if (items.size() == 1 && items.first().isEmpty()) {
        return "\"\"";
    }
    QStringList parts;
    for (const QString& item : items) {
        parts.append(needsQuotes(item) ? "\"" + QString(item).replace("\"", "\"\"") + "\"" : item);
    }
    return parts.join(u',');
}

QStringList CommaTextSplit(const QString& text)
{
    QStringList items;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    auto skipBlanks = [&] {
        while (pos < size && isBlank(text[pos])) {
            ++pos;
        }
    };
    skipBlanks();
    while (pos < size) {
        QString item;
        if (text[pos] == u'"') {
            // Inside quotes, a doubled quote adds one quote and the first lone quote ends the
            // item; text right after it starts a new item ("\"a\"b" gives "a" and "b"). An
            // unclosed quote takes the rest of the text.
            for (++pos; pos < size; ++pos) {
                if (text[pos] == u'"') {
                    if (pos + 1 < size && text[pos + 1] == u'"') {
                        ++pos;
                    } else {
                        ++pos;
                        break;
                    }
                }
                item += text[pos];
            }
        } else {
            while (pos < size && !isBlank(text[pos]) && text[pos] != u',') {
                item += text[pos++];
            }
        }
        items.append(item);
        skipBlanks();
        // A comma at the very end adds a final empty item ("a," gives "a" and ""). Two commas in a
        // row give an empty item between them, because the bare-item loop stops at once on the
        // second comma.
        if (pos < size && text[pos] == u',') {
            if (pos + 1 == size) {
                items.append(QString());
            }
            ++pos;
            skipBlanks();
        }
    }
    return items;
}
