#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// ID lists: the name of one namespace item. A list is a run of ids, each a 16-bit
// little-endian byte count (counting itself) followed by that many bytes minus two, ended
// by a 16-bit zero. The empty list (the terminator alone) is the desktop. Absolute lists
// start at the desktop, relative ones at a parent folder. Every list is allocated and freed
// through the process-wide ShellMalloc; a routine that returns a list hands it to the caller.

using PItemIDList = std::uint8_t*;
using PCItemIDList = const std::uint8_t*;

// The empty list (the desktop), for callers that need one without allocating.
inline constexpr std::uint8_t EmptyIdList[2] = {0, 0};

// The allocator of every ID list. Helpers take one, or nullptr for the process-wide one.
class ShellMalloc
{
public:
    virtual ~ShellMalloc() = default;
    virtual void* Alloc(std::size_t size);
    virtual void Free(void* memory);
};

// The process-wide allocator, alive for the whole process.
ShellMalloc* SHGetMalloc();

void* ShellAlloc(std::size_t size);
void ShellFree(void* memory); // nullptr does nothing

// Frees a list through the process-wide allocator; for std::unique_ptr.
struct IdListDeleter
{
    void operator()(std::uint8_t* list) const { ShellFree(list); }
};
using IdListPtr = std::unique_ptr<std::uint8_t, IdListDeleter>;

// The byte count of one id (0 at the terminator).
inline std::uint16_t IdSize(PCItemIDList id)
{
    return std::uint16_t(id[0] | (id[1] << 8));
}

// The id after this one (the terminator when this is the last).
inline PCItemIDList NextId(PCItemIDList id)
{
    return id + IdSize(id);
}

// Size in bytes, terminator included; 0 for nullptr.
int IdListSize(PCItemIDList list);

// Number of ids; 0 for nullptr and the empty list.
int IdListCount(PCItemIDList list);

// The last id of a non-empty list (the list itself when empty).
PCItemIDList LastId(PCItemIDList list);

// A copy; nullptr gives the empty list.
PItemIDList CopyIdList(ShellMalloc* malloc, PCItemIDList list);

// The ids of first followed by those of second; either may be nullptr.
PItemIDList ConcatIdLists(ShellMalloc* malloc, PCItemIDList first, PCItemIDList second);

// A new list holding the first `count` ids of a list (count clamped to the ids there are).
PItemIDList CopyIdListPrefix(ShellMalloc* malloc, PCItemIDList list, int count);

// A new one-id list made of `payload` bytes; nullptr when the id would not fit 16 bits.
PItemIDList MakeSingleId(ShellMalloc* malloc, const std::uint8_t* payload, std::size_t size);

// For lists from outside the process: the size of the list that starts at data when it ends
// with its terminator within `available` bytes and no id is shorter than its count field;
// 0 when it does not fit.
std::size_t CheckedIdListSize(const std::uint8_t* data, std::size_t available);
