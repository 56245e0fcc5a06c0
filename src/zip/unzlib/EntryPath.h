#pragma once

// Turns stored entry names into relative paths that cannot leave the destination.

#include <string>
#include <vector>

// Splits a name into folder and file components. Backslashes count as separators. Refuses
// (false, with the reason) names that are empty, hold a NUL byte, are absolute, start with a
// drive prefix or climb with "..".
bool entryPathComponents(const std::string& name, std::vector<std::string>& components,
                         std::string& reason);

// Whether a symbolic link stored at the given components with this target stays inside the
// destination when followed: relative, and climbing with ".." only at its start.
bool symlinkTargetInside(const std::vector<std::string>& linkComponents, const std::string& target);
