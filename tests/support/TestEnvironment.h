#pragma once

#include <QString>

// Points HOME and the XDG folders at a fresh private folder before the test's application
// object exists, so no test ever reads or writes the user's real settings or files.
namespace TestEnvironment {
// Prepares the folder (TARNWICK_TEST_ROOT when CTest sets it, else a new folder in /tmp)
// and exports HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and
// XDG_RUNTIME_DIR below it. Call first thing in main().
void isolate();

// The isolated home folder.
QString home();
} // namespace TestEnvironment
