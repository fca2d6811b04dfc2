#include "platform/Utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace utf8 {

size_t NextNonAscii(std::string_view s, size_t from)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const char* const data = s.data();
    size_t pos = from;
    // A word at a time; the first high bit of a word is its first such byte.
    while (pos + 8 <= s.size()) {
        uint64_t w;
        std::memcpy(&w, data + pos, sizeof w);
        if (const uint64_t high = w & kHigh; high != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return pos + static_cast<size_t>(std::countr_zero(high) / 8);
            else
                return pos + static_cast<size_t>(std::countl_zero(high) / 8);
        }
        pos += 8;
    }
    while (pos < s.size() && static_cast<unsigned char>(data[pos]) < 0x80)
        ++pos;
    return pos;
}

std::optional<char32_t> Next(std::string_view s, size_t& pos)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return std::nullopt; // a continuation byte, or F8 to FF
    }
    if (pos + extra >= s.size())
        return std::nullopt; // the sequence is cut off by the end
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return std::nullopt; // overlong, a surrogate, past Unicode
    pos += static_cast<size_t>(extra) + 1;
    return cp;
}

} // namespace utf8
