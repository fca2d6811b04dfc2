#pragma once
// The page or spread on the screen, kept so that it can be drawn again before
// its book is loaded and paginated: each box's page number, text slice and
// the styles open at its start, and the layout they were laid out in. Drawn
// again only under the same layout, where pagination gives the same pages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShownPages {
    struct Side {
        int32_t Page = 0; // 0: the box stays empty (after the last page)
        std::string Text;
        bool Bold = false;
        bool Italic = false;
        bool Underline = false;
        bool GoesOn = false; // the book text goes on behind this page
        bool operator==(const Side&) const = default;
    };
    // What the pages were taken from, in the keeper's own words (the book
    // file and its reading position); compared whole.
    std::string Source;
    // Everything besides the text that decides how pages fall and look.
    std::string Layout;
    // One side in one-page mode, two (left, right) in two-page mode.
    std::vector<Side> Sides;

    // What ToBytes begins with.
    static constexpr std::string_view kMagic = "QRP1";
    // The bytes kept on disk, and back; nullopt for bytes that are not a
    // whole, well-formed record.
    std::string ToBytes() const;
    static std::optional<ShownPages> FromBytes(const std::string& bytes);
};
