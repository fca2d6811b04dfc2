/*
 * Builds and reads per-style tables of character widths. MakeArrays empties the measured set when
 * the name or size changes. It then measures each requested style that is missing by switching the
 * surface's style flags and asking the width of each single character, and it takes the widest
 * width from the plain table. Afterwards it sets slot 0 to the widest width and the line feed to 0
 * in all four tables, and rebuilds the copies in 64ths. TablesFor finds the style codes in a text,
 * so that callers can ask MakeArrays for only the tables a pagination will read.
 */
#include "engine/clsFontMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/modSubs.h"
#include "formats/BookText.h"
#include "platform/Guard.h"
#include "platform/LongTextSearch.h"
#include "platform/Surface.h"

namespace {
const char* kModule = "clsFontMetrics";
}

void clsFontMetrics::Measure(Surface& Page, std::array<float, 256>& table)
{
    for (int code = 1; code <= 255; ++code) {
        // The line feed is not measured; it is set to 0 in every table after measuring.
        if (code == '\n')
            continue;
        rt::Guard(modSubs::ProcName("MakeArrays", "sub makearrays"), kModule, [&] {
            table[code] = static_cast<float>(Page.TextWidth(std::string(1, static_cast<char>(code))));
        });
    }
}

void clsFontMetrics::MakeArrays(Surface& Page, const std::string& NewFontName, double NewFontSize, uint8_t tables)
{
    if (Holds(NewFontName, NewFontSize, tables))
        return;
    const float size = static_cast<float>(NewFontSize);
    // A new name or size empties the measured set, so every table asked for is measured again.
    // Under the same name and size, tables measured before are kept.
    if (size != fontSize_ || NewFontName != fontName_) {
        fontName_ = NewFontName;
        fontSize_ = size;
        measured_ = 0;
    }
    tables |= kPlain;
    auto flags = [&](bool bold, bool italic) {
        rt::Guard(modSubs::ProcName("MakeArrays", "sub makearrays"), kModule, [&] {
            Page.SetFontBold(bold);
            Page.SetFontItalic(italic);
            Page.SetFontUnderline(false);
        });
    };
    // Plain, bold, italic, both: the plain table first, for the widest width.
    for (size_t index = 0; index < tables_.size(); ++index) {
        // Bit and index agree: index 3 is bit 8, kBoldItalic, which is measured with both bold and
        // italic on.
        const uint8_t bit = static_cast<uint8_t>(1u << index);
        if (!(tables & bit) || (measured_ & bit))
            continue;
        flags((index & 1) != 0, (index & 2) != 0);
        Measure(Page, tables_[index]);
        measured_ |= bit;
        if (bit == kPlain) {
            widest_ = 0;
            for (int code = 1; code <= 255; ++code)
                widest_ = std::max(widest_, tables_[index][code]);
        }
    }
    flags(true, true);
    for (std::array<float, 256>& table : tables_) {
        table[0] = widest_;
        table['\n'] = 0;
    }
    // Whole 64ths below this keep kExactRun of them, and every sum on the
    // way, within the 24 bits of a float's significand.
    constexpr double kLimit = static_cast<double>(1 << 24) / kExactRun;
    exact_ = 0;
    for (size_t index = 0; index < tables_.size(); ++index) {
        bool exact = true;
        // The loop stops at the first width that fails. The rest of that row is not rewritten and
        // is never read, since Sixtyfourths then gives nullptr.
        for (size_t code = 0; code < 256 && exact; ++code) {
            // kLimit is 2^24 / 22, about 762600 64ths. A width of 7.5 twips is 480 64ths and
            // passes; 7.3 twips is 467.2 64ths and makes its whole table inexact.
            const double units = static_cast<double>(tables_[index][code]) * 64;
            exact = units >= 0 && units < kLimit && units == std::floor(units);
            sixtyfourths_[index][code] = exact ? static_cast<int32_t>(units) : 0;
        }
        if (exact)
            exact_ |= static_cast<uint8_t>(1u << index);
    }
}

uint8_t clsFontMetrics::TablesFor(std::string_view text, bool boldOpen, bool italicOpen)
{
    bool bold = boldOpen;
    bool italic = italicOpen;
    size_t from = 0;
    if (!bold && !italic) {
        // Most texts hold neither code: one pass finds the first of either,
        // and only a text that holds one is looked through for the other,
        // from there on.
        from = rt::FirstInLongText(text, 1, [](std::string_view piece) {
            const void* b = std::memchr(piece.data(), booktext::kBoldOn, piece.size());
            const size_t end = b ? static_cast<size_t>(static_cast<const char*>(b) - piece.data()) : piece.size();
            const void* i = std::memchr(piece.data(), booktext::kItalicOn, end);
            // Italic is only looked for before the first bold code, so found is whichever of the
            // two codes comes first.
            const void* found = i ? i : b;
            return found ? static_cast<size_t>(static_cast<const char*>(found) - piece.data()) : std::string_view::npos;
        });
        if (from == std::string_view::npos)
            return kPlain;
        (text[from] == booktext::kBoldOn ? bold : italic) = true;
    }
    auto holds = [&](char code) {
        // Searching from from is enough, because the first pass found no code before it.
        return rt::FindInLongText(text.substr(from), {&code, 1}) != std::string_view::npos;
    };
    bold = bold || holds(booktext::kBoldOn);
    italic = italic || holds(booktext::kItalicOn);
    // Both codes give 15 and bold alone gives 3.
    return kPlain | (bold ? kBold : 0) | (italic ? kItalic : 0) | (bold && italic ? kBoldItalic : 0);
}

float clsFontMetrics::CharWidth(bool Bold, bool Italic, std::string_view Letter)
{
    // result starts at the widest width and the guarded lookup replaces it; an empty Letter raises
    // before the lookup.
    float result = widest_;
    rt::Guard(modSubs::ProcName("CharWidth", "function charwidth"), kModule, [&] {
        if (Letter.empty())
            rt::Raise(rt::errInvalidCall);
        result = Table(Bold, Italic)[static_cast<unsigned char>(Letter[0])];
    });
    return result;
}

