#pragma once

#include <QString>

// The kind of value a setting holds; the numbers are part of the stored format.
// Kinds 8 (hidden property) and 9 (collection) are numbered but never produced: no setting
// of this program binds such a property, and stored values of those kinds are ignored.
enum TPValueKind : quint8 {
    pvkNone = 0,
    pvkString = 1,
    pvkInteger = 2,
    pvkFloat = 3,
    pvkBoolean = 4,
    pvkDateTime = 5,
    pvkVariant = 6,
    pvkStrings = 7,
    pvkHidden = 8,
    pvkCollection = 9,
};

// One value of one kind: text for kinds 1, 6 and 7, integer for 2, number for 3 and 5
// (5: days since 1899-12-30, fraction = time of day), boolean for 4.
struct TPSettingValue
{
    TPValueKind kind = pvkNone;
    bool boolean = false;
    qint32 integer = 0;
    QString text;
    double number = 0;

    static TPSettingValue ofText(const QString& text, TPValueKind kind = pvkString)
    {
        TPSettingValue v;
        v.kind = kind;
        v.text = text;
        return v;
    }
    static TPSettingValue ofInteger(qint32 integer)
    {
        TPSettingValue v;
        v.kind = pvkInteger;
        v.integer = integer;
        return v;
    }
    static TPSettingValue ofNumber(double number, TPValueKind kind = pvkFloat)
    {
        TPSettingValue v;
        v.kind = kind;
        v.number = number;
        return v;
    }
    static TPSettingValue ofBoolean(bool boolean)
    {
        TPSettingValue v;
        v.kind = pvkBoolean;
        v.boolean = boolean;
        return v;
    }
    // Same kind and same value of that kind.
    bool sameAs(const TPSettingValue& other) const;
};
