#pragma once

// The C interface between the zip component and its two run-time libraries,
// libtarnwick-ziplib.so and libtarnwick-unzlib.so. Both sides include this header;
// the records carry the values of the component's parameter blocks as named fields.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZIPLIB_INTERFACE_VERSION 154
#define UNZLIB_INTERFACE_VERSION 152
// The libraries answer their version as an integer: 152 means 1.52.
#define ZIPLIB_VERSION 152
#define UNZLIB_VERSION 152

// Booleans in the records: -1 true, 0 false.
#define ZIPLIB_TRUE (-1)

// Callback action codes.
enum {
    ZIPLIB_ACTION_NEW_FILE = 1,
    ZIPLIB_ACTION_PROGRESS = 2,
    ZIPLIB_ACTION_END_OF_BATCH = 3,
    ZIPLIB_ACTION_MESSAGE = 4,
    ZIPLIB_ACTION_TOTAL_FILES = 5,
    ZIPLIB_ACTION_TOTAL_SIZE = 6
};

// Error codes the libraries pass with a message (action 4); 0 for plain information.
enum {
    ZIPLIB_ERROR_NONE = 0,
    ZIPLIB_ERROR_WARNING = 1,
    ZIPLIB_ERROR_FORMAT = 3, // damaged archive
    ZIPLIB_ERROR_MEMORY = 4,
    ZIPLIB_ERROR_CANCELLED = 9, // the callback asked to stop
    ZIPLIB_ERROR_PARAMETER = 10,
    ZIPLIB_ERROR_NOTHING = 12,  // nothing matched
    ZIPLIB_ERROR_FILE = 14,     // reading or writing a file failed
    ZIPLIB_ERROR_UNSAFE = 15,   // an entry would leave the destination
    ZIPLIB_ERROR_CRC = 16,      // CRC or size mismatch
    ZIPLIB_ERROR_PASSWORD = 17, // no or wrong password
    ZIPLIB_ERROR_UNSUPPORTED = 18
};

typedef struct ZipCallbackRecord
{
    void* reserved;
    void* caller; // from the parameter record
    int32_t actionCode;
    int32_t errorCode;
    int64_t fileSize; // file size, bytes done or count
    char text[512];   // file name or message, NUL-terminated
} ZipCallbackRecord;

// Returns -1 to ask the library to stop, 0 to go on.
typedef int32_t (*ZipCallback)(ZipCallbackRecord* record);

typedef struct ZipFileSpec
{
    const char* spec; // NUL-terminated file pattern (wildcards allowed)
} ZipFileSpec;

typedef struct ZipParams
{
    void* window; // unused: the libraries show no dialogs
    void* caller;
    int32_t interfaceVersion;
    ZipCallback callback;
    int32_t trace;
    const char* password; // at most 80 characters
    int32_t encrypt;
    int32_t hiddenFiles;
    int32_t noDirEntries;
    int32_t verbose;
    int32_t level; // compression level 0..9
    int32_t junkDirNames;
    int32_t recurseDirs;
    int32_t forceDos;
    int32_t move;
    int32_t update;
    int32_t freshen;
    int32_t zipTime;
    int32_t specCount;
    const char* zipFileName;
    const char* tempDir; // NULL: next to the archive
    const ZipFileSpec* specs;
} ZipParams;

typedef struct UnzParams
{
    void* window;
    void* caller;
    int32_t interfaceVersion;
    ZipCallback callback;
    int32_t trace;
    const char* password;
    int32_t test;
    int32_t verbose;
    int32_t update;
    int32_t freshen;
    int32_t dirNames;
    int32_t overwrite;
    int32_t specCount;
    const char* zipFileName;
    const ZipFileSpec* specs;
} UnzParams;

typedef int32_t (*ZipLibExecFunc)(const ZipParams* params);
typedef int32_t (*UnzLibExecFunc)(const UnzParams* params);
typedef int32_t (*GetLibVersionFunc)(void);

#ifdef __cplusplus
}
#endif
