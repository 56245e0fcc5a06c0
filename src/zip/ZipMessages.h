#pragma once

#include <QString>

// The zip component's message identifiers and their texts.
namespace ZipMsg {
enum : int {
    LibAbort = 10101,
    NoZipFile = 10102,
    OutOfMemory = 10103,
    SeekError = 10201,
    ListUnknown = 10202,
    StructureWarning = 10203,
    GarbageWarning = 10204,
    NoFilesToZip = 10301,
    NoPassword = 10302,
    SpanNoUpdate = 10303,
    UnzLibAbort = 10501,
    ZipLibLoaded = 10601,
    ZipLibNoExec = 10602,
    ZipLibNoVersion = 10603,
    ZipLibNotFound = 10604,
    UnzLibLoaded = 10701,
    UnzLibNoExec = 10702,
    UnzLibNoVersion = 10703,
    UnzLibNotFound = 10704,
    InputMissing = 11001,
    CannotOpen = 11002,
    InvalidDrive = 11003,
    DriveUndefined = 11004,
    LabelFailed = 11005,
    NoMessageBox = 11006,
    Cancelled = 11007,
    InputSeek = 11008,
    CannotCreate = 11009,
    WriteFailed = 11010,
    ReadEnd = 11011,
    ReadLocalHeader = 11012,
    ReadCentralHeader = 11013,
    LocalSignature = 11014,
    CentralSignature = 11015,
    ReadLocalName = 11016,
    ReadCentralName = 11017,
    ReadLocalExtra = 11018,
    ReadCentralExtra = 11019,
    ReadDescriptor = 11020,
    ReadData = 11021,
    ReadFileComment = 11022,
    ReadArchiveComment = 11023,
    SpanUnknown = 11024,
    NeedsUser = 11025,
    NoMatchingEntry = 11026,
    NoTempFile = 11027,
    WriteLocal = 11028,
    WriteCentral = 11029,
    WriteEnd = 11030,
    NoSpanSignature = 11031,
    NoFreeSpace = 11032,
    InsertLastDisk = 11033,
    InsertVolumeOf = 11034,
    InDrive = 11035,
    NotAZip = 11036,
    FirstDiskOfSet = 11037,
    NthDiskOfSet = 11038,
    ConfirmOverwrite = 11039,
    PreviousDisk = 11040,
    NoSpanExe = 11041,
    FirstFileOfSet = 11045,
    InsertVolume = 11046,
    Zip64NotSpanned = 11047
};
} // namespace ZipMsg

// The text of a message, or the note that the table lacks it.
QString zipMessageText(int id);

// A failure inside the component: the message identifier and its formatted text.
struct ZipError
{
    int id;
    QString text;
};

// Raises the message with its %s or %d argument filled in.
[[noreturn]] void throwZipError(int id, const QString& argument = {});
