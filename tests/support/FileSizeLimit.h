#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, writing at or beyond an offset fails with EFBIG, as a full disk would
// make a write fail halfway through a file.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal would end the process; ignored, the write fails instead.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {bytes, m_saved.rlim_max};
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    struct rlimit m_saved = {};
    void (*m_handler)(int) = nullptr;
    bool m_active = false;
};
