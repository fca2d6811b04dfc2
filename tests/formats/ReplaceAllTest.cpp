/*
 * Checks the cHtml replace-all helpers against fixed cases. MyReplace scans the text once from the
 * left and can fold case. The three named entry points each fix their own comparison. CutOffNull
 * cuts a string at its first NUL.
 */
#include <gtest/gtest.h>

#include "core/cSharedLogging.h"
#include "formats/cSharedHTML_Replace.h"
#include "platform/LibraryForm.h"

namespace {

struct ReplaceCase {
    std::string text;
    std::string lookFor;
    std::string replacement;
    // True asks for an exact comparison: "BANANA" with pattern "a" then stays unchanged.
    bool matchCase;
    std::string expected;
};

TEST(ReplaceAllTest, ScansOnceFromTheLeft)
{
    const std::vector<ReplaceCase> cases = {
        {"Banana", "a", "o", false, "Bonono"},
        {"BANANA", "a", "o", false, "BoNoNo"},          // a capital is replaced too
        {"BANANA", "a", "o", true, "BANANA"},           // exact: only the small letter
        {"aaa", "a", "aa", true, "aaaaaa"},             // inserted text is not searched again
        {"aaaa", "aa", "a", true, "aa"},                // occurrences do not overlap
        {"abc", "", "x", true, "abc"},                  // an empty pattern changes nothing
        {"\xC9t\xE9 \xE9t\xC9", "\xE9t\xE9", "X", false, "X X"}, // Windows-1252 letters fold
        {"x\r\n\r\ny", "\r\n", "\r", true, "x\r\ry"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        cHtml::MyReplace(text, c.lookFor, c.replacement, c.matchCase);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.lookFor;
    }
}

// Only ReplaceWith folds case. ReplaceWith_NC and MyReplaceNoCaps replace just the spelling they
// are given, so each of them changes one word of the three.
TEST(ReplaceAllTest, EveryEntryPointChoosesItsComparison)
{
    std::string a = "Tag tag TAG";
    cHtml::ReplaceWith(a, "tag", "x");
    EXPECT_EQ(a, "x x x");
    std::string b = "Tag tag TAG";
    cHtml::ReplaceWith_NC(b, "tag", "x");
    EXPECT_EQ(b, "Tag x TAG");
    std::string c = "Tag tag TAG";
    cHtml::MyReplaceNoCaps(c, "TAG", "x");
    EXPECT_EQ(c, "Tag tag x");
}

TEST(ReplaceAllTest, CutOffNullKeepsWhatPrecedesTheFirstNul)
{
    // The length argument keeps the embedded NUL; a plain literal would end the string at it. A
    // NUL in first place leaves an empty string.
    std::string a("\0abc", 4);
    cHtml::CutOffNull(a);
    EXPECT_EQ(a, "");
    std::string b("ab\0c\0d", 6);
    cHtml::CutOffNull(b);
    EXPECT_EQ(b, "ab");
    std::string c = "plain";
    cHtml::CutOffNull(c);
    EXPECT_EQ(c, "plain");
}

} // namespace
