#pragma once

// The temporary archive being written: buffered appends, patches of bytes already written,
// and cutting back to an earlier length when a file fails half way.

#include <cstdint>
#include <string>

class OutputFile
{
public:
    explicit OutputFile(int fd) : fd_(fd) { buffer_.reserve(BufferSize); }

    bool write(const void* data, size_t length);
    bool write(const std::string& data) { return write(data.data(), data.size()); }
    bool patch(uint64_t offset, const void* data, size_t length);
    bool truncate(uint64_t length);
    bool flush();
    uint64_t position() const { return position_; }
    int error() const { return error_; }

private:
    bool writeRaw(const char* data, size_t length);

    static constexpr size_t BufferSize = 1 << 20;
    int fd_;
    std::string buffer_;
    uint64_t position_ = 0;
    int error_ = 0;
};
