#include "NameOrder.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QVarLengthArray>

#include <cstring>

namespace {
QCollator& collator()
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
    return collator;
}

// Names are mostly ASCII: those are widened on the stack instead of through a heap string,
// since sorting a large folder compares millions of times.
struct Utf16Name
{
    explicit Utf16Name(QByteArrayView bytes)
    {
        bool ascii = true;
        for (char c : bytes)
            ascii = ascii && uchar(c) < 0x80;
        if (ascii) {
            buffer.resize(bytes.size());
            for (qsizetype i = 0; i < bytes.size(); ++i)
                buffer[i] = char16_t(uchar(bytes[i]));
            view = QStringView(buffer.constData(), buffer.size());
        } else {
            decoded = QFile::decodeName(bytes.toByteArray());
            view = decoded;
        }
    }
    QVarLengthArray<char16_t, 128> buffer;
    QString decoded;
    QStringView view;
};

int sign(int order)
{
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
} // namespace

int CompareNames(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    return sign(collator().compare(a, b));
}

int CompareFileNames(QByteArrayView a, QByteArrayView b)
{
    if (a == b)
        return 0;
    const Utf16Name first(a);
    const Utf16Name second(b);
    const int order = sign(collator().compare(first.view, second.view));
    if (order != 0)
        return order;
    const int bytes = std::memcmp(a.data(), b.data(), std::size_t(std::min(a.size(), b.size())));
    if (bytes != 0)
        return bytes < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : 1;
}
