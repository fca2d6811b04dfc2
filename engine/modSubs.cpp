/*
 * Text helpers for breaking and drawing pages. Bold and italic travel as a pair of flags, bold
 * first, that style codes in the text switch. StylesAfter and WidthsPastLine follow them through
 * text with the same switch, so measuring and drawing agree on the style at each character. The
 * remaining helpers read a leading number, join word pieces, test whether a page starts empty, and
 * hand trimming and the library-form test on to the runtime.
 */
#include "engine/modSubs.h"

#include <algorithm>
#include <cstdlib>

#include "core/cSharedText.h"
#include "engine/clsFontMetrics.h"
#include "formats/BookText.h"
#include "platform/Blanks.h"
#include "platform/LibraryForm.h"

namespace modSubs {

std::string JoinWordPart(std::string_view Word, bool CutAtHyphen)
{
    return cSharedText::Instance().JoinStrings(std::string(Word), CutAtHyphen ? "-" : " ");
}

// Reads blanks or tabs, one sign, digits and one decimal part, with no exponent: " -12.5kg" gives
// -12.5, "1e5" gives 1, ".5" gives 0.5, and "-" or "abc" gives 0 through the digits test.
double LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    return std::strtod(number.c_str(), nullptr);
}

namespace {

// Switches the style c is a code of; whether c is one.
bool Switch(char c, std::array<bool, 2>& styles)
{
    switch (c) {
    case booktext::kBoldOn: styles[0] = true; return true;
    case booktext::kBoldOff: styles[0] = false; return true;
    case booktext::kItalicOn: styles[1] = true; return true;
    case booktext::kItalicOff: styles[1] = false; return true;
    default: return false;
    }
}

} // namespace

// Only the codes matter here; other characters pass through Switch unchanged.
std::array<bool, 2> StylesAfter(std::string_view Text, std::array<bool, 2> Styles)
{
    for (const char c : Text)
        Switch(c, Styles);
    return Styles;
}

std::vector<float> WidthsPastLine(std::string_view Word, const clsFontMetrics& Tables, std::array<bool, 2> Styles,
                                  float LineWidth)
{
    std::vector<float> prefix;
    prefix.reserve(64);
    // The width table is looked up once, then again only when a code switches a style.
    const std::array<float, 256>* widths = &Tables.Table(Styles[0], Styles[1]);
    float w = 0;
    for (const char c : Word) {
        if (Switch(c, Styles))
            widths = &Tables.Table(Styles[0], Styles[1]);
        w += (*widths)[static_cast<unsigned char>(c)];
        prefix.push_back(w);
        // The first beginning past the line ends the list: at 5 per character and LineWidth 12 a
        // word gives {5, 10, 15}.
        if (w > LineWidth)
            return prefix;
    }
    // Empty means the whole word fits; an empty word fits as well.
    return {};
}

// Decided on every call from the runtime's current form; nothing is cached.
bool OlderForm() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

const char* ProcName(const char* current, const char* older) { return OlderForm() ? older : current; }

bool PageDrawsNothingBefore(std::string_view pageText, size_t at)
{
    // Positions past the text are clamped, so a larger at tests the whole text; at 0 always gives
    // true.
    const size_t end = std::min(at, pageText.size());
    for (size_t i = 0; i < end; ++i) {
        const char c = pageText[i];
        if (c != ' ' && c != booktext::kLineFeed && c != booktext::kPageBreak)
            return false;
    }
    return true;
}

std::string Trim(std::string_view s) { return rt::TrimBlanks(s); }

std::string TrimRight(std::string_view s) { return rt::TrimBlanksRight(s); }

} // namespace modSubs
