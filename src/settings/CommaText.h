#pragma once

#include <QStringList>

// The comma text of a string list: items joined by ","; an item holding a control
// character, a blank, a comma or a double quote is quoted with inner quotes doubled; a list
// of one empty item is written as two double quotes.
QString CommaTextJoin(const QStringList& items);
// Splits at commas and at blanks outside double quotes and undoes the quoting.
QStringList CommaTextSplit(const QString& text);
