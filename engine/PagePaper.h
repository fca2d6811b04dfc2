#pragma once
// The paper the pages are drawn on and the colours drawn on it, as the open
// book keeps them.
#include <cstdint>

// Colours are 0x00BBGGRR; the texture is one of the tiles 0 to 3, or -1 for
// plain paper; the search term is highlighted on the screen, and the page
// numbers are printed, in colours of their own.
struct PagePaper {
    uint32_t PaperColour = 0xFFFFFF;
    uint32_t InkColour = 0x000000;
    int32_t TextureNum = 1;
    uint32_t HighlightColour = 0x00B000;
    uint32_t PageNumberColour = 0x808080;
    bool operator==(const PagePaper&) const = default;
};
