/*
 * Reads and writes hives in the text format of registry export files, holding each one as an
 * ordered map from a lower-cased key path to the key's stored spelling and its list of named
 * values. Every key lookup goes through keyIndex(), so paths match regardless of ASCII case and of
 * extra or doubled backslashes; value names match the same way through sameName(). toText() writes
 * the keys in map order, quoting text values where it can and writing every other type as
 * comma-separated hex. parse() reads that format back, accepts either header, joins continued hex
 * lines and rejects the whole file at the first bad line.
 */
#include "RegistryHive.h"

#include <QtEndian>

namespace {
// parse() accepts either header; toText() always writes the first.
const char header[] = "Windows Registry Editor Version 5.00";
const char oldHeader[] = "REGEDIT4";
// Continuation lines of long hex data start after this column, like the export tool's.
const int hexLineLimit = 77;

// Only A to Z are folded; other letters, accented ones included, keep their case and so stay
// distinct.
QString asciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return lower;
}

// Any code unit below 0x20, tab and newline included, counts; names containing one are refused,
// and text containing one is written as hex.
bool hasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20) {
            return true;
        }
    }
    return false;
}

// The parts of a key path; empty when a part cannot be stored.
QStringList pathParts(const QString& path)
{
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    // A key line starting with "-" would read back as a deletion.
    if (!parts.isEmpty() && parts.first().startsWith(u'-')) {
        return {};
    }
    // One bad part rejects the whole path, and the empty list doubles as the failure value, so a
    // path made only of backslashes fails too.
    for (const QString& part : parts) {
        if (!RegistryHive::isValidName(part)) {
            return {};
        }
    }
    return parts;
}

QString normalPath(const QString& path)
{
    return pathParts(path).join(u'\\');
}

// The map key of a path: its normal form in lower case; empty when it names no key. Paths are
// mostly normal already; only the others are split and joined again.
QString keyIndex(const QString& path)
{
    // Only an empty path, or one with a leading, trailing or doubled backslash, is rebuilt through
    // normalPath(), which also applies the part checks.
    if (path.isEmpty() || path.front() == u'\\' || path.back() == u'\\' ||
        path.contains(QLatin1String("\\\\"))) {
        return asciiLower(normalPath(path));
    }
    // The fast path repeats the checks that pathParts() would make: a leading '-' or a control
    // character names no key.
    if (path.front() == u'-' || hasControlCharacter(path)) {
        return {};
    }
    return asciiLower(path);
}

// Value names compare without regard to ASCII case, without making lower-case copies.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size()) {
        return false;
    }
    auto lower = [](QChar c) {
        // Folds A to Z only, the same rule as asciiLower().
        return c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + 32) : c.unicode();
    };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Each UTF-16 code unit is written low byte first, and two zero bytes end the data; "A" becomes
// 41,00,00,00.
QByteArray utf16Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

// An odd byte count is rejected; a single trailing zero code unit, the terminator that
// utf16Bytes() adds, is dropped so the round trip returns the same text.
std::optional<QString> fromUtf16Bytes(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    QString text;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    }
    if (text.endsWith(QChar(u'\0'))) {
        text.chop(1);
    }
    return text;
}

// Only backslash and double quote are escaped, the two characters readQuoted() accepts after a
// backslash; a"b becomes "a\"b".
QString quoted(const QString& text)
{
    QString out = "\"";
    for (QChar c : text) {
        if (c == u'\\' || c == u'"') {
            out += u'\\';
        }
        out += c;
    }
    return out + u'"';
}

// Each byte becomes two lower-case hex digits, with a comma after every byte but the last. An item
// that would run past hexLineLimit starts a continuation line of two spaces, and the last byte
// never wraps. With "hex:", 24 items fill 76 columns and the 25th wraps.
QString hexData(const QString& prefix, const QByteArray& bytes)
{
    QString out = prefix;
    qsizetype lineLength = out.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QString item = QString::asprintf("%02x", quint8(bytes[i]));
        if (i + 1 < bytes.size()) {
            item += u',';
        }
        if (lineLength + item.size() > hexLineLimit && i + 1 < bytes.size()) {
            out += "\\\n  ";
            lineLength = 2;
        }
        out += item;
        lineLength += item.size();
    }
    return out;
}

QString valueText(const RegistryValue& value)
{
    // Text containing a control character cannot be quoted on one line, so it is written as hex(1)
    // UTF-16 bytes instead.
    if (value.type == REG_SZ) {
        const QString text = value.toText();
        if (!hasControlCharacter(text)) {
            return quoted(text);
        }
        return hexData("hex(1):", utf16Bytes(text));
    }
    // Expandable text is always written as hex(2), never quoted.
    if (value.type == REG_EXPAND_SZ) {
        return hexData("hex(2):", utf16Bytes(value.toText()));
    }
    // A DWORD whose data is not exactly four bytes falls through to the generic hex(type) form, so
    // no bytes are lost.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        return QString::asprintf("dword:%08x", qFromLittleEndian<quint32>(value.data.constData()));
    }
    if (value.type == REG_BINARY) {
        return hexData("hex:", value.data);
    }
    // Any other type is written with its number in hex; type 7 gives "hex(7):".
    return hexData(QString::asprintf("hex(%x):", value.type), value.data);
}

// Reads a quoted text starting at pos (at the opening quote); pos ends after the closing one.
std::optional<QString> readQuoted(const QString& line, qsizetype& pos)
{
    QString text;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return text;
        }
        if (c == u'\\') {
            if (++pos == line.size() || (line[pos] != u'\\' && line[pos] != u'"')) {
                return std::nullopt;
            }
        }
        text += line[pos];
    }
    return std::nullopt;
}

std::optional<QByteArray> readHexBytes(const QString& text)
{
    QByteArray bytes;
    // Empty or blank data gives zero bytes, not a failure.
    if (text.trimmed().isEmpty()) {
        return bytes;
    }
    for (const QString& item : text.split(u',')) {
        const QString digits = item.trimmed();
        bool ok = false;
        const uint byte = digits.toUInt(&ok, 16);
        // Each item has to be one or two hex digits: "0a" and "a" pass, "100" fails.
        if (!ok || digits.size() > 2 || byte > 0xff) {
            return std::nullopt;
        }
        bytes.append(char(byte));
    }
    return bytes;
}

std::optional<RegistryValue> readData(const QString& data)
{
    // The closing quote has to end the data; any text after it fails.
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        const std::optional<QString> text = readQuoted(data, pos);
        if (!text || pos != data.size()) {
            return std::nullopt;
        }
        return RegistryValue::text(*text);
    }
    // Takes one to eight hex digits; dword() stores the number little-endian.
    if (data.startsWith("dword:")) {
        const QString digits = data.mid(6);
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8) {
            return std::nullopt;
        }
        return RegistryValue::dword(number);
    }
    quint32 type = REG_BINARY;
    qsizetype colon = -1;
    if (data.startsWith("hex:")) {
        colon = 3;
    } else if (data.startsWith("hex(")) {
        const qsizetype close = data.indexOf(u')');
        bool ok = false;
        // The type is the hex number inside the parentheses; for "hex(2):" close is 5, the type is
        // 2 and colon is 6.
        type = data.mid(4, close - 4).toUInt(&ok, 16);
        if (close < 0 || !ok || data.mid(close + 1, 1) != ":") {
            return std::nullopt;
        }
        colon = close + 1;
    } else {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = readHexBytes(data.mid(colon + 1));
    if (!bytes) {
        return std::nullopt;
    }
    // Text types are decoded from UTF-16 and held as UTF-8 again through RegistryValue::text();
    // every other type keeps the raw bytes.
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        const std::optional<QString> text = fromUtf16Bytes(*bytes);
        if (!text) {
            return std::nullopt;
        }
        return RegistryValue::text(*text, type);
    }
    return RegistryValue{type, *bytes};
}
} // namespace

// Text is held as UTF-8 bytes, whatever the type number.
RegistryValue RegistryValue::text(const QString& text, quint32 type)
{
    return {type, text.toUtf8()};
}

RegistryValue RegistryValue::dword(quint32 value)
{
    // Least significant byte first, matching the qFromLittleEndian read in valueText().
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return {REG_DWORD, bytes};
}

RegistryValue RegistryValue::binary(const QByteArray& data)
{
    return {REG_BINARY, data};
}

bool RegistryHive::isValidName(const QString& name)
{
    return !hasControlCharacter(name);
}

const RegistryHive::Key* RegistryHive::findKey(const QString& path) const
{
    // An empty index means the path names no key, so nothing is looked up.
    const QString index = keyIndex(path);
    if (index.isEmpty()) {
        return nullptr;
    }
    const auto found = m_keys.find(index);
    return found == m_keys.end() ? nullptr : &found->second;
}

RegistryHive::Key* RegistryHive::findKey(const QString& path)
{
    return const_cast<Key*>(std::as_const(*this).findKey(path));
}

bool RegistryHive::hasKey(const QString& path) const
{
    return findKey(path) != nullptr;
}

bool RegistryHive::createKey(const QString& path)
{
    // Every prefix of the path is created if it is missing, so A\B\C also creates A and A\B. An
    // existing key keeps its stored spelling: with "Soft" stored, creating SOFT\X stores "Soft\X".
    // An existing key also returns true.
    const QStringList parts = pathParts(path);
    if (parts.isEmpty()) {
        return false;
    }
    QString display;
    QString lower;
    for (const QString& part : parts) {
        lower += (lower.isEmpty() ? "" : "\\") + asciiLower(part);
        auto found = m_keys.find(lower);
        if (found == m_keys.end()) {
            found = m_keys.emplace(lower, Key{display + (display.isEmpty() ? "" : "\\") + part, {}})
                        .first;
        }
        display = found->second.path;
    }
    return true;
}

bool RegistryHive::deleteKey(const QString& path, bool recursive)
{
    const QString lower = keyIndex(path);
    const auto found = m_keys.find(lower);
    if (lower.isEmpty() || found == m_keys.end()) {
        return false;
    }
    // The map is ordered, so all descendants of "a" are the consecutive entries that start with
    // "a\"; a key such as "ab" sorts outside that range.
    const QString prefix = lower + "\\";
    auto end = m_keys.lower_bound(prefix);
    while (end != m_keys.end() && end->first.startsWith(prefix)) {
        ++end;
    }
    const auto first = m_keys.lower_bound(prefix);
    // Without recursive, a key that has subkeys is kept and false is returned.
    if (!recursive && first != end) {
        return false;
    }
    m_keys.erase(first, end);
    m_keys.erase(lower);
    return true;
}

QStringList RegistryHive::subKeys(const QString& path) const
{
    const QString normal = normalPath(path);
    // An empty path lists the top-level keys, because an empty prefix starts at the beginning of
    // the map. Names are cut from the stored spelling at the prefix length, which works because
    // asciiLower() keeps lengths. Only direct children, those with no further backslash, are
    // listed.
    const QString prefix = normal.isEmpty() ? QString() : asciiLower(normal) + "\\";
    QStringList names;
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.startsWith(prefix);
         ++it) {
        const QString rest = it->second.path.mid(prefix.size());
        if (!rest.contains(u'\\')) {
            names.append(rest);
        }
    }
    return names;
}

QStringList RegistryHive::valueNames(const QString& path) const
{
    QStringList names;
    if (const Key* key = findKey(path)) {
        // Names come out in the order they were first set.
        for (const Entry& entry : key->values) {
            names.append(entry.name);
        }
    }
    return names;
}

std::optional<RegistryValue> RegistryHive::value(const QString& path, const QString& name) const
{
    if (const Key* key = findKey(path)) {
        for (const Entry& entry : key->values) {
            if (sameName(entry.name, name)) {
                return entry.value;
            }
        }
    }
    return std::nullopt;
}

// Values can only be set in a key that exists. A name that differs only in ASCII case replaces the
// old value and keeps the old spelling.
bool RegistryHive::setValue(const QString& path, const QString& name, const RegistryValue& value)
{
    Key* key = findKey(path);
    if (!key || !isValidName(name)) {
        return false;
    }
    for (Entry& entry : key->values) {
        if (sameName(entry.name, name)) {
            entry.value = value;
            return true;
        }
    }
    key->values.append({name, value});
    return true;
}

bool RegistryHive::deleteValue(const QString& path, const QString& name)
{
    Key* key = findKey(path);
    if (!key) {
        return false;
    }
    // True only when at least one entry was removed.
    return key->values.removeIf([&](const Entry& e) { return sameName(e.name, name); }) > 0;
}

QByteArray RegistryHive::toText() const
{
    // Map order puts each parent directly ahead of its children, and an empty value name is
    // written as @.
    QString text = QString(header) + "\n\n";
    for (const auto& [lower, key] : m_keys) {
        text += "[" + key.path + "]\n";
        for (const Entry& entry : key.values) {
            text += (entry.name.isEmpty() ? QString("@") : quoted(entry.name)) + "=" +
                    valueText(entry.value) + "\n";
        }
        text += "\n";
    }
    return text.toUtf8();
}

std::optional<RegistryHive> RegistryHive::parse(const QByteArray& bytes, QString* error)
{
    // Lines are split on \n alone; trimmed() drops a trailing \r, so files with CRLF endings parse
    // as well.
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    RegistryHive hive;
    QString currentKey;
    bool headerSeen = false;
    auto fail = [&](qsizetype line, const QString& why) -> std::optional<RegistryHive> {
        if (error) {
            *error = QString("line %1: %2").arg(line + 1).arg(why);
        }
        return std::nullopt;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype first = i;
        QString line = lines[i].trimmed();
        // Blank lines and ';' comment lines are skipped, even before the header.
        if (line.isEmpty() || line.startsWith(u';')) {
            continue;
        }
        if (!headerSeen) {
            // A byte order mark is stripped only from the header line.
            if (line.startsWith(QChar(0xfeff))) {
                line.remove(0, 1);
            }
            if (line != header && line != oldHeader) {
                return fail(i, "not a registry file");
            }
            headerSeen = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            const QString path = line.mid(1, line.size() - 2);
            // A deletion line such as [-A] is refused rather than applied, and createKey() also
            // fails on invalid parts.
            if (!line.endsWith(u']') || path.startsWith(u'-') || !hive.createKey(path)) {
                return fail(i, "bad key line");
            }
            // currentKey keeps the text as written; setValue() finds the key again through
            // keyIndex().
            currentKey = path;
            continue;
        }
        if (currentKey.isEmpty()) {
            return fail(i, "value outside a key");
        }
        QString name;
        qsizetype pos = 0;
        // @ names the default value, which is stored under an empty name.
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            const std::optional<QString> quotedName = readQuoted(line, pos);
            if (!quotedName) {
                return fail(first, "bad value name");
            }
            name = *quotedName;
        } else {
            return fail(first, "unexpected text");
        }
        if (pos >= line.size() || line[pos] != u'=') {
            return fail(first, "missing \"=\"");
        }
        QString data = line.mid(pos + 1);
        // Only hex data continues onto later lines: a trailing backslash joins the next line, and
        // trimmed() drops that line's indent. Errors still report first, the line where the value
        // started.
        while (data.startsWith("hex") && data.endsWith(u'\\') && i + 1 < lines.size()) {
            data.chop(1);
            data += lines[++i].trimmed();
        }
        const std::optional<RegistryValue> value = readData(data);
        // setValue() refuses a name that contains a control character, and that is reported as bad
        // data.
        if (!value || !hive.setValue(currentKey, name, *value)) {
            return fail(first, "bad value data");
        }
    }
    return hive;
}
