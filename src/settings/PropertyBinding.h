#pragma once

#include "SettingValue.h"

#include <QObject>
#include <optional>

class TPSetting;

// Property binding of settings: a path of names joined by "." leads from a form through
// Qt properties (matched without regard to case) and child objects (by object name) to one
// property, or to a part of a font property (see FontBinding.h). A leading element equal to
// the form's object name is skipped.

// The bound property's value; nothing when the path leads nowhere or to a type that is
// not bound.
std::optional<TPSettingValue> ReadBoundProperty(QObject* form, const QString& path);
// Writes the setting's value to the bound property when the value suits the property's
// type; otherwise the property stays as it is.
void WriteBoundProperty(QObject* form, const QString& path, TPSetting& setting);

// Numeric values (integers, floats, or text that reads as a number) may be written to
// integer and float properties.
bool IsNumericSetting(TPSetting& setting);
