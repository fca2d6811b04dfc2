#include "platform/CurlLibrary.h"

#include <dlfcn.h>

namespace rt {

CurlLibrary CurlLibrary::Load(const char* name)
{
    CurlLibrary table;
    // RTLD_LOCAL: the library's symbols serve this table only.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        table.failure = std::string(name) + " could not be loaded: " + (why ? why : "not found");
        return table;
    }
    std::string missing;
#define QUIRELLE_CURL_BIND(slot, symbol)                                                   \
    table.slot = reinterpret_cast<decltype(table.slot)>(dlsym(handle, #symbol));         \
    if (!table.slot)                                                                       \
        missing += missing.empty() ? #symbol : ", " #symbol;
    QUIRELLE_CURL_FUNCTIONS(QUIRELLE_CURL_BIND)
#undef QUIRELLE_CURL_BIND
    if (!missing.empty()) {
        dlclose(handle);
        table = CurlLibrary{};
        table.failure = std::string(name) + " could not be loaded: it lacks " + missing;
        return table;
    }
    // The handle stays open for the life of the process: the slots point into it.
    table.loaded = true;
    return table;
}

const CurlLibrary& CurlLibrary::Get()
{
    static const CurlLibrary table = Load(kName);
    return table;
}

} // namespace rt
