#pragma once

#include "SettingValue.h"

#include <QFont>
#include <optional>

class QObject;
class TPSetting;

// The parts of a bound font, kept in the old font object's terms:
// - Charset: Qt picks glyphs for every script by font fallback, so there is no character
//   set to choose; it reads as 1 (the default character set) and writing it changes nothing.
// - Color: the text colour of the owner widget's palette (Text and WindowText), as the
//   integer 0x00BBGGRR; a system colour (negative number) restores the application's.
// - Height: minus the character height in pixels at the widget's logical DPI; writing a
//   height of either sign sets that pixel height as a point size.
// - Name: the family. Pitch: fpDefault, fpFixed or fpVariable.
// - Size: the size in whole points.
// - Style: the set names fsBold, fsItalic, fsUnderline, fsStrikeOut joined by ",".
bool IsFontPart(const QString& name);
// owner holds the font property; for Color it must be a widget.
std::optional<TPSettingValue> ReadFontPart(QObject* owner, const QFont& font, const QString& part);
// Changes the font (or, for Color, the owner's palette) from the setting's value.
// Returns true when the font itself must be written back.
bool WriteFontPart(QObject* owner, QFont& font, const QString& part, TPSetting& setting);
