#pragma once

#include "ToolCallbacks.h"

#include <QString>
#include <QStringList>

// Gives many files a new extension: either the current extension is replaced or the new
// one is appended. A rename never replaces an existing file.
enum class ExtensionRule { Replace, Add };

// The extension as typed, made ready for use: an empty text (after trimming blanks) gives
// an error message, otherwise the text loses one leading "." and keeps its blanks.
struct ExtensionInput
{
    QString extension;
    QString error;
};
ExtensionInput prepareExtension(const QString& typed);

// The new name of a file: name + "." + extension when adding; when replacing, the name up
// to and including its last "." followed by the extension, or name + "." + extension for a
// name without a dot.
QString renamedFileName(const QString& name, const QString& extension, ExtensionRule rule);

// Renames each file (full paths) in its own folder, in order. After each success the
// progress text is "Files renamed: " and the count; each failure reports "Unable to rename
// file " and the file's name, and the run goes on. Returns the number renamed.
int runGroupRename(const QStringList& files, const QString& extension, ExtensionRule rule,
                   const ToolCallbacks& callbacks = {});
