/*
 * Builds, measures and copies ID lists in the byte layout IdList.h describes. Each new list comes
 * from allocate, which takes the ids' bytes plus two from the given allocator (or the process-wide
 * one for nullptr) and writes the terminator, so callers copy only the ids. idBytes measures by
 * trusting each count field, while CheckedIdListSize checks every step against the bytes
 * available.
 */
#include "IdList.h"

#include <cstdlib>
#include <cstring>

void* ShellMalloc::Alloc(std::size_t size)
{
    return std::malloc(size);
}

void ShellMalloc::Free(void* memory)
{
    std::free(memory);
}

ShellMalloc* SHGetMalloc()
{
    static ShellMalloc allocator;
    return &allocator;
}

void* ShellAlloc(std::size_t size)
{
    return SHGetMalloc()->Alloc(size);
}

void ShellFree(void* memory)
{
    if (memory)
        SHGetMalloc()->Free(memory);
}

namespace {
ShellMalloc* orGlobal(ShellMalloc* malloc)
{
    return malloc ? malloc : SHGetMalloc();
}

// Bytes of the ids without the terminator.
std::size_t idBytes(PCItemIDList list, int count = -1)
{
    if (!list)
        return 0;
    PCItemIDList id = list;
    // With count -1 the i != count test never stops the walk, so only the terminator does; count 3
    // on a two-id list stops at the terminator after two ids.
    for (int i = 0; IdSize(id) != 0 && i != count; ++i)
        id = NextId(id);
    return std::size_t(id - list);
}

PItemIDList allocate(ShellMalloc* malloc, std::size_t bytes)
{
    // The two extra bytes are the terminator, so 0 bytes gives the empty list.
    auto* list = static_cast<PItemIDList>(orGlobal(malloc)->Alloc(bytes + 2));
    if (list) {
        list[bytes] = 0;
        list[bytes + 1] = 0;
    }
    return list;
}
} // namespace

int IdListSize(PCItemIDList list)
{
    return list ? int(idBytes(list)) + 2 : 0;
}

int IdListCount(PCItemIDList list)
{
    int count = 0;
    for (PCItemIDList id = list; id && IdSize(id) != 0; id = NextId(id))
        ++count;
    return count;
}

PCItemIDList LastId(PCItemIDList list)
{
    PCItemIDList last = list;
    for (PCItemIDList id = list; IdSize(id) != 0; id = NextId(id))
        last = id;
    return last;
}

PItemIDList CopyIdList(ShellMalloc* malloc, PCItemIDList list)
{
    return CopyIdListPrefix(malloc, list, -1);
}

PItemIDList CopyIdListPrefix(ShellMalloc* malloc, PCItemIDList list, int count)
{
    // A nullptr list measures 0 bytes, so its copy is the empty list.
    const std::size_t bytes = count == 0 ? 0 : idBytes(list, count);
    PItemIDList copy = allocate(malloc, bytes);
    if (copy && bytes)
        std::memcpy(copy, list, bytes);
    return copy;
}

PItemIDList ConcatIdLists(ShellMalloc* malloc, PCItemIDList first, PCItemIDList second)
{
    const std::size_t a = idBytes(first);
    const std::size_t b = idBytes(second);
    PItemIDList list = allocate(malloc, a + b);
    if (list) {
        if (a)
            std::memcpy(list, first, a);
        if (b)
            std::memcpy(list + a, second, b);
    }
    return list;
}

PItemIDList MakeSingleId(ShellMalloc* malloc, const std::uint8_t* payload, std::size_t size)
{
    // The count includes its own two bytes: a 65533-byte payload counts 65535 and fits, 65534
    // would count 65536.
    if (size + 2 > 0xFFFF)
        return nullptr;
    PItemIDList list = allocate(malloc, size + 2);
    if (list) {
        list[0] = std::uint8_t((size + 2) & 0xFF);
        list[1] = std::uint8_t((size + 2) >> 8);
        std::memcpy(list + 2, payload, size);
    }
    return list;
}

std::size_t CheckedIdListSize(const std::uint8_t* data, std::size_t available)
{
    std::size_t offset = 0;
    while (offset + 2 <= available) {
        const std::size_t size = IdSize(data + offset);
        // The terminator's two bytes are part of the returned size.
        if (size == 0)
            return offset + 2;
        // A count under 2 is shorter than its own field, and one larger than what remains would
        // run past the data.
        if (size < 2 || size > available - offset)
            return 0;
        offset += size;
    }
    return 0;
}
