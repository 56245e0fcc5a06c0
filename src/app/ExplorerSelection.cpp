/*
 * Turns the selected non-folder items of an explorer list into SelectedFile records, and pulls out
 * their names or paths in the same order.
 */
#include "ExplorerSelection.h"

#include "shell/ShellList.h"
#include "shell/ShellListData.h"

#include <algorithm>

QList<SelectedFile> selectedFiles(TPTCustomShellList* list)
{
    QList<SelectedFile> files;
    // A null list gives an empty selection.
    if (!list)
        return files;
    QList<int> rows = list->SelectedRows();
    // Rows are sorted so the result follows list order, whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        TPTShListData* data = list->ItemData(row);
        // Rows without item data and folder rows are skipped.
        if (!data || data->IsFolder())
            continue;
        files.append({data->FileName(), data->Path(), data->SizeText(), data->ModifiedText()});
    }
    return files;
}

QStringList fileNames(const QList<SelectedFile>& files)
{
    QStringList names;
    for (const SelectedFile& file : files)
        names << file.name;
    return names;
}

QStringList filePaths(const QList<SelectedFile>& files)
{
    QStringList paths;
    for (const SelectedFile& file : files)
        paths << file.path;
    return paths;
}
