#pragma once
// The central directory of a zip file, read on its own: for each member its
// stored name, CRC-32, packed size and the offset of its local header. The
// archive reader hands out neither the CRC nor the packed size of a zip
// member, so the listing takes them from here. The file is hostile: every
// record is checked against the bytes that are there, and a directory that
// breaks off gives the entries read before the break.
#include <cstdint>
#include <string>
#include <vector>

namespace rt::zip {

struct DirectoryEntry {
    std::string name;              // the stored name's bytes
    bool utf8Name = false;         // the archive marks the name as UTF-8
    std::uint32_t crc = 0;         // CRC-32 of the contents, as stored
    std::uint64_t packedSize = 0;  // bytes the contents take in the archive
    std::uint64_t localHeader = 0; // offset of the member's local header, as stored
};

// The entries in directory order; none when the file is missing, is no zip,
// spans several disks or has no readable directory.
std::vector<DirectoryEntry> ReadCentralDirectory(const std::string& archivePath);

} // namespace rt::zip
