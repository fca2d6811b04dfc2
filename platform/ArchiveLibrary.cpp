/*
 * Binds each listed libarchive symbol into its table slot; Get keeps one such table for the whole
 * process.
 */
#include "platform/ArchiveLibrary.h"

#include "platform/SharedLibrary.h"

namespace rt {

ArchiveLibrary ArchiveLibrary::Load(const char* name)
{
    ArchiveLibrary table;
// Each entry pairs a slot's address with its symbol name.
#define QUIRELLE_ARCHIVE_SLOT_OF(slot, symbol) {reinterpret_cast<void**>(&table.slot), #symbol},
    table.loaded = BindLibrary(name, {QUIRELLE_ARCHIVE_FUNCTIONS(QUIRELLE_ARCHIVE_SLOT_OF)}, table.failure);
#undef QUIRELLE_ARCHIVE_SLOT_OF
    return table;
}

const ArchiveLibrary& ArchiveLibrary::Get()
{
    static const ArchiveLibrary table = Load(kName);
    return table;
}

} // namespace rt
