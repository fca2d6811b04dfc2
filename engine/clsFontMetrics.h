#pragma once
// Character widths of one font at one size in its four styles, measured once
// on the surface that will show the text. Every line-breaking decision is a
// sum of these widths, so pagination and drawing break the same text the same
// way. Widths are in the surface's unit (twips). The line feed is never
// measured and is 0 in every table; underlining changes no width.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Surface;

class clsFontMetrics {
public:
    // The four tables as bits of a set: the plain one, bold, italic, both.
    enum Tables : uint8_t {
        kPlain = 1,
        kBold = 2,
        kItalic = 4,
        kBoldItalic = 8,
        kAllTables = 15,
    };

    // Measures the 254 characters 1 to 255 (all but the line feed) in each
    // style on Page, unless the tables already hold this name and size (sizes
    // compare in single precision, names exactly). The caller has given Page
    // the font name and size; this only switches the style flags and leaves
    // bold and italic on, underline off.
    void MakeArrays(Surface& Page, const std::string& NewFontName, double NewFontSize)
    {
        MakeArrays(Page, NewFontName, NewFontSize, kAllTables);
    }
    // The same for the tables of the set only (the plain one always, since
    // it gives the widest width): those already measured for this name and
    // size are kept, the rest of the set is measured. Each style costs the
    // first load of every glyph of its face.
    void MakeArrays(Surface& Page, const std::string& NewFontName, double NewFontSize, uint8_t tables);
    // The tables measured for the current name and size.
    uint8_t Measured() const { return measured_; }
    // True when the tables of the set (the plain one with them) are measured
    // for this name and size.
    bool Holds(const std::string& FontName, double FontSize, uint8_t tables) const
    {
        tables |= kPlain;
        return FontName == fontName_ && static_cast<float>(FontSize) == fontSize_ && (measured_ & tables) == tables;
    }
    // The bit of the table chosen by the two flags.
    static uint8_t TableOf(bool Bold, bool Italic) { return static_cast<uint8_t>(1u << Index(Bold, Italic)); }
    // The tables a pagination of text reads: a style is only ever switched
    // on by its code, so a text without the bold code never reads a bold
    // table, and one without both codes never the table of both. A page's
    // text read with styles open at its start reads their tables too.
    static uint8_t TablesFor(std::string_view text, bool boldOpen = false, bool italicOpen = false);
    // The width of the first character of Letter.
    float CharWidth(bool Bold, bool Italic, std::string_view Letter);
    // The width of the whole word: the sum of its characters' widths, from
    // its first. (Here, not out of line: pagination asks it of every word.)
    float WordWidth(bool Bold, bool Italic, std::string_view Word) const
    {
        const auto& table = Table(Bold, Italic);
        float w = 0;
        for (char c : Word)
            w += table[static_cast<unsigned char>(c)];
        return w;
    }

    // The table chosen by the two flags, indexed by character code (0 holds
    // the widest width, which stands in for any character outside 1 to 255).
    const std::array<float, 256>& Table(bool Bold, bool Italic) const { return tables_[Index(Bold, Italic)]; }

    // The longest run of widths that Sixtyfourths sums exactly.
    static constexpr size_t kExactRun = 22;
    // The same table in 64ths, when every width is a whole number of 64ths
    // (as a font's advances are) small enough that the single-precision sum
    // of any kExactRun of them, and of every beginning of those, is exact:
    // then summed as whole numbers in any order they give the float sum to
    // the bit. nullptr for a table that is not so.
    const std::array<int32_t, 256>* Sixtyfourths(bool Bold, bool Italic) const
    {
        const size_t index = Index(Bold, Italic);
        return (exact_ >> index) & 1u ? &sixtyfourths_[index] : nullptr;
    }

    const std::string& FontName() const { return fontName_; }
    float FontSize() const { return fontSize_; }
    float Widest() const { return widest_; }

private:
    void Measure(Surface& Page, std::array<float, 256>& table);
    // The tables in the order of their bits: plain, bold, italic, both.
    static size_t Index(bool Bold, bool Italic) { return (Bold ? 1u : 0u) + (Italic ? 2u : 0u); }

    uint8_t measured_ = 0;
    std::array<std::array<float, 256>, 4> tables_{};
    uint8_t exact_ = 0; // the tables Sixtyfourths gives, a bit each
    std::array<std::array<int32_t, 256>, 4> sixtyfourths_{};
    float widest_ = 0;
    std::string fontName_;
    float fontSize_ = 0;
};
