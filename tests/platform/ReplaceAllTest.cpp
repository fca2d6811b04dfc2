// The replace-all works over the text itself where it can; whichever way it
// goes, it makes what the plain scan from the left makes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/Cp1252.h"
#include "platform/ReplaceAll.h"

namespace {

// The rule written out plainly: a new text, scanned from the left, each
// occurrence replaced and the search going on behind it.
std::string Plainly(const std::string& text, const std::string& lookFor, const std::string& with, bool matchCase,
                    size_t& count)
{
    std::string out;
    count = 0;
    for (size_t i = 0; i < text.size();) {
        const std::string_view here = std::string_view(text).substr(i, lookFor.size());
        const bool found = here.size() == lookFor.size() &&
                           (matchCase ? here == lookFor : cp1252::EqualsNoCase(here, lookFor));
        if (found) {
            out += with;
            i += lookFor.size();
            ++count;
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

TEST(ReplaceAllTest, EveryWayMakesWhatTheScanFromTheLeftMakes)
{
    // Shorter, as long and longer replacements; patterns that can overlap
    // themselves ("aa", "aba") and case-blind ones take the copying way.
    const struct {
        const char* lookFor;
        const char* with;
        bool matchCase;
    } cases[] = {
        {"\xC8 ", " \n ", true}, {"ab", "", true},     {"ab", "X", true},       {"ab", "YZ", true},
        {"b", "bbb", true},      {"aa", "aXa", true},  {"aba", "abab", true},   {"aB", "[pb]", false},
        {"\xC9", "\xE9", false}, {"a", "aa", false},   {"ba", "\r\n\r\n", true},
    };
    std::mt19937 rng(17);
    for (const auto& c : cases) {
        for (int round = 0; round < 60; ++round) {
            std::string text(rng() % 300, ' ');
            for (char& ch : text)
                ch = "abAB \xC8\xC9\xE9\n"[rng() % 9];
            std::string got = text;
            size_t expectedCount = 0;
            const std::string expected = Plainly(text, c.lookFor, c.with, c.matchCase, expectedCount);
            EXPECT_EQ(rt::ReplaceAll(got, c.lookFor, c.with, c.matchCase), expectedCount) << c.lookFor << " in " << text;
            EXPECT_EQ(got, expected) << c.lookFor << " -> " << c.with << " in " << text;
        }
    }
}
