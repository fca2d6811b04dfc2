#pragma once
#include <string>
#include <string_view>

// Each UTF-16 unit as two bytes, in the chosen order, after the byte order mark.
std::string Utf16Bytes(std::u16string_view units, bool bigEndian);
