/*
 * Every event goes through send, which fills a zeroed ZipCallbackRecord with the caller pointer,
 * action, code, size and text and passes it to the callback. A return of -1 sets a cancel flag
 * that is never cleared, so every later call also returns false. With no callback nothing is sent
 * and only that flag is returned. message counts non-zero codes in errors_, and info forwards to
 * message only in verbose mode.
 */
#include "Reporter.h"

#include <algorithm>
#include <cstring>

bool Reporter::send(int action, int errorCode, int64_t size, const std::string& text)
{
    if (!callback_)
        return !cancelled_;
    ZipCallbackRecord record = {};
    record.caller = caller_;
    record.actionCode = action;
    record.errorCode = errorCode;
    record.fileSize = size;
    // The copy stops one byte short of the text array, and the record was zeroed, so the text
    // always ends in a zero byte; longer text is cut.
    const size_t length = std::min(text.size(), sizeof record.text - 1);
    memcpy(record.text, text.data(), length);
    if (callback_(&record) == -1)
        cancelled_ = true;
    return !cancelled_;
}

bool Reporter::newFile(const std::string& name, int64_t size)
{
    return send(ZIPLIB_ACTION_NEW_FILE, 0, size, name);
}

bool Reporter::progress(int64_t bytes)
{
    return send(ZIPLIB_ACTION_PROGRESS, 0, bytes, {});
}

bool Reporter::endOfBatch()
{
    return send(ZIPLIB_ACTION_END_OF_BATCH, 0, 0, {});
}

bool Reporter::totalFiles(int64_t count)
{
    return send(ZIPLIB_ACTION_TOTAL_FILES, 0, count, {});
}

bool Reporter::totalSize(int64_t size)
{
    return send(ZIPLIB_ACTION_TOTAL_SIZE, 0, size, {});
}

bool Reporter::message(int errorCode, const std::string& text)
{
    if (errorCode != 0)
        ++errors_;
    return send(ZIPLIB_ACTION_MESSAGE, errorCode, 0, text);
}

bool Reporter::info(const std::string& text)
{
    return verbose_ ? message(0, text) : !cancelled_;
}
