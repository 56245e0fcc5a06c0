#include "settings/SettingStorage.h"

#include <cstdlib>

// Stored setting values come from the hive file: decoding any bytes must stay in bounds,
// and a value that decodes must encode back to bytes that decode to the same value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<TPSettingValue> value = DecodeBinaryValue(bytes)) {
        const std::optional<TPSettingValue> again = DecodeBinaryValue(EncodeBinaryValue(*value));
        if (!again || !(again->sameAs(*value) || value->number != value->number)) {
            std::abort();
        }
    }
    DecodeScrambled(bytes, "frmMain_Font_Style");
    return 0;
}
