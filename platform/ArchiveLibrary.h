#pragma once
// libarchive, loaded when the first archive is read rather than by the program
// loader at every start: the library and what it brings in (XML, crypto,
// compressors) cost start-up time that most starts never use.
// The table holds exactly the functions the archive reader calls; their types
// come from archive.h and archive_entry.h.
#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace rt {

// Every libarchive function the suite calls: the table's slot, then the symbol.
#define QUIRELLE_ARCHIVE_FUNCTIONS(X)                                   \
    X(read_new, archive_read_new)                                       \
    X(read_support_format_zip, archive_read_support_format_zip)         \
    X(read_support_format_rar, archive_read_support_format_rar)         \
    X(read_support_format_rar5, archive_read_support_format_rar5)       \
    X(read_open_filename, archive_read_open_filename)                   \
    X(read_next_header, archive_read_next_header)                       \
    X(read_data, archive_read_data)                                     \
    X(read_data_block, archive_read_data_block)                         \
    X(read_has_encrypted_entries, archive_read_has_encrypted_entries)   \
    X(read_free, archive_read_free)                                     \
    X(filter_bytes, archive_filter_bytes)                               \
    X(format, archive_format)                                           \
    X(format_name, archive_format_name)                                 \
    X(entry_pathname, archive_entry_pathname)                           \
    X(entry_pathname_utf8, archive_entry_pathname_utf8)                 \
    X(entry_size, archive_entry_size)                                   \
    X(entry_size_is_set, archive_entry_size_is_set)                     \
    X(entry_mtime, archive_entry_mtime)                                 \
    X(entry_mtime_is_set, archive_entry_mtime_is_set)                   \
    X(entry_filetype, archive_entry_filetype)                           \
    X(entry_hardlink, archive_entry_hardlink)                           \
    X(entry_is_encrypted, archive_entry_is_encrypted)                   \
    X(entry_is_data_encrypted, archive_entry_is_data_encrypted)

struct ArchiveLibrary {
    static constexpr const char* kName = "libarchive.so.13";

#define QUIRELLE_ARCHIVE_SLOT(slot, symbol) decltype(&::symbol) slot = nullptr;
    QUIRELLE_ARCHIVE_FUNCTIONS(QUIRELLE_ARCHIVE_SLOT)
#undef QUIRELLE_ARCHIVE_SLOT

    // The library and every slot above were found. When not, every slot is
    // empty and failure says why, naming the library.
    bool loaded = false;
    std::string failure;

    // The process's table: loaded on the first call, once, from any thread.
    static const ArchiveLibrary& Get();
    // A table loaded afresh from the named library (Get uses kName).
    static ArchiveLibrary Load(const char* name);
};

} // namespace rt
