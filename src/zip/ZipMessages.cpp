/*
 * Maps the component's numeric message identifiers to English texts held in one static table.
 * zipMessageText looks an identifier up; when the table lacks it, it returns a note naming the
 * missing number rather than failing. throwZipError fills that text's %s and %d markers with its
 * single argument and throws the result as a ZipError. The listing and spanning code catch that
 * error and report it.
 */
#include "ZipMessages.h"

#include <QHash>

namespace {
const QHash<int, const char*>& table()
{
    // A function-local static is built once, on first call, so the table exists before any caller
    // uses it, whatever order other files initialize in.
    static const QHash<int, const char*> texts = {
        {10101, "Fatal Error in ZIPLIB: abort exception"},
        {10102, "Error - no zip file specified!"},
        {10103, "Requested memory not available"},
        {10201, "Seek error reading Zip archive!"},
        {10202, "Unknown error in List() function\n"},
        {10203, "Warning - Error in zip structure!"},
        {10204, "Warning - Garbage at the end of the zipfile!"},
        {10301, "Error - no files to zip!"},
        {10302, "Unattended action not possible without a password"},
        {10303, "AddFreshen or AddUpdate not possible on a spanned archive"},
        {10501, "Fatal Error in UNZLIB: abort exception"},
        {10601, "ZIPLIB Loaded"},
        {10602, "ZipLibExec function not found in ZIPLIB!"},
        {10603, "GetZipLibVersion function not found in ZIPLIB!"},
        {10604, "ZIPLIB not found!"},
        {10701, "UNZLIB Loaded!"},
        {10702, "UnzLibExec function not found in UNZLIB!"},
        {10703, "GetUnzLibVersion function not found in UNZLIB!"},
        {10704, "UNZLIB not found!"},
        {11001, "Input file does not exist"},
        {11002, "Zip file could not be opened"},
        {11003, "Not a valid drive: %s"},
        {11004, "Drive %s is NOT defined"},
        {11005, "Volume label could not be set"},
        {11006, "The message box could not be shown"},
        {11007, "User canceled operation"},
        {11008, "Seek error in input file"},
        {11009, "Output file could not be created"},
        {11010, "Error while writing to the output file"},
        {11011, "Error while reading the End Of Central Directory"},
        {11012, "Error while reading a local header"},
        {11013, "Error while reading a central header"},
        {11014, "A local header signature is wrong"},
        {11015, "A central header signature is wrong"},
        {11016, "Error while reading a local file name"},
        {11017, "Error while reading a central file name"},
        {11018, "Error while reading a local extra field"},
        {11019, "Error while reading a central extra field"},
        {11020, "Error while reading a data descriptor"},
        {11021, "Error while copying the compressed data"},
        {11022, "Error while reading a file comment"},
        {11023, "Error while reading the archive comment"},
        {11024, "UnKnown error in function ReadSpan(), WriteSpan(), Rename() or "
                "CopyZippedFiles()\n"},
        {11025, "This operation needs the user and cannot run unattended"},
        {11026, "No central record matches a local header"},
        {11027, "No temporary file could be made"},
        {11028, "Error while writing a local header"},
        {11029, "Error while writing a central header"},
        {11030, "Error while writing the End Of Central Directory"},
        {11031, "This is not the first disk of a spanned archive"},
        {11032, "This disk has not enough free space available"},
        {11033, "Please insert last disk"},
        {11034, "Please insert disk volume %.1d of %.1d"},
        {11035, "\nin drive: %s"},
        {11036, "This archive is not a valid Zip archive"},
        {11037, "This is the first disk in a backup set,\nplease insert the last disk of this set"},
        {11038, "This is the %dth disk in a backup set,\nplease insert the last disk of this set"},
        {11039, "There is already a file %s\nDo you want to overwrite this file"},
        {11040, "ATTENTION: This is previous disk no %d!!!\nAre you sure you want to overwrite "
                "the contents"},
        {11041, "Error - Self extracting archives(.exe) can not be spanned"},
        {11045, "This is the first file in a backup set,\nplease choose the last file of this set"},
        {11046, "Please insert disk volume %.1d"},
        {11047, "Archives that need Zip64 records cannot be spanned"},
    };
    return texts;
}
} // namespace

QString zipMessageText(int id)
{
    const auto found = table().constFind(id);
    // An unknown identifier yields a visible note with its number instead of an empty text, so a
    // gap in the table still shows up in reports.
    if (found == table().constEnd())
        return QStringLiteral("The zip message table is probably not bound to executable\n"
                              "Missing String ID is: ") +
               QString::number(id);
    return QString::fromUtf8(found.value());
}

void throwZipError(int id, const QString& argument)
{
    QString text = zipMessageText(id);
    // Both markers take the same argument. The "%.1d" markers of the disk prompts are not matched
    // here; their callers fill them.
    text.replace(QLatin1String("%s"), argument);
    text.replace(QLatin1String("%d"), argument);
    // The id travels with the text, so handlers can tell messages apart without parsing the text.
    throw ZipError{id, text};
}
