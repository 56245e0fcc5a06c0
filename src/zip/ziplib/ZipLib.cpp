// Entry points of libtarnwick-ziplib.so.

#include "ZipRun.h"
#include "zip/ZipLibApi.h"

#include <exception>

extern "C" __attribute__((visibility("default"))) int32_t GetZipLibVersion(void)
{
    return ZIPLIB_VERSION;
}

extern "C" __attribute__((visibility("default"))) int32_t ZipLibExec(const ZipParams* params)
{
    // A missing parameter block or archive name returns 0 before any callback is made.
    if (!params || !params->zipFileName)
        return 0;
    Reporter reporter(params->callback, params->caller, params->verbose != 0);
    if (params->interfaceVersion != ZIPLIB_INTERFACE_VERSION) {
        reporter.message(ZIPLIB_ERROR_PARAMETER, "unsupported interface version");
        return 0;
    }
    try {
        ZipOptions options;
        options.archive = params->zipFileName;
        for (int32_t i = 0; i < params->specCount; ++i)
            if (params->specs && params->specs[i].spec)
                options.specs.emplace_back(params->specs[i].spec);
        options.password = params->password ? params->password : "";
        options.encrypt = params->encrypt != 0;
        options.hidden = params->hiddenFiles != 0;
        options.dirEntries = params->noDirEntries == 0;
        // Levels are clamped to 0..9: -3 becomes 0, which stores, and 12 becomes 9.
        options.level = params->level < 0 ? 0 : (params->level > 9 ? 9 : params->level);
        options.junkDirNames = params->junkDirNames != 0;
        options.recurse = params->recurseDirs != 0;
        options.forceDos = params->forceDos != 0;
        options.move = params->move != 0;
        options.update = params->update != 0;
        // Update takes precedence when both update and freshen are set.
        options.freshen = params->freshen != 0 && !options.update;
        options.zipTime = params->zipTime != 0;
        // The number of entries added, or 0 on any failure.
        return runZip(options, reporter);
    } catch (const std::bad_alloc&) {
        reporter.message(ZIPLIB_ERROR_MEMORY, "out of memory");
    } catch (const std::exception& error) {
        reporter.message(ZIPLIB_ERROR_FILE, error.what());
    }
    return 0;
}
