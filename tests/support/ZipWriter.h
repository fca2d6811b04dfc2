#pragma once
// Small zip archives written at test time, for members that real archives
// rarely hold: unsafe names, links, lying sizes, encryption.
#include <string>
#include <vector>

struct ZipItem {
    enum Kind { File, Folder, Symlink };
    // A file with its contents.
    ZipItem(std::string name, std::string data) : name(std::move(name)), data(std::move(data)) {}
    ZipItem(Kind kind, std::string name, std::string data)
        : kind(kind), name(std::move(name)), data(std::move(data))
    {
    }

    Kind kind = File;
    std::string name; // stored name, UTF-8 (ZipNames::Bytes: the bytes to store)
    std::string data; // file contents, or the link target
};

// How the stored names are written.
enum class ZipNames {
    Library,       // as the archive library writes a UTF-8 name
    Utf8Flagged,   // UTF-8, with the zip's UTF-8 flag
    Utf8Unflagged, // UTF-8 without the flag
    Bytes,         // the name's bytes as given (code-page text, as Windows tools write it), no flag
};

struct ZipOptions {
    std::string password; // when set, members are encrypted the traditional way
    bool stored = false;  // members kept as they are, not deflated
    ZipNames names = ZipNames::Library;
};

void MakeZip(const std::string& path, const std::vector<ZipItem>& items, const ZipOptions& options = {});

// Rewrites every uncompressed-size field of a zip (local headers, data
// descriptors, central directory) to the given value.
void PatchZipSizes(const std::string& path, unsigned value);
