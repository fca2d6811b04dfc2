/*
 * Loads a shared library and fills each slot with its symbol's address, all or nothing: on any
 * failure every slot is null and failure says why.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace rt {

bool BindLibrary(const char* name, std::initializer_list<LibrarySlot> slots, std::string& failure)
{
    for (const LibrarySlot& slot : slots)
        *slot.address = nullptr;
    // RTLD_NOW resolves the library's own references here, so unresolved dependencies fail this
    // call.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        failure = std::string(name) + " could not be loaded: " + (why ? why : "not found");
        return false;
    }
    std::string missing;
    for (const LibrarySlot& slot : slots) {
        *slot.address = dlsym(handle, slot.symbol);
        if (!*slot.address)
            missing += (missing.empty() ? "" : ", ") + std::string(slot.symbol);
    }
    if (missing.empty())
        return true;
    // A partial bind is undone: slots are cleared and the handle closed, while on success the
    // handle stays open.
    for (const LibrarySlot& slot : slots)
        *slot.address = nullptr;
    dlclose(handle);
    failure = std::string(name) + " could not be loaded: it lacks " + missing;
    return false;
}

} // namespace rt
