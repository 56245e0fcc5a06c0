#pragma once

#include <QString>

// The string table of the shell controls. Ids are those of the resource table; texts are
// looked up by id so that callers name what they show.
namespace ShConsts {
constexpr int sSizeKB = 65264;             // "%sKB"
constexpr int sNewFolder = 65265;          // "New Folder"
constexpr int sCreateFolderFailed = 65266; // "Unable to create the folder '%2'\n\n%1"
constexpr int sColumnName = 65267;
constexpr int sColumnSize = 65268;
constexpr int sColumnType = 65269;
constexpr int sColumnModified = 65270;
constexpr int sSystemFolder = 65271;
constexpr int sKeySelectAll = 65272; // the default key table, in its order
constexpr int sKeyRename = 65278;
} // namespace ShConsts

// The text of a string-table id; empty for an unknown id.
QString LoadResString(int id);
