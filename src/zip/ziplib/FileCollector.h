#pragma once

// Expands the file patterns of an add run (paths, wildcards, folders) into the files
// and folders to store, with the names they get in the archive.

#include <string>
#include <sys/stat.h>
#include <vector>

struct CollectOptions
{
    bool recurse = false;
    bool hidden = false;
    bool junkDirNames = false;
    bool dirEntries = false;
    bool forceDos = false;
    dev_t skipDevice = 0; // the archive itself, never added to itself
    ino_t skipInode = 0;
};

struct SourceFile
{
    std::string path;       // on disk
    std::string storedName; // in the archive, "/" separated; folders end in "/"
    struct stat status;
    bool isDirectory() const { return S_ISDIR(status.st_mode); }
};

struct CollectResult
{
    std::vector<SourceFile> files;
    std::vector<std::string> warnings; // patterns that matched nothing, unreadable folders
    std::vector<std::string> folders;  // entered while recursing, parents before children
};

CollectResult collectFiles(const std::vector<std::string>& specs, const CollectOptions& options);

// The name as a DOS 8.3 name in capitals, per component.
std::string dosName(const std::string& storedName);
