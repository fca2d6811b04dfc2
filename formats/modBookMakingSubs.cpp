#include "formats/modBookMakingSubs.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/cSharedHTML_Replace.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace modBookMakingSubs {

std::array<std::string, kWordCount> WordText;
std::array<short, kWordCount> WordCode;

namespace {

const char* const kModule = "BookMakingSubs";

struct Entry {
    const char* text;
    unsigned char code;
};

// Entries 1 and 2 free '~' and '|' for entries 47 and 48; longer groups come
// before the pairs they contain.
constexpr Entry kTable[kWordCount] = {
    {"~", 161},      {"|", 162},     {" the ", 133}, {" and ", 145}, {"tion", 146},
    {" of ", 147},   {" to ", 148},  {"ing", 137},   {" in ", 138},  {" was ", 139},
    {" that ", 140}, {"ed ", 141},   {"The ", 142},  {" he ", 143},  {" her", 144},
    {" it ", 149},   {"ent", 150},   {"ould", 152},  {"ight", 153},  {"he", 154},
    {"th", 155},     {"in", 156},    {"er", 157},    {"an", 158},    {"re", 159},
    {"on", 163},     {"at", 164},    {"en", 165},    {"nd", 166},    {"ou", 167},
    {"ea", 168},     {"ha", 170},    {"es", 172},    {"or", 174},    {"is", 175},
    {"it", 177},     {"ar", 178},    {"st", 179},    {"te", 181},    {"hi", 182},
    {"al", 184},     {"le", 185},    {"ng", 186},    {"se", 188},    {"ve", 189},
    {"me", 190},     {"as", '~'},    {"ll", '|'},
};

// Every non-overlapping occurrence, scanning from the left, compared exactly.
void ReplaceAll(std::string& text, std::string_view find, std::string_view with)
{
    cHtml::ReplaceAll(text, find, with, true);
}

// Which bytes must travel escaped: the upper-half codes of the table and the
// escape itself. '~' and '|' need none: entries 1 and 2 remove them first.
std::array<bool, 256> EscapedBytes()
{
    std::array<bool, 256> escaped{};
    for (const Entry& e : kTable)
        escaped[e.code] = e.code > 127;
    escaped[kEscape] = true;
    return escaped;
}

void Escape(std::string& text)
{
    static const std::array<bool, 256> escaped = EscapedBytes();
    size_t extra = 0;
    for (unsigned char c : text)
        extra += escaped[c] ? 1 : 0;
    if (extra == 0)
        return;
    std::string out;
    out.reserve(text.size() + extra);
    for (char c : text) {
        if (escaped[static_cast<unsigned char>(c)])
            out.push_back(static_cast<char>(kEscape));
        out.push_back(c);
    }
    text.swap(out);
}

// One pass over the text; sign +1 encodes, -1 decodes.
void Shift(std::string& text, int sign)
{
    int counter = kCounterStart;
    int direction = 1;
    bool up = true;
    for (char& c : text) {
        const int amount = up ? counter + kShiftOffset : -(kShiftOffset - counter);
        c = static_cast<char>((static_cast<unsigned char>(c) + sign * amount) & 0xFF);
        up = !up;
        counter += direction;
        if (counter == kCounterLow || counter == kCounterHigh)
            direction = -direction;
    }
}

} // namespace

void SetupWords()
{
    const char* procedure =
        rt::CurrentLibraryForm() == LibraryForm::Older ? "sub setupwords" : "SetupWords";
    for (int i = 0; i < kWordCount; ++i) {
        rt::Guard(procedure, kModule, [&] {
            WordText[i] = kTable[i].text;
            WordCode[i] = static_cast<short>(kTable[i].code);
        });
    }
}

void FilterTextString(std::string& text)
{
    auto step = [&](auto&& body) { rt::Guard("FilterTextString", kModule, body); };

    static const std::pair<const char*, char> kTags[] = {
        {"<B>", char(128)}, {"</B>", char(129)}, {"<I>", char(130)}, {"</I>", char(131)},
        {"<U>", char(135)}, {"</U>", char(136)}, {"<C>", char(132)}, {"<P>", char(134)},
    };
    for (const auto& [tag, code] : kTags)
        step([&] { ReplaceAll(text, tag, std::string(1, code)); });
    step([&] { ReplaceAll(text, "\r\n", "\r"); });
    step([&] { ReplaceAll(text, std::string(1, char(145)), "'"); });
    step([&] { ReplaceAll(text, std::string(1, char(146)), "'"); });
    step([&] { ReplaceAll(text, std::string(1, char(147)), "\""); });
    step([&] { ReplaceAll(text, std::string(1, char(148)), "\""); });
    step([&] { ReplaceAll(text, std::string(1, char(133)), "..."); });
    step([&] { Escape(text); });
    for (int i = 0; i < kWordCount; ++i) {
        step([&] {
            ReplaceAll(text, WordText[i], std::string(1, static_cast<char>(WordCode[i])));
        });
    }
    step([&] { Shift(text, +1); });
}

void DecodeText(std::string& text)
{
    SetupWords();
    Shift(text, -1);

    // What each byte stands for once the words are undone. No entry text holds
    // a code of an earlier entry, so one pass from the left gives what undoing
    // entry 48 down to entry 1 one after the other would give.
    std::array<std::string_view, 256> expansion{};
    std::array<bool, 256> isCode{};
    for (int i = kWordCount - 1; i >= 0; --i) {
        const auto code = static_cast<unsigned char>(WordCode[i]);
        expansion[code] = WordText[i];
        isCode[code] = true;
    }
    // How far the undone text runs ahead of the encoded bytes at most: with
    // the encoded bytes moved that far behind, the text is undone over them
    // from the start, never writing a byte not yet read.
    const size_t n = text.size();
    size_t ahead = 0;
    size_t made = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == kEscape) {
            made += i + 1 < n ? 1 : 0;
            ++i;
        } else {
            made += isCode[c] ? expansion[c].size() : 1;
        }
        ahead = std::max(ahead, made > i + 1 ? made - (i + 1) : 0);
    }
    auto undo = [&](const char* in, char* out) {
        char* o = out;
        for (size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(in[i]);
            if (c == kEscape) {
                if (i + 1 < n) // a lone escape at the very end stands for nothing
                    *o++ = in[++i];
            } else if (isCode[c]) {
                std::memcpy(o, expansion[c].data(), expansion[c].size());
                o += expansion[c].size();
            } else {
                *o++ = static_cast<char>(c);
            }
        }
    };
    if (n + ahead <= text.capacity()) {
        // Over the text itself: a book read with room behind it is not held twice.
        text.resize(n + ahead);
        std::memmove(text.data() + ahead, text.data(), n);
        undo(text.data() + ahead, text.data());
    } else {
        std::string out(made, '\0');
        undo(text.data(), out.data());
        text.swap(out);
    }
    text.resize(made);
}

} // namespace modBookMakingSubs
