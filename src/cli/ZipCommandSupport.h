#pragma once

#include "zip/ZipComponent.h"

#include <QTextStream>

// What the zip and unzip commands share: an unattended component whose messages go to
// stderr, and the rule for the exit status.
class CliZipRun
{
public:
    CliZipRun(TZipComponent& zip, QTextStream& err);
    // True when nothing went wrong: no library error and no component error (warnings about
    // the archive's structure do not count).
    bool succeeded() const;

private:
    TZipComponent& zip_;
    int libraryErrors_ = 0;
};

// Reads the password for --password-stdin: the first line of standard input.
QString readPasswordFromStdin();
