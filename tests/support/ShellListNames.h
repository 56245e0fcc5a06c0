#pragma once

#include "shell/ShellList.h"
#include "shell/ShellListData.h"

#include <QStringList>

// The file names of a shell list's rows, in row order (for the tests of the list's users).
inline QStringList ListedFileNames(TPTCustomShellList& list)
{
    QStringList result;
    for (int row = 0; row < list.Count(); ++row)
        result << list.ItemData(row)->FileName();
    return result;
}
