#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TPTCustomShellList;

// One selected item of an explorer list that is not a folder, as the file tools take it.
struct SelectedFile
{
    QString name; // name and extension, no folder
    QString path;
    QString sizeText;
    QString modifiedText;
};

// The items selected in a list that are not folders, in list order.
QList<SelectedFile> selectedFiles(TPTCustomShellList* list);
// The names or the full paths of those items.
QStringList fileNames(const QList<SelectedFile>& files);
QStringList filePaths(const QList<SelectedFile>& files);
