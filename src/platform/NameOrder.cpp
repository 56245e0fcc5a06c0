#include "NameOrder.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <cstring>

int CompareNames(const QString& a, const QString& b)
{
    thread_local QCollator collator = [] {
        // The C locale has no collation of its own (and would ignore the numeric mode):
        // fall back to the neutral order of the common Latin locales.
        const QLocale user;
        QCollator c(user.language() == QLocale::C ? QLocale(QLocale::English) : user);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CompareFileNames(QByteArrayView a, QByteArrayView b)
{
    if (a == b)
        return 0;
    const int order =
        CompareNames(QFile::decodeName(a.toByteArray()), QFile::decodeName(b.toByteArray()));
    if (order != 0)
        return order;
    const int bytes = std::memcmp(a.data(), b.data(), std::size_t(std::min(a.size(), b.size())));
    if (bytes != 0)
        return bytes < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : 1;
}
