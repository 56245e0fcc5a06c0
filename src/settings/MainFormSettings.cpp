/*
 * Lists the settings declared for the main and preview forms. Font entries carry their property
 * path, such as "frmMain.Font.Size", in the second field. Plain named entries carry only the name
 * in the first field. The main form declares 55 entries in all.
 */
#include "MainFormSettings.h"

namespace {
QList<TPSettingDeclaration> fontBindings(const QString& form)
{
    QList<TPSettingDeclaration> list;
    for (const char* part : {"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}) {
        // The second field gets the path, leaving the name field empty.
        list.append({{}, form + ".Font." + part, {}, false});
    }
    return list;
}

void addNamed(QList<TPSettingDeclaration>& list, const QStringList& names)
{
    for (const QString& name : names) {
        list.append({name, {}, {}, false});
    }
}

// numbered("Top", 4) gives Top1 to Top4.
QStringList numbered(const QString& stem, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n) {
        names.append(stem + QString::number(n));
    }
    return names;
}
} // namespace

QList<TPSettingDeclaration> mainFormDeclarations()
{
    QList<TPSettingDeclaration> list = fontBindings("frmMain");
    addNamed(list, {"NumChildren", "MaxPreviewSize", "ShowHiddenFiles", "PreviewOpen"});
    // Each of these seven stems gets four numbered names, such as Top1 to Top4.
    for (const char* stem : {"SelectedPath", "Top", "Left", "Height", "Width", "State", "View"}) {
        addNamed(list, numbered(stem, 4));
    }
    addNamed(list, {"GridLines", "ExcludeFolders", "PreviewFontName", "PreviewFontSize",
                    "PreviewFontBold", "PreviewFontItalic", "PreviewFontColor"});
    addNamed(list, numbered("UserTool", 9));
    return list;
}

QList<TPSettingDeclaration> previewFormDeclarations()
{
    return fontBindings("frmPreview");
}
