// The kept reading page: whatever a record file holds is read back whole or
// refused, and a record read back writes out as the very same bytes.
#include "FuzzCommon.h"
#include "engine/ShownPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = fuzz::AsString(data, size);
    const std::optional<ShownPages> pages = ShownPages::FromBytes(bytes);
    if (!pages)
        return 0;
    fuzz::Check(pages->Sides.size() == 1 || pages->Sides.size() == 2, "a record read back with no or three sides");
    fuzz::Check(pages->ToBytes() == bytes, "a record read back writes out other bytes");
    return 0;
}
