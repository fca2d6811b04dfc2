#include "RarWriter.h"

#include <cstdint>

#include "platform/Cp1252.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A block: its CRC (the low half of the CRC-32 of what follows it), then
// its type, flags and size, then the rest of the header.
std::string Block(unsigned type, unsigned flags, const std::string& rest)
{
    std::string header;
    header += static_cast<char>(type);
    Put16(header, flags);
    Put16(header, static_cast<unsigned>(rest.size() + 7));
    header += rest;
    std::string block;
    Put16(block, Crc32(header) & 0xFFFF);
    return block + header;
}

// RAR's compact Unicode form of a name: a high byte (0, unused here), then
// per four characters a flag byte, two bits a character from the top: 0 for
// "the low byte follows, the high byte is 0", 2 for "the low byte and the
// high byte follow"; then those bytes.
std::string EncodedName(const std::string& utf8)
{
    const std::string text = cp1252::FromUtf8(utf8);
    std::string encoded(1, '\0');
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned flags = 0;
        std::string bytes;
        for (size_t j = i; j < i + 4 && j < text.size(); ++j) {
            const char32_t u = cp1252::ToUnicode(static_cast<unsigned char>(text[j]));
            bytes += static_cast<char>(u & 0xFF);
            if (u > 0xFF) {
                flags |= 2u << (6 - 2 * (j - i));
                bytes += static_cast<char>(u >> 8);
            }
        }
        encoded += static_cast<char>(flags);
        encoded += bytes;
    }
    return encoded;
}

} // namespace

void MakeRar(const std::string& path, const std::vector<RarItem>& items, RarNames names)
{
    constexpr unsigned kLongBlock = 0x8000, kUnicodeName = 0x0200;
    std::string rar = "Rar!\x1a\x07";
    rar += '\0';
    rar += Block(0x73, 0, std::string(6, '\0'));
    for (const RarItem& item : items) {
        std::string name = item.name;
        if (names == RarNames::Encoded)
            name = std::string("book.txt") + '\0' + EncodedName(item.name);
        std::string rest;
        Put32(rest, static_cast<uint32_t>(item.data.size())); // packed
        Put32(rest, static_cast<uint32_t>(item.data.size())); // unpacked
        rest += '\x02';                                       // written on Windows
        Put32(rest, Crc32(item.data));
        Put32(rest, (44u << 25) | (1u << 21) | (1u << 16));   // 1 January 2024, DOS form
        rest += static_cast<char>(29);                        // version to unpack
        rest += '\x30';                                       // stored
        Put16(rest, static_cast<unsigned>(name.size()));
        Put32(rest, 0x20);                                    // archive attribute
        rest += name;
        rar += Block(0x74, kLongBlock | (names == RarNames::Bytes ? 0 : kUnicodeName), rest) + item.data;
    }
    rar += Block(0x7B, 0x4000, {});
    WriteBytes(path, rar);
}

void MakeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    if (path.ends_with(".zip")) {
        std::vector<ZipItem> items;
        for (const auto& [name, text] : members) items.emplace_back(name, text);
        MakeZip(path, items);
        return;
    }
    std::vector<RarItem> items;
    for (const auto& [name, text] : members) items.push_back({name, text});
    MakeRar(path, items);
}
