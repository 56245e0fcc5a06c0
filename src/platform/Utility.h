#pragma once

#include <QString>

// Small routines shared by every part of the program.

// Appends the path separator unless the text is empty or already ends in one.
QString AddBackslash(const QString& path);

// The two-way choice; both values are evaluated before the choice, like the original routine.
template <typename T> T IIf(bool condition, const T& whenTrue, const T& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

// Case-insensitive (a to z only) match of a name against a spec with "*" and "?".
// A single forward scan without backtracking: "A.TXT.TXT" does not match "*.TXT", since
// only the first complete ".TXT" after the star is tried. Exclusion specs rely on this.
bool WildcardMatch(const QString& name, const QString& spec);

// Size of the volume holding a path and its free bytes (all free blocks, not only those
// available to this user); both 0 when the volume cannot be queried.
struct DiskSpace
{
    double totalBytes = 0;
    double freeBytes = 0;
};
DiskSpace GetDiskSpace(const QString& root);
