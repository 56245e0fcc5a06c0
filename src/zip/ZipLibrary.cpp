/*
 * Wraps one dlopen handle: load binds every symbol at once, symbol looks names up, and destruction
 * closes the handle.
 */
#include "ZipLibrary.h"

#include <dlfcn.h>

std::unique_ptr<ZipLibrary> ZipLibrary::load(const QString& path)
{
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::unique_ptr<ZipLibrary>(new ZipLibrary(handle));
}

ZipLibrary::~ZipLibrary()
{
    dlclose(handle_);
}

void* ZipLibrary::symbol(const char* name) const
{
    return dlsym(handle_, name);
}
