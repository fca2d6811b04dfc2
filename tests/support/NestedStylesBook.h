#pragma once
// A generated book whose styles nest many levels deep, for the tests that
// lay pages out again from their records (engine, printing).
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// A long book as an HTML load leaves deeply nested elements: bold, italic
// and underline opened again inside open ones, up to depth levels at once
// and closed far later, so that stretches stay open across many pages; a
// block that ends inside an open stretch closes the stretch and opens it
// again behind the centring code, glued to the next word (bold off, 132,
// bold on); words cut at dashes inside the stretches, and now and then a
// word too long for a line with codes inside.
inline std::string NestedStylesBook(uint32_t seed, int words, int depth)
{
    static const char kOpen[] = {'\x80', '\x82', '\x87'};
    static const char kClose[] = {'\x81', '\x83', '\x88'};
    static const char* const plain[] = {"the", "reader", "turned", "another", "page,", "and", "evening",
                                        "light", "fell.", "well-known", "half-lit", "appended", "to",
                                        "to-encoding,", "characters", "re-entry", "equiva-", "a"};
    std::mt19937 rng(seed);
    std::vector<int> open; // the styles open, innermost last
    std::string text;
    for (int word = 0; word < words; ++word) {
        std::string w;
        const unsigned kind = rng() % 40;
        if (kind == 0 && open.size() < static_cast<size_t>(depth)) {
            // Elements opened inside open ones, several at once.
            for (unsigned n = 1 + rng() % 8; n > 0 && open.size() < static_cast<size_t>(depth); --n) {
                const int style = static_cast<int>(rng() % 3);
                open.push_back(style);
                w += kOpen[style];
            }
        } else if (kind == 1 && !open.empty()) {
            // A block ends inside the open stretches: each goes off and
            // comes back behind the centring code.
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                w += kClose[*it];
            w += '\x84';
            for (int style : open)
                w += kOpen[style];
        }
        w += rng() % 150 == 0 ? std::string(25 + rng() % 40, 'm') + kOpen[rng() % 3] + std::string(25, 'n')
                              : plain[rng() % std::size(plain)];
        if (kind == 2 && !open.empty()) {
            // Elements close, the innermost first; a style still open
            // further out stays open.
            for (unsigned n = 1 + rng() % 6; n > 0 && !open.empty(); --n) {
                w += kClose[open.back()];
                open.pop_back();
            }
        }
        if (word > 0)
            text += rng() % 12 == 0 ? (rng() % 4 == 0 ? " \n  \n " : " \n ") : " ";
        text += w;
    }
    return text;
}
