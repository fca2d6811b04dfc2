#pragma once
// The desktop's system colours by their classic index (scroll bar 0, desktop 1,
// active caption 2, ... button face 15, ... 30), taken from the application's
// palette, and the translation of a colour value that names one of them.
#include <cstdint>

namespace SystemColours {

// The colour as a 0x00BBGGRR value; black for an index without a colour.
std::int32_t Rgb(int index);
// True for the indices 0 to 30 that name a system colour.
bool Known(int index);
// A colour value as RGB: plain RGB values stay, a system colour number
// (0x80000000 plus the index) becomes that colour; -1 when it names none.
std::int32_t Translate(std::int32_t colour);

} // namespace SystemColours
