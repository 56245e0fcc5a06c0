#pragma once

// Sends a library run's events to the caller's callback and remembers a request to stop.

#include "zip/ZipLibApi.h"

#include <cstdint>
#include <string>

class Reporter
{
public:
    Reporter(ZipCallback callback, void* caller, bool verbose)
        : callback_(callback), caller_(caller), verbose_(verbose)
    {}

    // Each returns false once the caller has asked to stop.
    bool newFile(const std::string& name, int64_t size);
    bool progress(int64_t bytes);
    bool endOfBatch();
    bool totalFiles(int64_t count);
    bool totalSize(int64_t size);
    bool message(int errorCode, const std::string& text);
    // Only when the caller asked for verbose output.
    bool info(const std::string& text);

    bool cancelled() const { return cancelled_; }
    bool verbose() const { return verbose_; }
    int errors() const { return errors_; }

private:
    bool send(int action, int errorCode, int64_t size, const std::string& text);

    ZipCallback callback_;
    void* caller_;
    bool verbose_;
    bool cancelled_ = false;
    int errors_ = 0;
};
