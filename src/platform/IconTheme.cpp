/*
 * Keeps a theme the session already named, unless it is empty or hicolor; otherwise sets the first
 * complete theme whose index.theme lies in any of Qt's theme search folders.
 */
#include "IconTheme.h"

#include <QFileInfo>
#include <QIcon>
#include <QStringList>

void ChooseIconTheme()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    // Complete themes of the common desktops, in order of preference.
    static const char* const complete[] = {"Adwaita", "breeze", "oxygen", "Tango"};
    const QStringList folders = QIcon::themeSearchPaths();
    // Preference beats folder order: Adwaita in a late folder wins over breeze in an early one.
    for (const char* theme : complete)
        for (const QString& folder : folders)
            if (QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(theme) +
                                  QLatin1String("/index.theme"))) {
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
}
