#pragma once

// One add run of the zip library. The archive is written to a temporary file next to it,
// which replaces it only after everything succeeded: a failure or a cancel leaves the
// archive that was there untouched.

#include "zip/zipcore/Reporter.h"

#include <string>
#include <vector>

struct ZipOptions
{
    std::string archive;
    std::vector<std::string> specs;
    std::string password;
    bool encrypt = false;
    bool hidden = false;
    bool dirEntries = false;
    int level = 9;
    bool junkDirNames = false;
    bool recurse = false;
    bool forceDos = false;
    bool move = false;
    bool update = false;
    bool freshen = false;
    bool zipTime = false;
};

// Returns the number of files added or replaced.
int runZip(const ZipOptions& options, Reporter& reporter);
