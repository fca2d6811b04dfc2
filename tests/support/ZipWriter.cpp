/*
 * Writes zip archives through libarchive from a list of items, choosing storing, traditional
 * encryption and how names are encoded. It then patches raw header bytes that libarchive offers no
 * option for: the UTF-8 name flag and the uncompressed sizes. Each patch reads the whole finished
 * file, rewrites bytes in place and writes the file back.
 */
#include "ZipWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

#include "support/TempDir.h"

namespace {

// Clears bit 11 (the names are UTF-8) of the flags of every local and
// central header.
void ClearUtf8Flags(const std::string& path)
{
    std::string zip = ReadBytes(path);
    // Every byte offset is tried as a signature. The bound of 10 keeps the flag byte at i + 9 of a
    // central header inside the string.
    for (size_t i = 0; i + 10 <= zip.size(); ++i) {
        size_t flags = 0;
        if (zip.compare(i, 4, "PK\x03\x04") == 0)
            flags = i + 6;
        else if (zip.compare(i, 4, "PK\x01\x02") == 0)
            flags = i + 8;
        // The flag word is little-endian, so bit 11 is bit 3 (0x08) of its second byte. A found
        // offset is never 0, since it is at least i + 6.
        if (flags != 0)
            zip[flags + 1] = static_cast<char>(zip[flags + 1] & ~0x08);
    }
    WriteBytes(path, zip);
}

} // namespace

void MakeZip(const std::string& path, const std::vector<ZipItem>& items, const ZipOptions& options)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (options.stored)
        archive_write_set_options(a, "zip:compression=store");
    if (options.names == ZipNames::Utf8Flagged)
        archive_write_set_options(a, "zip:hdrcharset=UTF-8");
    if (!options.password.empty()) {
        archive_write_set_options(a, "zip:encryption=traditional");
        archive_write_set_passphrase(a, options.password.c_str());
    }
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const ZipItem& item : items) {
        struct archive_entry* e = archive_entry_new();
        if (options.names == ZipNames::Bytes)
            archive_entry_set_pathname(e, item.name.c_str());
        else
            archive_entry_set_pathname_utf8(e, item.name.c_str());
        // A fixed modification time keeps the headers the same from run to run.
        archive_entry_set_mtime(e, 1700000000, 0);
        switch (item.kind) {
        case ZipItem::File:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, static_cast<la_int64_t>(item.data.size()));
            break;
        case ZipItem::Folder:
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            break;
        case ZipItem::Symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_symlink(e, item.data.c_str());
            break;
        }
        archive_write_header(a, e);
        // Folders and links get a header only, and an empty file writes no data.
        if (item.kind == ZipItem::File && !item.data.empty())
            archive_write_data(a, item.data.data(), item.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    // The flags are cleared only after archive_write_close, when the whole file is on disk.
    if (options.names == ZipNames::Utf8Unflagged || options.names == ZipNames::Bytes)
        ClearUtf8Flags(path);
}

void PatchZipSizes(const std::string& path, unsigned value)
{
    std::string zip = ReadBytes(path);
    // Writes value as four little-endian bytes, so 0x01020304 becomes 04 03 02 01. It skips a
    // field that would run past the end.
    auto put = [&](size_t at) {
        if (at + 4 <= zip.size())
            for (int i = 0; i < 4; ++i)
                zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    for (size_t i = 0; i + 4 <= zip.size(); ++i) {
        // The uncompressed size sits at offset 22 of a local header, 12 of a signed data
        // descriptor and 24 of a central header.
        if (zip.compare(i, 4, "PK\x03\x04") == 0)
            put(i + 22);
        else if (zip.compare(i, 4, "PK\x07\x08") == 0)
            put(i + 12);
        else if (zip.compare(i, 4, "PK\x01\x02") == 0)
            put(i + 24);
    }
    WriteBytes(path, zip);
}
