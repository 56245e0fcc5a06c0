// Entry points of libtarnwick-unzlib.so.

#include "Extraction.h"
#include "zip/ZipLibApi.h"

#include <exception>

extern "C" __attribute__((visibility("default"))) int32_t GetUnzLibVersion(void)
{
    return UNZLIB_VERSION;
}

extern "C" __attribute__((visibility("default"))) int32_t UnzLibExec(const UnzParams* params)
{
    // A null parameter block or archive name returns 0 before a reporter exists, so nothing is
    // reported.
    if (!params || !params->zipFileName)
        return 0;
    Reporter reporter(params->callback, params->caller, params->verbose != 0);
    if (params->interfaceVersion != UNZLIB_INTERFACE_VERSION) {
        reporter.message(ZIPLIB_ERROR_PARAMETER, "unsupported interface version");
        return 0;
    }
    try {
        ExtractOptions options;
        options.archive = params->zipFileName;
        options.password = params->password ? params->password : "";
        // Null spec pointers are skipped, and a zero or negative specCount leaves specs empty,
        // which selects every entry.
        for (int32_t i = 0; i < params->specCount; ++i)
            if (params->specs && params->specs[i].spec)
                options.specs.emplace_back(params->specs[i].spec);
        options.test = params->test != 0;
        options.update = params->update != 0;
        // Update takes precedence: freshen is honoured only when update is off.
        options.freshen = params->freshen != 0 && !options.update;
        options.dirNames = params->dirNames != 0;
        options.overwrite = params->overwrite != 0;
        return runExtraction(options, reporter);
    } catch (const std::bad_alloc&) {
        reporter.message(ZIPLIB_ERROR_MEMORY, "out of memory");
    } catch (const std::exception& error) {
        reporter.message(ZIPLIB_ERROR_FORMAT, error.what());
    }
    return 0;
}
