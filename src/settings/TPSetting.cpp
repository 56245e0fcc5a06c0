/*
 * Holds one named value of a small tagged kind and converts it between kinds when it is read. A
 * setting bound to a property of its form rereads that property through refresh() before each
 * accessor, and writes it back on each setValue(). The m_reading and m_writing flags keep those
 * two paths from triggering each other. Date-times are stored as day numbers from dayZero, with
 * the time as a fraction of a day, and numbers as text in the user's locale.
 */
#include "TPSetting.h"

#include "CommaText.h"
#include "PropertyBinding.h"
#include "SettingExceptions.h"

#include <QLocale>
#include <QScopedValueRollback>
#include <cmath>
#include <limits>

namespace {
// Day 0 of the date-time numbers; for example, 2.5 means two days later at noon.
const QDate dayZero(1899, 12, 30);
const double msecsPerDay = 86400000.0;

QLocale userLocale()
{
    QLocale locale;
    // Numbers are written without group separators, for example 1234.5 rather than 1,234.5.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Truncates toward zero, limited to the 32-bit range.
qint32 truncated(double value)
{
    // NaN becomes 0, and values beyond the 32-bit range clamp to its ends. For example, 3e9 gives
    // 2147483647 and -7.9 gives -7.
    if (std::isnan(value)) {
        return 0;
    }
    const double t = std::trunc(value);
    if (t >= double(std::numeric_limits<qint32>::max())) {
        return std::numeric_limits<qint32>::max();
    }
    if (t <= double(std::numeric_limits<qint32>::min())) {
        return std::numeric_limits<qint32>::min();
    }
    return qint32(t);
}

[[noreturn]] void conversionError(const char* accessor, const char* from)
{
    throw EPSettingException(
        QString("TPSetting.%1 cannot convert from %2 type").arg(accessor, from));
}
} // namespace

bool TextToFloat(const QString& text, double* value)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    *value = userLocale().toDouble(trimmed, &ok);
    if (!ok) {
        *value = QLocale::c().toDouble(trimmed, &ok);
    }
    if (!ok) {
        *value = 0;
    }
    return ok;
}

TPSetting::TPSetting(QObject* form, const TPSettingDeclaration& declaration)
    : Name(declaration.Name), BoundProperty(declaration.BoundProperty),
      RelAppSetting(declaration.RelAppSetting), Encrypted(declaration.Encrypted), m_form(form)
{}

QString TPSetting::UniqueName() const
{
    QString unique = BoundProperty + Name;
    // Every character other than an ASCII letter or digit becomes an underscore, so "Font.Size"
    // with Name "x" gives Font_Sizex.
    for (QChar& c : unique) {
        const bool letterOrDigit =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit) {
            c = u'_';
        }
    }
    return unique;
}

QString TPSetting::floatText(double value)
{
    // Uses 15 significant digits in the shorter of fixed and exponent form.
    return userLocale().toString(value, 'g', 15);
}

double TPSetting::dateTimeNumber(const QDateTime& value)
{
    const QDateTime local = value.toLocalTime();
    const double days = double(dayZero.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / msecsPerDay;
    // Before day zero the time of day is subtracted, so the fraction keeps the sign of the day
    // count. For example, day -1 at 06:00 gives -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime TPSetting::dateTimeFromNumber(double value)
{
    const double days = std::trunc(value);
    // Takes the fraction by magnitude, matching dateTimeNumber's sign rule, so -1.25 becomes day
    // -1 at 06:00; it is rounded to whole milliseconds.
    const qint64 msecs = std::llround(std::fabs(value - days) * msecsPerDay);
    return QDateTime(dayZero.addDays(qint64(days)), QTime(0, 0)).addMSecs(msecs);
}

QString TPSetting::dateTimeText(double value)
{
    return userLocale().toString(dateTimeFromNumber(value), QLocale::ShortFormat);
}

void TPSetting::refresh()
{
    // Not during writeBound, so accessors called while the property is being written return
    // m_value instead of rereading.
    if (isBound() && !m_writing) {
        readBound();
    }
}

void TPSetting::readBound()
{
    // While set, setValue stores without writing back, and the rollback restores the flag even on
    // an exception. A read that yields nothing keeps the previous value.
    QScopedValueRollback<bool> reading(m_reading, true);
    if (std::optional<TPSettingValue> read = ReadBoundProperty(m_form, BoundProperty)) {
        m_value = std::move(*read);
    }
}

void TPSetting::writeBound()
{
    QScopedValueRollback<bool> writing(m_writing, true);
    WriteBoundProperty(m_form, BoundProperty, *this);
}

void TPSetting::setValue(const TPSettingValue& value)
{
    m_value = value;
    // Unbound settings only store the value; bound ones push it into the property at once, unless
    // the property is being read.
    if (isBound() && !m_reading) {
        writeBound();
    }
}

void TPSetting::captureLoadValue()
{
    if (isBound()) {
        readBound();
        m_loadValue = m_value;
    }
}

bool TPSetting::changedSinceLoad()
{
    // An unbound setting always counts as changed.
    if (!isBound()) {
        return true;
    }
    readBound();
    return !m_value.sameAs(m_loadValue);
}

QString TPSetting::AsString()
{
    refresh();
    switch (m_value.kind) {
    case pvkString:
    case pvkVariant:
    case pvkStrings:
        return m_value.text;
    case pvkInteger:
        return QString::number(m_value.integer);
    case pvkFloat:
        return floatText(m_value.number);
    case pvkBoolean:
        // The result matches the only text AsBoolean reads as true.
        return m_value.boolean ? "True" : "False";
    case pvkDateTime:
        return dateTimeText(m_value.number);
    default:
        return {};
    }
}

qint32 TPSetting::AsInteger()
{
    refresh();
    double number = 0;
    switch (m_value.kind) {
    case pvkString:
    case pvkVariant:
        // Unparsable text gives 0; for example, "12.9" gives 12.
        TextToFloat(m_value.text, &number);
        return truncated(number);
    case pvkInteger:
        return m_value.integer;
    case pvkFloat:
        return truncated(m_value.number);
    case pvkBoolean:
        return m_value.boolean ? 1 : 0;
    case pvkDateTime:
        // conversionError always throws EPSettingException, so these cases never fall through.
        conversionError("AsInteger", "TDateTime");
    case pvkStrings:
        conversionError("AsInteger", "TStrings");
    default:
        return 0;
    }
}

double TPSetting::AsFloat()
{
    refresh();
    double number = 0;
    switch (m_value.kind) {
    case pvkString:
    case pvkVariant:
        TextToFloat(m_value.text, &number);
        return number;
    case pvkInteger:
        return m_value.integer;
    case pvkFloat:
    case pvkDateTime:
        // A date-time returns its day number unchanged.
        return m_value.number;
    case pvkBoolean:
        return m_value.boolean ? 1.0 : 0.0;
    case pvkStrings:
        conversionError("AsFloat", "TStrings");
    default:
        return 0;
    }
}

bool TPSetting::AsBoolean()
{
    refresh();
    switch (m_value.kind) {
    case pvkString:
    case pvkVariant:
        // Only the exact text True is true; "true" or "1" give false.
        return m_value.text == "True";
    case pvkInteger:
        return m_value.integer != 0;
    case pvkFloat:
        return m_value.number != 0.0;
    case pvkBoolean:
        return m_value.boolean;
    case pvkDateTime:
        conversionError("AsBoolean", "TDateTime");
    case pvkStrings:
        conversionError("AsBoolean", "TStrings");
    default:
        return false;
    }
}

QDateTime TPSetting::AsDateTime()
{
    // Goes through AsFloat, so an integer 2 or the text "2" becomes the date two days after day
    // zero, and a string list throws.
    return dateTimeFromNumber(AsFloat());
}

QVariant TPSetting::AsVariant()
{
    refresh();
    switch (m_value.kind) {
    case pvkString:
    case pvkVariant:
    case pvkStrings:
        return m_value.text;
    case pvkInteger:
        return m_value.integer;
    case pvkFloat:
    case pvkDateTime:
        return m_value.number;
    case pvkBoolean:
        return m_value.boolean;
    default:
        return QString();
    }
}

void TPSetting::AsStrings(QStringList& list)
{
    refresh();
    // A string list replaces the caller's list. Any other non-empty kind appends its text to what
    // the list already holds, and an empty setting leaves the list untouched.
    if (m_value.kind == pvkStrings) {
        list = CommaTextSplit(m_value.text);
    } else if (m_value.kind != pvkNone) {
        list.append(AsString());
    }
}

void TPSetting::setAsString(const QString& value)
{
    setValue(TPSettingValue::ofText(value));
}

void TPSetting::setAsInteger(qint32 value)
{
    setValue(TPSettingValue::ofInteger(value));
}

void TPSetting::setAsFloat(double value)
{
    setValue(TPSettingValue::ofNumber(value));
}

void TPSetting::setAsBoolean(bool value)
{
    setValue(TPSettingValue::ofBoolean(value));
}

void TPSetting::setAsDateTime(const QDateTime& value)
{
    setValue(TPSettingValue::ofNumber(dateTimeNumber(value), pvkDateTime));
}

void TPSetting::setAsVariant(const QVariant& value)
{
    const QMetaType type = value.metaType();
    // List variants are rejected. Any other variant is stored as its toString() text, which is
    // empty for types Qt cannot convert to a string.
    if (type == QMetaType::fromType<QVariantList>() || type == QMetaType::fromType<QStringList>() ||
        type == QMetaType::fromType<QByteArrayList>()) {
        throw EPSettingException("TPSetting.AsVariant cannot accept variant arrays");
    }
    setValue(TPSettingValue::ofText(value.toString(), pvkVariant));
}

void TPSetting::setAsStrings(const QStringList& value)
{
    // Stored as one comma text, which AsStrings and applyFormState split again.
    setValue(TPSettingValue::ofText(CommaTextJoin(value), pvkStrings));
}
