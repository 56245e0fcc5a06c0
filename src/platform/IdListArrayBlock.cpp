/*
 * Writes and reads the block laid out in IdListArrayBlock.h. BuildIdListArray writes the count and
 * every offset first, summing the sizes of the lists it will append, then appends them in that
 * order so each offset lands on its list. ParseIdListArray checks the offset table fits, then
 * copies each list out through listAt, so the result does not point into the block.
 */
#include "IdListArrayBlock.h"

#include <QtEndian>

#include <cstring>

namespace {
void appendU32(QByteArray& block, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    block.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void appendList(QByteArray& block, PCItemIDList list)
{
    const PCItemIDList bytes = list ? list : EmptyIdList;
    block.append(reinterpret_cast<const char*>(bytes), IdListSize(bytes));
}

// A copy of the list at offset, when a whole list fits between offset and the end.
IdListPtr listAt(const QByteArray& block, quint32 offset)
{
    // An offset at or past the end leaves no room even for a terminator; the 64-bit compare avoids
    // mixing signed and unsigned sizes.
    if (offset >= quint64(block.size()))
        return {};
    const auto* data = reinterpret_cast<const std::uint8_t*>(block.constData()) + offset;
    const std::size_t size = CheckedIdListSize(data, std::size_t(block.size()) - offset);
    if (size == 0)
        return {};
    auto* copy = static_cast<PItemIDList>(ShellAlloc(size));
    if (copy)
        std::memcpy(copy, data, size);
    return IdListPtr(copy);
}
} // namespace

QByteArray BuildIdListArray(PCItemIDList parent, const std::vector<PCItemIDList>& items)
{
    QByteArray block;
    appendU32(block, quint32(items.size()));
    // The first list follows the header and one offset per item: two items put the parent at 8 + 4
    // * 2 = 16.
    quint32 offset = quint32(8 + 4 * items.size());
    appendU32(block, offset);
    offset += quint32(IdListSize(parent ? parent : EmptyIdList));
    for (PCItemIDList item : items) {
        appendU32(block, offset);
        offset += quint32(IdListSize(item ? item : EmptyIdList));
    }
    appendList(block, parent);
    for (PCItemIDList item : items)
        appendList(block, item);
    return block;
}

bool ParseIdListArray(const QByteArray& block, IdListArray& out)
{
    out = IdListArray();
    if (block.size() < 8)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.constData());
    const quint32 count = qFromLittleEndian<quint32>(bytes);
    // The n item offsets must fit after the 8-byte header; dividing rather than multiplying keeps
    // a huge n from overflowing, and a 20-byte block allows at most (20 - 8) / 4 = 3 items.
    if (quint64(count) > (quint64(block.size()) - 8) / 4)
        return false;
    IdListArray result;
    result.parent = listAt(block, qFromLittleEndian<quint32>(bytes + 4));
    if (!result.parent)
        return false;
    result.items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        IdListPtr item = listAt(block, qFromLittleEndian<quint32>(bytes + 8 + 4 * i));
        if (!item)
            return false;
        result.items.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
}
