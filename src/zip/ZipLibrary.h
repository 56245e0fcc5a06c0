#pragma once

#include <QString>
#include <memory>

// One run-time library loaded with dlopen; unloaded when destroyed.
class ZipLibrary
{
public:
    // Loads the path (or a bare name through the system's search order); empty on failure.
    static std::unique_ptr<ZipLibrary> load(const QString& path);
    ~ZipLibrary();
    ZipLibrary(const ZipLibrary&) = delete;
    ZipLibrary& operator=(const ZipLibrary&) = delete;

    void* symbol(const char* name) const;

private:
    explicit ZipLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};
