#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

// Prints a table of text: the title at the top left of every page, the first row as a header
// repeated on every page, the page number at the bottom centre ("Page 2/5"), no cell borders.
// Columns are as wide as their widest text and the whole table shrinks to fit the page width.
// Columns after the first are right-aligned.
void printTable(QPrinter& printer, const QString& title, const QList<QStringList>& table);
