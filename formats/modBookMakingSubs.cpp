#include "formats/modBookMakingSubs.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "formats/cSharedHTML_Replace.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"
#include "platform/ParallelFor.h"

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

// The decoding writes each byte's text as this many bytes at once: every
// word of the table fits.
constexpr size_t kWordSlot = 8;

constexpr bool WordsFitTheSlot()
{
    for (const Entry& e : kTable)
        if (std::char_traits<char>::length(e.text) > kWordSlot)
            return false;
    return true;
}
static_assert(WordsFitTheSlot(), "a word of the table is longer than the decoding's slot");

// The shift's amounts, byte by byte: the counter's round and the alternation
// of up and down repeat together after kShiftPeriod bytes, a whole number of
// sixteen-byte blocks, so the same amounts apply to every period.
constexpr size_t kShiftPeriod = 144;

struct ShiftState {
    int counter = kCounterStart;
    int direction = 1;
    bool up = true;
    // The amount the next byte gains, and on to the byte after it.
    constexpr int Next()
    {
        const int amount = up ? counter + kShiftOffset : -(kShiftOffset - counter);
        up = !up;
        counter += direction;
        if (counter == kCounterLow || counter == kCounterHigh)
            direction = -direction;
        return amount;
    }
};

constexpr std::array<unsigned char, kShiftPeriod> ShiftAmounts()
{
    std::array<unsigned char, kShiftPeriod> amounts{};
    ShiftState state;
    for (unsigned char& amount : amounts)
        amount = static_cast<unsigned char>(state.Next() & 0xFF);
    return amounts;
}
constexpr std::array<unsigned char, kShiftPeriod> kShiftAmounts = ShiftAmounts();

constexpr bool ShiftRepeats()
{
    ShiftState state;
    for (size_t i = 0; i < 4 * kShiftPeriod; ++i)
        if (static_cast<unsigned char>(state.Next() & 0xFF) != kShiftAmounts[i % kShiftPeriod])
            return false;
    return true;
}
static_assert(ShiftRepeats(), "the shift's amounts repeat every kShiftPeriod bytes");

// One pass over the text; sign +1 encodes, -1 decodes.
void Shift(std::string& text, int sign)
{
    std::array<unsigned char, kShiftPeriod> amounts = kShiftAmounts;
    if (sign < 0)
        for (unsigned char& amount : amounts)
            amount = static_cast<unsigned char>(-amount);
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t at = 0; at < size; at += kShiftPeriod) {
        const size_t count = std::min(kShiftPeriod, size - at);
        for (size_t k = 0; k < count; ++k)
            bytes[at + k] = static_cast<unsigned char>(bytes[at + k] + amounts[k]);
    }
}

// What each byte stands for once the words are undone: its text, written
// as a whole slot at once, and the text's length.
struct Expansion {
    std::array<std::array<char, kWordSlot>, 256> slots{};
    std::array<unsigned char, 256> length{};
};

// How decoding the bytes [from, to) goes (from not inside an escape pair):
// the text they make, and how far that runs ahead of the bytes read at most.
struct Undone {
    size_t made = 0;
    long long lead = 0; // made minus bytes read, at its highest after a whole code or pair
};

Undone Measure(const unsigned char* in, size_t from, size_t to, size_t n, const Expansion& words)
{
    Undone undone;
    undone.lead = std::numeric_limits<long long>::min();
    for (size_t i = from; i < to; ++i) {
        const unsigned char c = in[i];
        if (c == kEscape) {
            undone.made += i + 1 < n ? 1 : 0;
            ++i;
        } else {
            undone.made += words.length[c];
        }
        undone.lead = std::max(undone.lead, static_cast<long long>(undone.made) - static_cast<long long>(i + 1 - from));
    }
    return undone;
}

// Undoes the codes of in[0, count) into o on, and returns where the text
// made ends. No byte from limit on is written. An escape whose partner lies
// past count stays pending in escaped, for the span that goes on from there;
// a lone escape at the very end stands for nothing.
char* UndoSpan(const unsigned char* in, size_t count, char* o, const char* limit, bool& escaped,
               const Expansion& words)
{
    size_t i = 0;
    if (escaped && count > 0) {
        *o++ = static_cast<char>(in[i++]);
        escaped = false;
    }
    for (; i < count; ++i) {
        const unsigned char c = in[i];
        if (c == kEscape) {
            if (i + 1 == count) {
                escaped = true;
                break;
            }
            *o++ = static_cast<char>(in[++i]);
        } else {
            const size_t size = words.length[c];
            if (o + kWordSlot <= limit) [[likely]]
                std::memcpy(o, words.slots[c].data(), kWordSlot);
            else
                std::memcpy(o, words.slots[c].data(), size);
            o += size;
        }
    }
    return o;
}

// Where each piece of the encoded text goes to be undone over the text's own
// bytes, in parallel with the others. Piece k's text is written from out on,
// up to the next piece's out; its first inPlace bytes are read from at on,
// where the writing stays behind the reading (its measured lead and a slot
// behind its out), and the rest from a copy kept aside: there the next
// piece's text goes. The last piece has the capacity behind the text and reads
// all its bytes in place. capacityNeeded is the bytes the text needs in all
// (besides its own).
struct UndoPlan {
    struct Piece {
        size_t from = 0, to = 0; // the encoded bytes
        size_t out = 0;          // where its text starts
        size_t at = 0;           // where its bytes are read in place
        size_t inPlace = 0;
    };
    std::vector<Piece> pieces;
    size_t made = 0;
    size_t capacityNeeded = 0;
};

UndoPlan PlanUndo(const std::vector<size_t>& bounds, const std::vector<Undone>& measured, size_t capacity)
{
    auto plan = [&](const std::vector<size_t>& from, const std::vector<Undone>& undone) {
        UndoPlan p;
        for (size_t k = 0; k < undone.size(); ++k) {
            UndoPlan::Piece piece;
            piece.from = from[k];
            piece.to = from[k + 1];
            piece.out = p.made;
            piece.at = p.made + static_cast<size_t>(std::max<long long>(undone[k].lead, 0)) + kWordSlot;
            p.made += undone[k].made;
            p.pieces.push_back(piece);
        }
        for (size_t k = 0; k < p.pieces.size(); ++k) {
            UndoPlan::Piece& piece = p.pieces[k];
            const size_t bytes = piece.to - piece.from;
            if (k + 1 == p.pieces.size()) {
                piece.inPlace = bytes;
                p.capacityNeeded = std::max(p.made, piece.at + bytes);
            } else {
                const size_t next = p.pieces[k + 1].out;
                piece.inPlace = next > piece.at ? std::min(bytes, next - piece.at) : 0;
                piece.at = std::min(piece.at, next); // nothing is read there when nothing fits
            }
        }
        return p;
    };
    const size_t n = bounds.back();
    UndoPlan parallel = plan(bounds, measured);
    if (measured.size() <= 1)
        return parallel;
    size_t aside = 0;
    for (const UndoPlan::Piece& piece : parallel.pieces)
        aside += piece.to - piece.from - piece.inPlace;
    const bool fits = std::max(parallel.capacityNeeded, n) <= capacity;
    if (fits && aside <= std::max<size_t>(n / 64, 64 * 1024))
        return parallel;
    // A text whose pieces run far ahead of their bytes and then fall back
    // would keep much aside, and one undone in pieces may not fit where one
    // undone whole does: such a text is undone over itself in one piece.
    Undone whole;
    whole.lead = std::numeric_limits<long long>::min();
    for (size_t k = 0; k < measured.size(); ++k) {
        if (bounds[k + 1] > bounds[k])
            whole.lead = std::max(whole.lead, static_cast<long long>(whole.made) - static_cast<long long>(bounds[k]) +
                                                  measured[k].lead);
        whole.made += measured[k].made;
    }
    UndoPlan one = plan({0, n}, {whole});
    return std::max(one.capacityNeeded, n) <= capacity ? one : parallel;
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
    Expansion words;
    for (size_t c = 0; c < 256; ++c) {
        words.slots[c][0] = static_cast<char>(c);
        words.length[c] = 1;
    }
    for (int i = kWordCount - 1; i >= 0; --i) {
        const auto code = static_cast<unsigned char>(WordCode[i]);
        const std::string& word = WordText[i];
        const size_t size = std::min(word.size(), kWordSlot); // the whole word: the table's words fit
        std::memcpy(words.slots[code].data(), word.data(), size);
        words.length[code] = static_cast<unsigned char>(size);
    }
    // Each piece's bytes are measured in parallel, each piece from a place
    // that is not inside an escape pair: the text it makes, and how far that
    // runs ahead of the bytes it reads.
    const size_t n = text.size();
    const auto* encoded = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned workers = rt::WorkersFor(n);
    std::vector<size_t> bounds{0};
    for (size_t k = 1; k <= workers; ++k) {
        size_t at = std::max(bounds.back(), n * k / (workers + 1));
        size_t escapes = 0; // the escapes right in front of it, each pair from the run's start
        while (escapes < at && encoded[at - 1 - escapes] == kEscape)
            ++escapes;
        if (escapes % 2 == 1 && at < n)
            ++at; // the byte at it is an escaped one
        bounds.push_back(at);
    }
    bounds.push_back(n);
    std::vector<Undone> measured(bounds.size() - 1);
    rt::ParallelFor(measured.size(), workers,
                       [&](size_t k) { measured[k] = Measure(encoded, bounds[k], bounds[k + 1], n, words); });
    const UndoPlan plan = PlanUndo(bounds, measured, text.capacity());
    const size_t pieces = plan.pieces.size();

    if (std::max(plan.capacityNeeded, n) > text.capacity()) {
        // Without capacity behind the text, into a new one.
        std::string out(plan.made + kWordSlot, '\0');
        rt::ParallelFor(pieces, workers, [&](size_t k) {
            const UndoPlan::Piece& p = plan.pieces[k];
            char* const limit = out.data() + (k + 1 < pieces ? plan.pieces[k + 1].out : out.size());
            bool escaped = false;
            UndoSpan(encoded + p.from, p.to - p.from, out.data() + p.out, limit, escaped, words);
        });
        text.swap(out);
        text.resize(plan.made);
        return;
    }

    // Over the text itself, so that a book read with capacity behind it is not
    // held twice. Each piece's encoded bytes move to where its undoing, which
    // writes between its text's start and the next piece's, never writes a
    // byte not yet read; the end of a piece that would lie where the next
    // piece's text goes is kept aside first and read from there.
    std::vector<std::string> aside(pieces);
    for (size_t k = 0; k < pieces; ++k) {
        const UndoPlan::Piece& p = plan.pieces[k];
        aside[k].assign(text, p.from + p.inPlace, p.to - p.from - p.inPlace);
    }
    text.resize(std::max(plan.capacityNeeded, n));
    char* const data = text.data();
    auto move = [&](const UndoPlan::Piece& p) { std::memmove(data + p.at, data + p.from, p.inPlace); };
    for (size_t k = pieces; k-- > 0;)
        if (plan.pieces[k].at > plan.pieces[k].from)
            move(plan.pieces[k]);
    for (size_t k = 0; k < pieces; ++k)
        if (plan.pieces[k].at < plan.pieces[k].from)
            move(plan.pieces[k]);
    rt::ParallelFor(pieces, workers, [&](size_t k) {
        const UndoPlan::Piece& p = plan.pieces[k];
        char* const limit = data + (k + 1 < pieces ? plan.pieces[k + 1].out : plan.capacityNeeded);
        bool escaped = false;
        char* o = UndoSpan(reinterpret_cast<const unsigned char*>(data + p.at), p.inPlace, data + p.out, limit,
                           escaped, words);
        UndoSpan(reinterpret_cast<const unsigned char*>(aside[k].data()), aside[k].size(), o, limit, escaped, words);
    });
    text.resize(plan.made);
}

} // namespace modBookMakingSubs
