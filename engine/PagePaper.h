#pragma once
// The paper the pages are drawn on, as the open book keeps it.
#include <cstdint>

// Colours are 0x00BBGGRR; the texture is one of the tiles 0 to 3, or -1 for
// plain paper.
struct PagePaper {
    uint32_t PaperColour = 0xFFFFFF;
    uint32_t InkColour = 0x000000;
    int32_t TextureNum = 1;
    bool operator==(const PagePaper&) const = default;
};
