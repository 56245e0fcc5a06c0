#include "NameOrder.h"

#include <QFile>
#include <QLocale>
#include <QVarLengthArray>

#include <unicode/ucol.h>

#include <cstring>
#include <memory>

namespace {
struct CollatorClose
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// One collator gives both the comparisons and the keys, so that they always agree.
UCollator* collator()
{
    thread_local std::unique_ptr<UCollator, CollatorClose> collator = [] {
        // The C locale has no collation of its own: fall back to the neutral order of the
        // common Latin locales.
        const QLocale user;
        const QLocale locale = user.language() == QLocale::C ? QLocale(QLocale::English) : user;
        const QByteArray name = locale.bcp47Name().toLatin1().replace('-', '_');
        UErrorCode status = U_ZERO_ERROR;
        UCollator* opened = ucol_open(name.constData(), &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            opened = ucol_open("", &status);
        }
        // Canonical equivalents alike, case ignored, digit runs by value.
        const std::pair<UColAttribute, UColAttributeValue> attributes[] = {
            {UCOL_NORMALIZATION_MODE, UCOL_ON},
            {UCOL_STRENGTH, UCOL_SECONDARY},
            {UCOL_NUMERIC_COLLATION, UCOL_ON},
            {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
        };
        for (const auto& [attribute, value] : attributes) {
            status = U_ZERO_ERROR;
            ucol_setAttribute(opened, attribute, value, &status);
        }
        return std::unique_ptr<UCollator, CollatorClose>(opened);
    }();
    return collator.get();
}

const UChar* utf16(QStringView text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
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

int collate(QStringView a, QStringView b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const UCollationResult order =
        ucol_strcoll(collator(), utf16(a), int32_t(a.size()), utf16(b), int32_t(b.size()));
    return order == UCOL_LESS ? -1 : (order == UCOL_GREATER ? 1 : 0);
}
} // namespace

int CompareNames(const QString& a, const QString& b)
{
    if (a == b)
        return 0;
    return collate(a, b);
}

int CompareFileNames(QByteArrayView a, QByteArrayView b)
{
    if (a == b)
        return 0;
    const int order = collate(Utf16Name(a).view, Utf16Name(b).view);
    if (order != 0)
        return order;
    const int bytes = std::memcmp(a.data(), b.data(), std::size_t(std::min(a.size(), b.size())));
    if (bytes != 0)
        return bytes < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : 1;
}

void AppendFileNameKey(QByteArrayView name, QByteArray& out)
{
    // The collation key holds no zero byte; a zero after it ends it before the name's bytes
    // settle what the collation finds equal.
    const Utf16Name text(name);
    const qsizetype start = out.size();
    qsizetype room = 16 + 2 * text.view.size();
    for (;;) {
        out.resize(start + room);
        const int32_t length =
            ucol_getSortKey(collator(), utf16(text.view), int32_t(text.view.size()),
                            reinterpret_cast<uint8_t*>(out.data() + start), int32_t(room));
        if (length <= room) {
            // The length counts the key's own terminating zero, which is the separator.
            out.resize(start + length);
            break;
        }
        room = length;
    }
    out.append(name.data(), name.size());
}
