#pragma once

#include <exception>

// The silent abort: unwinds the current operation (for example a fill of a folder that cannot
// be read) and is discarded by the event dispatch without a word.
class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return ""; }
};

// Raises the silent abort.
[[noreturn]] inline void Abort()
{
    throw EAbort();
}
