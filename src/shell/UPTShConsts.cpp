/*
 * Maps string ids to fixed texts through a constant table that LoadResString searches linearly. An
 * id not in the table gives an empty string.
 */
#include "UPTShConsts.h"

namespace {
struct Entry
{
    int id;
    const char* text;
};

constexpr Entry table[] = {
    {65264, "%sKB"},
    {65265, "New Folder"},
    {65266, "Unable to create the folder '%2'\n\n%1"},
    {65267, "Name"},
    {65268, "Size"},
    {65269, "Type"},
    {65270, "Modified"},
    {65271, "System Folder"},
    {65272, "Ctrl+A"},
    {65273, "Del"},
    {65274, "Ctrl+C"},
    {65275, "Ctrl+X"},
    {65276, "Ctrl+V"},
    {65277, "F5"},
    {65278, "F2"},
};
} // namespace

QString LoadResString(int id)
{
    for (const Entry& entry : table)
        if (entry.id == id)
            return QString::fromLatin1(entry.text);
    return {};
}
