#pragma once
// Small zip archives written at test time, for members that real archives
// rarely hold: unsafe names, links, lying sizes, encryption.
#include <string>
#include <vector>

#include "platform/Collection.h"

struct ZipItem {
    enum Kind { File, Folder, Symlink } kind = File;
    std::string name;     // stored name, UTF-8
    std::string data;     // file contents, or the link target
};

// Writes a zip archive (deflated members); with a password the members are
// encrypted the traditional way.
void MakeZip(const std::string& path, const std::vector<ZipItem>& items, const std::string& password = "");

// Rewrites every uncompressed-size field of a zip (local headers, data
// descriptors, central directory) to the given value.
void PatchZipSizes(const std::string& path, unsigned value);

// The items of a collection, in order.
std::vector<std::string> Items(const rt::Collection<std::string>& names);

// Path of a decoded fixture archive.
std::string ArchiveFixture(const std::string& name);
