/*
 * Binds each listed libcurl symbol into its table slot; Get does this once per process.
 */
#include "platform/CurlLibrary.h"

#include "platform/SharedLibrary.h"

namespace rt {

CurlLibrary CurlLibrary::Load(const char* name)
{
    CurlLibrary table;
// Expands each entry into a {slot address, symbol name} pair for BindLibrary.
#define QUIRELLE_CURL_SLOT_OF(slot, symbol) {reinterpret_cast<void**>(&table.slot), #symbol},
    table.loaded = BindLibrary(name, {QUIRELLE_CURL_FUNCTIONS(QUIRELLE_CURL_SLOT_OF)}, table.failure);
#undef QUIRELLE_CURL_SLOT_OF
    return table;
}

const CurlLibrary& CurlLibrary::Get()
{
    static const CurlLibrary table = Load(kName);
    return table;
}

} // namespace rt
