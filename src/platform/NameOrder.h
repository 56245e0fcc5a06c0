#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The user's collation with numbers compared by value ("file2" before "file10").
int CompareNames(const QString& a, const QString& b);

// File names as the file system gives them: by collation, and bytewise between names the
// collation finds equal, so that 0 means the same name.
int CompareFileNames(QByteArrayView a, QByteArrayView b);

// Appends a key of a file name to `out`: keys compared bytewise (a key that is a prefix of
// another comes first) are in CompareFileNames' order. Sorting many names on keys made once
// is much cheaper than collating names at every comparison.
void AppendFileNameKey(QByteArrayView name, QByteArray& out);
