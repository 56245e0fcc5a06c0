#pragma once

// Compresses one piece of a file. Pieces of one file are deflated independently, each primed
// with the 32 KiB in front of it and ended with a sync flush (the last with the stream's end),
// so that their concatenation is one raw deflate stream: large files use both cores.

#include <cstdint>
#include <memory>
#include <string>

struct ChunkJob
{
    std::shared_ptr<int> fd; // closed when the last piece of its file is done
    uint64_t offset = 0;
    size_t length = 0;
    bool last = false;
    bool single = false; // the whole file: may fall back to storing
    int level = 9;
};

struct ChunkResult
{
    std::string data;
    uint32_t crc = 0;
    size_t length = 0;   // bytes of the file in this piece
    bool stored = false; // data is the file itself (level 0, or deflate did not help)
    int error = 0;       // errno of a failed read; -1 when the file changed size
};

constexpr size_t ChunkSize = 1 << 20;

ChunkResult deflateChunk(const ChunkJob& job);

// Opens a file for reading and wraps its descriptor so that it closes with the last user.
std::shared_ptr<int> openShared(const std::string& path, int& error);
