#pragma once

// One extract or test run of the unzip library: reads the archive's directory, refuses
// damaged and overlapping layouts, and writes the selected entries beneath the current folder.

#include "zip/zipcore/Reporter.h"

#include <string>
#include <vector>

struct ExtractOptions
{
    std::string archive;
    std::vector<std::string> specs; // empty: every entry
    std::string password;
    bool test = false;
    bool update = false;
    bool freshen = false;
    bool dirNames = false;
    bool overwrite = false;
};

// Returns the number of entries extracted or tested successfully.
int runExtraction(const ExtractOptions& options, Reporter& reporter);
