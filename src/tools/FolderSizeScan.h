#pragma once

#include "FolderSizeReport.h"
#include "ToolCallbacks.h"

// Scans a folder and every folder below it for the folder-size report. Folders whose names
// start with "." are hidden ones and are counted like any other; symbolic links are counted
// as entries of their own size and never followed; folders where another volume is mounted
// are left out. Folders that cannot be read contribute nothing. Progress texts go through
// the callbacks, which are asked for a cancel between folders; a cancelled scan returns a
// report marked cancelled and without rows. The rows come in tree order, each with its
// subfolder totals.
FolderSizeReport scanFolderSizes(const QString& folder, const ToolCallbacks& callbacks = {});
