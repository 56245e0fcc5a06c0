/*
 * Connects settings to Qt properties of a form by a dotted path, in both directions. resolve walks
 * the path through properties, object-valued properties and child objects to a Target. That Target
 * is a property, or a part of a QFont property. readProperty turns the property's value into a
 * TPSettingValue according to its type: flags become a comma list of names, enums become a key
 * name, object references an object name, booleans "True"/"False" and string lists comma text.
 * writeProperty does the reverse and writes only when the setting's value suits the property's
 * type.
 */
#include "PropertyBinding.h"

#include "CommaText.h"
#include "FontBinding.h"
#include "TPSetting.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <bit>

namespace {
// Where a path leads: a property of an object, or one part of a font property.
struct Target
{
    QObject* object = nullptr;
    QMetaProperty property;
    QString fontPart;
};

// Integer and character-code properties: stored as integers.
bool isIntegerType(int metaType)
{
    // Character types here are stored as numbers like the integers; QChar is handled separately
    // below.
    switch (metaType) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char16:
        return true;
    default:
        return false;
    }
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QMetaProperty> findProperty(const QObject* object, const QString& name)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        if (sameName(QString::fromLatin1(meta->property(i).name()), name)) {
            return meta->property(i);
        }
    }
    return std::nullopt;
}

QObject* findComponent(QObject* form, const QString& name)
{
    const QList<QObject*> children = form->findChildren<QObject*>();
    for (QObject* child : children) {
        if (sameName(child->objectName(), name)) {
            return child;
        }
    }
    return nullptr;
}

bool holdsObject(const QMetaProperty& property)
{
    return property.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

std::optional<Target> resolve(QObject* form, const QString& path)
{
    if (!form || path.isEmpty()) {
        return std::nullopt;
    }
    QStringList parts = path.split(u'.');
    // The form's own name is dropped only when more parts follow, so a one-part path that equals
    // the form name is looked up as a property or child.
    if (parts.size() > 1 && sameName(parts.first(), form->objectName())) {
        parts.removeFirst();
    }
    QObject* current = form;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (const std::optional<QMetaProperty> property = findProperty(current, parts[i])) {
            if (last) {
                return Target{current, *property, {}};
            }
            if (holdsObject(*property)) {
                // An object-valued property is followed into the object it holds; a null reference
                // ends the walk with nothing.
                current = property->read(current).value<QObject*>();
                if (!current) {
                    return std::nullopt;
                }
                continue;
            }
            // A QFont property may be followed by exactly one more part, which IsFontPart must
            // accept; the part is kept lower-cased.
            if (property->metaType() == QMetaType::fromType<QFont>() && i + 2 == parts.size() &&
                IsFontPart(parts[i + 1])) {
                return Target{current, *property, parts[i + 1].toLower()};
            }
            return std::nullopt;
        }
        // A name that is not a property of the current object is looked up among all descendants
        // of the form by object name, not only below the current object. For "Edit1.Text", Edit1
        // is found as a child and Text as its property.
        current = findComponent(form, parts[i]);
        if (!current) {
            return std::nullopt;
        }
    }
    // Reached when the last part names a child object rather than a property, so such a path leads
    // nowhere.
    return std::nullopt;
}

// The single-bit keys of a flag enumerator, in declaration order, one key per bit.
QList<std::pair<QString, int>> flagMembers(const QMetaEnum& enumerator)
{
    QList<std::pair<QString, int>> members;
    int seen = 0;
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        const int value = enumerator.value(i);
        // Skips keys with several bits and keys for bits already named: keys A=1, B=2, AB=3, A2=1
        // give only A and B.
        if (std::popcount(uint(value)) == 1 && !(seen & value)) {
            members.append({QString::fromLatin1(enumerator.key(i)), value});
            seen |= value;
        }
    }
    return members;
}

std::optional<TPSettingValue> readProperty(QObject* object, const QMetaProperty& property)
{
    const QVariant value = property.read(object);
    // Flags become the names of set bits joined by commas: value 5 with members A=1, B=2, C=4
    // reads as "A,C".
    if (property.isFlagType()) {
        const int bits = value.toInt();
        QStringList names;
        for (const auto& [name, bit] : flagMembers(property.enumerator())) {
            if (bits & bit) {
                names.append(name);
            }
        }
        return TPSettingValue::ofText(names.join(u','));
    }
    if (property.isEnumType()) {
        return TPSettingValue::ofText(
            QString::fromLatin1(property.enumerator().valueToKey(value.toInt())));
    }
    if (holdsObject(property)) {
        const QObject* held = value.value<QObject*>();
        // Object references are kept by object name, empty for null, and written back by looking
        // the name up in the form.
        return TPSettingValue::ofText(held ? held->objectName() : QString());
    }
    if (isIntegerType(property.metaType().id()))
        return TPSettingValue::ofInteger(qint32(value.toLongLong()));
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        return TPSettingValue::ofText(value.toBool() ? "True" : "False");
    case QMetaType::QChar:
        // A QChar is stored as its UTF-16 code unit.
        return TPSettingValue::ofInteger(value.value<QChar>().unicode());
    case QMetaType::Double:
    case QMetaType::Float:
        return TPSettingValue::ofNumber(value.toDouble());
    case QMetaType::QString:
        return TPSettingValue::ofText(value.toString());
    case QMetaType::QStringList:
        return TPSettingValue::ofText(CommaTextJoin(value.toStringList()), pvkStrings);
    case QMetaType::QVariant:
        return TPSettingValue::ofText(value.toString(), pvkVariant);
    default:
        // Types without a case give nothing, so the caller skips the property.
        return std::nullopt;
    }
}

// Writes an enumeration or flag value given as a number in the property's own type.
void writeEnumValue(QObject* object, const QMetaProperty& property, int number)
{
    QVariant value(number);
    // The number is converted to the property's own enum type before writing; if the conversion
    // fails the property stays as it is.
    if (value.convert(property.metaType())) {
        property.write(object, value);
    }
}

void writeProperty(QObject* form, const Target& target, TPSetting& setting)
{
    QObject* object = target.object;
    const QMetaProperty& property = target.property;
    // The font is read, changed by WriteFontPart and written back whole, and only when
    // WriteFontPart returns true.
    if (!target.fontPart.isEmpty()) {
        QFont font = property.read(object).value<QFont>();
        if (WriteFontPart(object, font, target.fontPart, setting)) {
            property.write(object, font);
        }
        return;
    }
    if (property.isFlagType()) {
        // Flags are accepted only as text; names are matched after trimming and without regard to
        // case, and unknown names are ignored, so "a, C" sets A|C.
        if (setting.value().kind != pvkString) {
            return;
        }
        const QList<std::pair<QString, int>> members = flagMembers(property.enumerator());
        int bits = 0;
        for (const QString& listed : setting.value().text.split(u',')) {
            for (const auto& [name, bit] : members) {
                if (sameName(name, listed.trimmed())) {
                    bits |= bit;
                }
            }
        }
        writeEnumValue(object, property, bits);
        return;
    }
    if (property.isEnumType()) {
        const QMetaEnum enumerator = property.enumerator();
        const QString wanted = setting.AsString();
        // A name that matches no key leaves the property unchanged.
        for (int i = 0; i < enumerator.keyCount(); ++i) {
            if (sameName(QString::fromLatin1(enumerator.key(i)), wanted)) {
                writeEnumValue(object, property, enumerator.value(i));
                return;
            }
        }
        return;
    }
    if (holdsObject(property)) {
        const QString name = setting.AsString();
        // An empty name clears the reference to null; a name with no matching child leaves the
        // property unchanged.
        QObject* component = name.isEmpty() ? nullptr : findComponent(form, name);
        if (name.isEmpty() || component) {
            QVariant value = QVariant::fromValue(component);
            if (value.convert(property.metaType())) {
                property.write(object, value);
            }
        }
        return;
    }
    if (isIntegerType(property.metaType().id())) {
        // Integer properties take only numeric settings, so text such as "abc" is not written.
        if (IsNumericSetting(setting))
            property.write(object, setting.AsInteger());
        return;
    }
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        // Only "True" or "False", in any case, change a boolean property.
        if (sameName(setting.AsString(), "True") || sameName(setting.AsString(), "False")) {
            property.write(object, sameName(setting.AsString(), "True"));
        }
        break;
    case QMetaType::QChar:
        if (IsNumericSetting(setting)) {
            property.write(object, QChar(char16_t(setting.AsInteger())));
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (IsNumericSetting(setting)) {
            property.write(object, setting.AsFloat());
        }
        break;
    case QMetaType::QString:
        // Strings are written whatever the setting's kind, as converted by AsString.
        property.write(object, setting.AsString());
        break;
    case QMetaType::QStringList: {
        QStringList list;
        setting.AsStrings(list);
        property.write(object, list);
        break;
    }
    case QMetaType::QVariant:
        property.write(object, setting.AsVariant());
        break;
    default:
        break;
    }
}
} // namespace

std::optional<TPSettingValue> ReadBoundProperty(QObject* form, const QString& path)
{
    const std::optional<Target> target = resolve(form, path);
    if (!target) {
        return std::nullopt;
    }
    // A font part is read from a copy of the property's font.
    if (!target->fontPart.isEmpty()) {
        return ReadFontPart(target->object, target->property.read(target->object).value<QFont>(),
                            target->fontPart);
    }
    return readProperty(target->object, target->property);
}

void WriteBoundProperty(QObject* form, const QString& path, TPSetting& setting)
{
    if (const std::optional<Target> target = resolve(form, path)) {
        writeProperty(form, *target, setting);
    }
}

bool IsNumericSetting(TPSetting& setting)
{
    const TPSettingValue& value = setting.value();
    double number = 0;
    // Text and variant values count as numeric when TextToFloat parses them; the parsed number
    // itself is discarded.
    return value.kind == pvkInteger || value.kind == pvkFloat ||
           ((value.kind == pvkString || value.kind == pvkVariant) &&
            TextToFloat(value.text, &number));
}
