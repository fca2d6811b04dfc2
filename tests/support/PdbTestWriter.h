#pragma once
// Builds small Palm database files for the PalmDOC tests.
#include <cstdint>
#include <string>
#include <vector>

namespace pdbtest {

inline void PutBig(std::string& out, uint32_t value, int width)
{
    for (int k = width - 1; k >= 0; --k)
        out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// Record 0: compression, two reserved bytes, the text length, the number of
// text records (left 0 here: Database fills it in), six more bytes.
inline std::string DocHeader(uint16_t compression, uint32_t textLength)
{
    std::string record;
    PutBig(record, compression, 2);
    PutBig(record, 0, 2);
    PutBig(record, textLength, 4);
    record += std::string(8, '\0');
    return record;
}

// A database of the given type and creator: the header, the record list, the
// usual two-byte gap and the records one after the other. A document header
// whose text record count is 0 gets the number of records behind it.
inline std::string Database(const std::string& id, std::vector<std::string> records)
{
    if (!records.empty() && records[0].size() >= 10 && records[0][8] == 0 && records[0][9] == 0) {
        std::string count;
        PutBig(count, static_cast<uint32_t>(records.size() - 1), 2);
        records[0].replace(8, 2, count);
    }
    std::string out = "Test book";
    out.resize(32, '\0');
    out += std::string(28, '\0');
    out += id.substr(0, 8);
    out.resize(68, ' ');
    out += std::string(8, '\0');
    PutBig(out, static_cast<uint32_t>(records.size()), 2);
    uint32_t offset = static_cast<uint32_t>(78 + 8 * records.size() + 2);
    for (const std::string& record : records) {
        PutBig(out, offset, 4);
        PutBig(out, 0, 4);
        offset += static_cast<uint32_t>(record.size());
    }
    out += std::string(2, '\0');
    for (const std::string& record : records)
        out += record;
    return out;
}

// A PalmDOC book whose two text records both lie past the end of the file.
inline std::string TextRecordsPastTheEnd()
{
    std::string out = Database("TEXtREAd", {DocHeader(1, 6), "abc", "def"});
    out.replace(78 + 8, 4, std::string("\x7F\0\0\0", 4));
    out.replace(78 + 16, 4, std::string("\x7F\0\0\x01", 4));
    return out;
}

// A back-reference of the PalmDOC scheme: distance 1..2047, length 3..10.
inline std::string BackReference(unsigned distance, unsigned length)
{
    unsigned value = 0x8000 | (distance << 3) | (length - 3);
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

} // namespace pdbtest
