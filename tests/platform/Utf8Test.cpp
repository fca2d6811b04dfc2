#include "platform/Utf8.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

// Each case: the bytes, where the read starts, the code point read (nothing
// for no valid sequence) and where the read leaves the position.
TEST(Utf8, NextTakesOnlyShortestFormsOfUnicodeScalarValues)
{
    struct Case {
        const char* what;
        std::string bytes;
        size_t from;
        std::optional<char32_t> cp;
        size_t after;
    };
    const Case cases[] = {
        {"ascii", "A", 0, U'A', 1},
        {"nul byte", std::string("\0x", 2), 0, U'\0', 1},
        {"two bytes", "\xC3\xA9", 0, U'\u00E9', 2},
        {"three bytes", "\xE2\x82\xAC", 0, U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0, U'\U0001F600', 4},
        {"smallest two", "\xC2\x80", 0, U'\u0080', 2},
        {"smallest three", "\xE0\xA0\x80", 0, U'\u0800', 3},
        {"smallest four", "\xF0\x90\x80\x80", 0, U'\U00010000', 4},
        {"last before surrogates", "\xED\x9F\xBF", 0, U'\uD7FF', 3},
        {"first after surrogates", "\xEE\x80\x80", 0, U'\uE000', 3},
        {"largest", "\xF4\x8F\xBF\xBF", 0, U'\U0010FFFF', 4},
        {"read from inside the text", "a\xC3\xA9", 1, U'\u00E9', 3},
        // Overlong forms.
        {"overlong slash in two", "\xC0\xAF", 0, std::nullopt, 0},
        {"overlong in two", "\xC1\xBF", 0, std::nullopt, 0},
        {"overlong in three", "\xE0\x9F\xBF", 0, std::nullopt, 0},
        {"overlong in four", "\xF0\x8F\xBF\xBF", 0, std::nullopt, 0},
        // Surrogates.
        {"high surrogate", "\xED\xA0\x80", 0, std::nullopt, 0},
        {"low surrogate", "\xED\xBF\xBF", 0, std::nullopt, 0},
        // Above U+10FFFF.
        {"just past Unicode", "\xF4\x90\x80\x80", 0, std::nullopt, 0},
        {"F5 lead", "\xF5\x80\x80\x80", 0, std::nullopt, 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, std::nullopt, 0},
        {"FF", "\xFF", 0, std::nullopt, 0},
        // Sequences cut off by the end of the text.
        {"two cut", "\xC3", 0, std::nullopt, 0},
        {"three cut after two", "\xE2\x82", 0, std::nullopt, 0},
        {"four cut after three", "\xF0\x9F\x98", 0, std::nullopt, 0},
        {"cut at the end of a longer text", "ab\xE2\x82", 2, std::nullopt, 2},
        // Sequences cut off by a byte that is no continuation.
        {"two then ascii", "\xC3" "A", 0, std::nullopt, 0},
        {"three broken in the middle", "\xE2(\xAC", 0, std::nullopt, 0},
        {"lead after lead", "\xC3\xC3\xA9", 0, std::nullopt, 0},
        // Lone continuation bytes.
        {"lone 80", "\x80", 0, std::nullopt, 0},
        {"lone BF before ascii", "\xBF" "A", 0, std::nullopt, 0},
        {"continuation after a whole sequence", "\xC3\xA9\xA9", 2, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        size_t pos = c.from;
        EXPECT_EQ(utf8::Next(c.bytes, pos), c.cp) << c.what;
        EXPECT_EQ(pos, c.after) << c.what;
    }
}

// Every place of the first byte above ASCII, from every starting place, in
// texts shorter and longer than a word; none found gives the text's size.
TEST(Utf8Test, NextNonAsciiFindsTheFirstHighByte)
{
    for (size_t length : {0u, 1u, 7u, 8u, 9u, 33u}) {
        for (size_t high = 0; high <= length; ++high) {
            std::string text(length, 'a');
            if (high < length)
                text[high] = static_cast<char>(0x80 + high % 0x80);
            if (high + 2 < length)
                text[high + 2] = '\xFF';
            for (size_t from = 0; from <= length; ++from) {
                const size_t expected = from <= high ? high : (from <= high + 2 && high + 2 < length ? high + 2 : length);
                EXPECT_EQ(utf8::NextNonAscii(text, from), expected) << length << " " << high << " " << from;
            }
        }
    }
}
