/*
 * Compares two values by kind and then only the field that kind uses; kinds 8 and 9 are never
 * equal, even to themselves.
 */
#include "SettingValue.h"

bool TPSettingValue::sameAs(const TPSettingValue& other) const
{
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
    case pvkString:
    case pvkVariant:
    case pvkStrings:
        return text == other.text;
    case pvkInteger:
        return integer == other.integer;
    case pvkFloat:
    case pvkDateTime:
        return number == other.number;
    case pvkBoolean:
        return boolean == other.boolean;
    // Two empty values are equal.
    case pvkNone:
        return true;
    case pvkHidden:
    case pvkCollection:
        break;
    }
    return false;
}
