#pragma once
// Book text is Windows-1252. A plain-text or HTML book saved as UTF-8 (a byte
// order mark, an HTML or XML declaration of UTF-8, or high bytes that all form
// valid UTF-8 sequences) is transcoded when it is loaded; characters the code
// page lacks become "?". Anything else is taken byte for byte.
#include <string>
#include <string_view>

namespace bookencoding {

// True when the bytes of a book file are UTF-8 by one of the signs above.
bool IsUtf8Book(std::string_view bytes);

// The file's bytes as book text.
std::string ToBookText(std::string bytes);

} // namespace bookencoding
