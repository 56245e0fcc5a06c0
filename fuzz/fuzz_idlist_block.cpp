// The ID-list array block as it arrives from the clipboard or another program's drag.

#include "platform/IdListArrayBlock.h"
#include "platform/ItemId.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray block(reinterpret_cast<const char*>(data), qsizetype(size));
    IdListArray parsed;
    if (!ParseIdListArray(block, parsed))
        return 0;
    // Whatever was accepted must walk and decode without reading past its ids.
    std::vector<PCItemIDList> items;
    for (const IdListPtr& item : parsed.items) {
        for (PCItemIDList id = item.get(); IdSize(id) != 0; id = NextId(id)) {
            ItemIdView view;
            DecodeItemId(id, view);
        }
        items.push_back(item.get());
    }
    const QByteArray rebuilt = BuildIdListArray(parsed.parent.get(), items);
    IdListArray again;
    if (!ParseIdListArray(rebuilt, again) || again.items.size() != parsed.items.size())
        std::abort();
    return 0;
}
