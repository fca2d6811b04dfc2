#pragma once
// The one UTF-8 sequence check, for text that may come from any file: only
// the shortest form of a code point from U+0000 to U+10FFFF that is no
// surrogate counts as UTF-8.
#include <cstddef>
#include <optional>
#include <string_view>

namespace utf8 {

// The code point whose sequence begins at s[pos], advancing pos past it.
// Nothing, with pos unchanged, when no valid sequence begins there: a lone
// continuation byte, a byte that starts no sequence (F8 to FF), a sequence cut
// off by the end of s or by a byte that is no continuation, an overlong form,
// a surrogate or a value above U+10FFFF. pos must lie inside s.
std::optional<char32_t> Next(std::string_view s, size_t& pos);

// Where the first byte at or after from with its high bit set stands (the
// first that is not ASCII), or s.size(); long ASCII runs pass a word at a time.
size_t NextNonAscii(std::string_view s, size_t from);

} // namespace utf8
