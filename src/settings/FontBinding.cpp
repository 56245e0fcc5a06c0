/*
 * Maps the seven named font parts to and from setting values on a QFont and its owner widget.
 * ReadFontPart turns one part into an integer or text value. WriteFontPart applies a setting to
 * the font, or to the owner's palette for the colour, and reports whether the font must be stored
 * back. Pixel heights and point sizes are converted with the owner widget's logical vertical DPI.
 */
#include "FontBinding.h"

#include "PropertyBinding.h"
#include "TPSetting.h"

#include <QApplication>
#include <QWidget>
#include <cmath>

namespace {
const char* const styleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const QStringList parts = {"charset", "color", "height", "name", "pitch", "size", "style"};

// An owner that is not a widget is measured at 96 DPI.
int dpi(QObject* owner)
{
    const auto* widget = qobject_cast<QWidget*>(owner);
    return widget ? widget->logicalDpiY() : 96;
}

// A font sized in pixels has no point size, so its pixels are converted: 16 px at 96 DPI gives 12
// pt.
double pointSize(const QFont& font, int dpiY)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / dpiY;
}

// The indexes follow the order of styleNames: bold, italic, underline, strike-out.
bool hasStyle(const QFont& font, int index)
{
    switch (index) {
    case 0:
        return font.bold();
    case 1:
        return font.italic();
    case 2:
        return font.underline();
    default:
        return font.strikeOut();
    }
}

void setStyle(QFont& font, int index, bool on)
{
    switch (index) {
    case 0:
        font.setBold(on);
        break;
    case 1:
        font.setItalic(on);
        break;
    case 2:
        font.setUnderline(on);
        break;
    default:
        font.setStrikeOut(on);
        break;
    }
}
} // namespace

bool IsFontPart(const QString& name)
{
    return parts.contains(name.toLower());
}

std::optional<TPSettingValue> ReadFontPart(QObject* owner, const QFont& font, const QString& part)
{
    const int dpiY = dpi(owner);
    if (part == "charset") {
        return TPSettingValue::ofInteger(1);
    }
    if (part == "color") {
        const auto* widget = qobject_cast<QWidget*>(owner);
        if (!widget) {
            return std::nullopt;
        }
        const QColor c = widget->palette().color(QPalette::Text);
        // Red sits in the low byte: pure red reads as 255, pure blue as 0xFF0000.
        return TPSettingValue::ofInteger(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    if (part == "height") {
        // A 12 pt font at 96 DPI gives round(12 * 96 / 72) = 16 pixels, stored as -16.
        const int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                                : int(std::lround(font.pointSizeF() * dpiY / 72));
        return TPSettingValue::ofInteger(-pixels);
    }
    if (part == "name") {
        return TPSettingValue::ofText(font.family());
    }
    if (part == "pitch") {
        // A pitch the font never set, whose resolve bit is clear, reads as fpDefault.
        if (!(font.resolveMask() & QFont::FixedPitchResolved)) {
            return TPSettingValue::ofText("fpDefault");
        }
        return TPSettingValue::ofText(font.fixedPitch() ? "fpFixed" : "fpVariable");
    }
    if (part == "size") {
        return TPSettingValue::ofInteger(int(std::lround(pointSize(font, dpiY))));
    }
    // Every part not handled above reads as the style set, the names of the active styles joined
    // by ",".
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        if (hasStyle(font, i)) {
            names.append(styleNames[i]);
        }
    }
    return TPSettingValue::ofText(names.join(u','));
}

bool WriteFontPart(QObject* owner, QFont& font, const QString& part, TPSetting& setting)
{
    // The character set is never applied, and the font is not written back.
    if (part == "charset") {
        return false;
    }
    if (part == "color") {
        auto* widget = qobject_cast<QWidget*>(owner);
        if (!widget || !IsNumericSetting(setting)) {
            return false;
        }
        const qint32 value = setting.AsInteger();
        // A negative value stands for a system colour and restores the application palette's text
        // colour. The result returns false because only the palette changed, not the font.
        const QColor color = value < 0
                                 ? QApplication::palette(widget).color(QPalette::Text)
                                 : QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::WindowText, color);
        widget->setPalette(palette);
        return false;
    }
    if (part == "height" || part == "size") {
        // A non-numeric setting or a zero is ignored for both height and size.
        if (!IsNumericSetting(setting) || setting.AsInteger() == 0) {
            return false;
        }
        const qint32 value = setting.AsInteger();
        if (part == "size") {
            if (value < 0) {
                return false;
            }
            font.setPointSize(value);
        } else {
            // The sign is dropped: a height of -16 or 16 at 96 DPI becomes 12 pt.
            font.setPointSizeF(std::abs(double(value)) * 72.0 / dpi(owner));
        }
        return true;
    }
    if (part == "name") {
        const QString family = setting.AsString();
        if (family.isEmpty()) {
            return false;
        }
        font.setFamily(family);
        return true;
    }
    if (part == "pitch") {
        const QString pitch = setting.AsString();
        if (pitch.compare("fpDefault", Qt::CaseInsensitive) == 0) {
            // A font that already leaves the pitch open stays as it is: setting the pitch
            // would make it a different font from the application's, loaded once more.
            if (!(font.resolveMask() & QFont::FixedPitchResolved)) {
                return false;
            }
            font.setFixedPitch(false);
            // Clearing the resolve bit makes the pitch inherited again, so the font reads as
            // fpDefault from then on.
            font.setResolveMask(font.resolveMask() & ~QFont::FixedPitchResolved);
        } else if (pitch.compare("fpFixed", Qt::CaseInsensitive) == 0 ||
                   pitch.compare("fpVariable", Qt::CaseInsensitive) == 0) {
            font.setFixedPitch(pitch.compare("fpFixed", Qt::CaseInsensitive) == 0);
        } else {
            return false;
        }
        return true;
    }
    // Sets are written only from text; names that are not members are ignored.
    if (setting.value().kind != pvkString) {
        return false;
    }
    // Each of the four styles is turned on exactly when its name is listed, so unlisted styles are
    // turned off. "fsBold, fsItalic" gives bold and italic only, and an empty text clears all
    // four.
    const QStringList listed = setting.value().text.split(u',');
    for (int i = 0; i < 4; ++i) {
        bool on = false;
        for (const QString& name : listed) {
            on = on || name.trimmed().compare(styleNames[i], Qt::CaseInsensitive) == 0;
        }
        setStyle(font, i, on);
    }
    return true;
}
