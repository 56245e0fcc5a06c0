/*
 * Keeps the one installed FileVerbHandler in a function-local static. Setting a handler replaces
 * the previous one, and getting returns a plain pointer that does not own it.
 */
#include "FileVerbHandler.h"

namespace {
std::shared_ptr<FileVerbHandler>& installedHandler()
{
    static std::shared_ptr<FileVerbHandler> handler;
    return handler;
}
} // namespace

void SetFileVerbHandler(std::shared_ptr<FileVerbHandler> handler)
{
    installedHandler() = std::move(handler);
}

FileVerbHandler* GetFileVerbHandler()
{
    return installedHandler().get();
}
