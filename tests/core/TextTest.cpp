/*
 * Tests the shared text helpers, reached through the singleton by T(). Most helpers stop at the
 * first NUL byte, ignore case and outer blanks when comparing, and give 1-based positions with 0
 * for "not found". Helpers that return text run from one table of cases. Helpers that edit text in
 * place run from a table of Rewrite entries, each applied to a copy. The last test selects the
 * text of a line edit.
 */
#include "core/cSharedText.h"
#include "core/cSharedText_widgets.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ErrorOf.h"

using namespace std::string_literals;

namespace {

// A short name for the shared instance, so each case reads as a single call.
cSharedText& T()
{
    return cSharedText::Instance();
}

// One in-place case: op edits the string it is handed, the loop compares that string with
// expected, and what names the case in failure messages.
struct Rewrite {
    const char* what;
    std::function<void(std::string&)> op;
    std::string input;
    std::string expected;
};

} // namespace

TEST(Text, JoinAndCopySeeOnlyUpToTheFirstNul)
{
    EXPECT_EQ(T().JoinStrings("ab", "cd"), "abcd");
    // "a\0b" counts as "a", so joining it with "c" gives "ac".
    EXPECT_EQ(T().JoinStrings("a\0b"s, "c"), "ac");

    std::string dest = "old";
    // A length of 0 copies up to the NUL. A length n gives exactly n bytes: at most n-1 characters
    // and then NUL padding, so "abcdef" with 4 gives "abc\0", and "ab" with 5 gives "ab" and three
    // NULs.
    T().CopyString("abc\0def"s, dest, 0);
    EXPECT_EQ(dest, "abc");
    T().CopyString("abcdef", dest, 4);
    EXPECT_EQ(dest, "abc\0"s);
    T().CopyString("ab", dest, 5);
    EXPECT_EQ(dest, "ab\0\0\0"s);

    std::string s = "ab\0cd"s;
    // With 0 the case change runs up to the NUL and leaves the rest. With 3 only the first three
    // characters change, so " ok" stays lower case.
    EXPECT_EQ(T().ToUpper(s, 0), "AB\0cd"s);
    EXPECT_EQ(s, "AB\0cd"s); // the caller's text changes too
    std::string accented = "\xE9t\xE9 ok"; // été
    EXPECT_EQ(T().ToUpper(accented, 3), "\xC9T\xC9 ok");
    EXPECT_EQ(T().ToLower(accented, 0), "\xE9t\xE9 ok");
}

TEST(Text, ComparingAndSearching)
{
    // Outer blanks, case and everything after a NUL are ignored, but a tab is not the same as a
    // space.
    EXPECT_TRUE(T().StringsEqual(" Abc", "abc \0xyz"s));
    EXPECT_TRUE(T().StringsEqual("\xC9t\xE9", "\xE9T\xC9")); // accented letters fold
    EXPECT_FALSE(T().StringsEqual("abc", "abd"));
    EXPECT_FALSE(T().StringsEqual("a\tb", "a b"));

    // An empty needle is found in a non-empty text, yet an empty text contains nothing, not even
    // an empty needle.
    EXPECT_TRUE(T().StringContains("Hello", ""));
    EXPECT_FALSE(T().StringContains("", ""));
    EXPECT_FALSE(T().StringContains("", "a"));
    EXPECT_TRUE(T().StringContains("Hello World", "WORLD"));
    EXPECT_TRUE(T().Contains("Hello", "ell"));
    // The search ignores case, and positions are 1-based: "LL" starts at 3 in "Hello".
    EXPECT_EQ(T().MyInstr("Hello", "LL"), 3);
    EXPECT_EQ(T().TextInstr("Hello", "x"), 0);

    // A start of 0 searches from the beginning. A start of 3 finds the second "bc" at 5. A start
    // past the end gives 0, and a negative start raises error 5.
    EXPECT_EQ(T().SubstringLocation("abcabc", "BC", 0), 2);
    EXPECT_EQ(T().SubstringLocation("abcabc", "BC", 3), 5);
    EXPECT_EQ(T().SubstringLocation("abcabc", "BC", 99), 0);
    EXPECT_EQ(ErrorOf([] { T().SubstringLocation("abc", "b", -1); }), 5) << "a negative start must fail";

    // Searching backwards from 5 skips the match at 5 and gives the one at 2. A start of 0 or
    // below searches the whole text and gives the last match, 5.
    EXPECT_EQ(T().SubstringLocationRev("abcabc", "bc", 5), 2);
    EXPECT_EQ(T().SubstringLocationRev("abcabc", "bc", 0), 5);
    EXPECT_EQ(T().SubstringLocationRev("abcabc", "BC", -3), 5);
    EXPECT_EQ(T().SubstringLocationRev("abcabc", "x", 0), 0);
    EXPECT_EQ(T().SubstringLocationRev("", "x", 0), 0);

    // Overlapping matches count and case is ignored, so "AA" occurs 3 times in "aaaa". An empty
    // needle counts 0.
    EXPECT_EQ(T().CountStringInString("aaaa", "AA"), 3);
    EXPECT_EQ(T().CountStringInString("abc", "x"), 0);
    EXPECT_EQ(T().CountStringInString("abc", ""), 0);

    // The order ignores case and outer blanks, so "same" against " SAME" is equal and not higher.
    EXPECT_TRUE(T().StringLower(" apple", "Banana"));
    EXPECT_FALSE(T().StringLower("b", "A"));
    EXPECT_TRUE(T().StringHigher("b", "A "));
    EXPECT_FALSE(T().StringHigher("same", " SAME"));
    // Character-code order is that of the characters, not of the code page's
    // bytes: the euro sign (byte 128) comes after "z".
    EXPECT_TRUE(T().StringHigher("\x80", "z"));
}

// Every function that returns text, checked by one loop that names the case and its input on
// failure.
TEST(Text, FunctionsThatReturnText)
{
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> op;
        std::string input;
        std::string expected;
    };
    // RemoveQuotes drops every double quote, while StripDblQuotes drops one at each end only.
    // SentenceCase capitalises after blanks and hyphens but not after an apostrophe. TrimNull cuts
    // at the NUL and drops trailing spaces but keeps a tab and leading blanks. cTrim also cuts at
    // the NUL, and TrimcTrim trims both ends.
    const std::vector<Case> cases = {
        {"AddQuotes", [](const std::string& s) { return T().AddQuotes(s); }, "a b", "\"a b\""},
        {"AddDblQuotes", [](const std::string& s) { return T().AddDblQuotes(s); }, "x", "\"x\""},
        {"AddDoubleQuotes", [](const std::string& s) { return T().AddDoubleQuotes(s); }, "", "\"\""},
        {"AddSingleQuotes", [](const std::string& s) { return T().AddSingleQuotes(s); }, "x", "'x'"},
        {"RemoveQuotes", [](const std::string& s) { return T().RemoveQuotes(s); }, "\"a\"b\"", "ab"},
        {"StripDblQuotes", [](const std::string& s) { return T().StripDblQuotes(s); }, "\"\"x\"\"", "\"x\""},
        {"StripDblQuotes lone", [](const std::string& s) { return T().StripDblQuotes(s); }, "\"", ""},
        {"FirstLetterUpperCase", [](const std::string& s) { return T().FirstLetterUpperCase(s); }, "hELLO", "Hello"},
        {"FirstLetterUpperCase 1", [](const std::string& s) { return T().FirstLetterUpperCase(s); }, "\xE9", "\xC9"},
        {"SentenceCase", [](const std::string& s) { return T().SentenceCase(s); }, "jean-paul SARTRE", "Jean-Paul Sartre"},
        {"SentenceCase quote", [](const std::string& s) { return T().SentenceCase(s); }, "o'neil-SMITH jr", "O'neil-Smith Jr"},
        {"SentenceCase end blank", [](const std::string& s) { return T().SentenceCase(s); }, "end ", "End "},
        {"SentenceCase one", [](const std::string& s) { return T().SentenceCase(s); }, "a", "A"},
        {"SentenceCase empty", [](const std::string& s) { return T().SentenceCase(s); }, "", ""},
        {"TrimNull", [](const std::string& s) { return T().TrimNull(s); }, "  ab  ", "  ab"},
        {"TrimNull nul", [](const std::string& s) { return T().TrimNull(s); }, "ab \0cd"s, "ab"},
        {"TrimNull tab kept", [](const std::string& s) { return T().TrimNull(s); }, "ab\t ", "ab\t"},
        {"cTrim", [](const std::string& s) { return T().cTrim(s); }, " x \0 y"s, " x"},
        {"TrimcTrim", [](const std::string& s) { return T().TrimcTrim(s); }, "  x \0 y"s, "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(c.input), c.expected) << c.what << " of [" << c.input << "]";
}

TEST(Text, InPlaceCleaning)
{
    // EatCrap strips dashes, blanks, CR and LF from one end, possibly the whole text.
    // RemoveCRLFFromEnd removes only CR LF pairs, so a lone LF stays. CRLFToSpaces puts one space
    // per byte, while CleanCRLF puts one space per break of any kind.
    const std::vector<Rewrite> cases = {
        {"EatCrapFromEnd", [](std::string& s) { T().EatCrapFromEnd(s); }, "Title -- \r\n", "Title"},
        {"EatCrapFromEnd all", [](std::string& s) { T().EatCrapFromEnd(s); }, "- \r\n-", ""},
        {"EatCrapFromStart", [](std::string& s) { T().EatCrapFromStart(s); }, " - Title", "Title"},
        {"EatCrapFromStart all", [](std::string& s) { T().EatCrapFromStart(s); }, "\n- -\r", ""},
        {"RemoveCRLFFromEnd", [](std::string& s) { T().RemoveCRLFFromEnd(s); }, "x\r\n\r\n", "x"},
        {"RemoveCRLFFromEnd lone", [](std::string& s) { T().RemoveCRLFFromEnd(s); }, "\r\n", ""},
        {"RemoveCRLFFromEnd LF", [](std::string& s) { T().RemoveCRLFFromEnd(s); }, "x\n", "x\n"},
        {"RemoveNonAlphaNumeric", [](std::string& s) { T().RemoveNonAlphaNumeric(s); }, " Caf\xE9, 2nd! ", "Caf 2nd"},
        {"RemoveNonAlphaNumeric none", [](std::string& s) { T().RemoveNonAlphaNumeric(s); }, "?!", ""},
        {"RemovePunctuation", [](std::string& s) { T().RemovePunctuation(s); }, "Don't stop, now!", "Dont stop now"},
        {"RemovePunctuation quotes", [](std::string& s) { T().RemovePunctuation(s); }, "\"Hello,world\" ", "Helloworld"},
        {"RemoveDoubleSpaces", [](std::string& s) { T().RemoveDoubleSpaces(s); }, "a    b   c", "a b c"},
        {"CRLFToSpaces", [](std::string& s) { T().CRLFToSpaces(s); }, "a\r\nb", "a  b"},
        {"CleanCRLF", [](std::string& s) { T().CleanCRLF(s); }, "a\r\nb\rc\nd", "a b c d"},
    };
    for (const Rewrite& c : cases) {
        // Each case edits a copy, so the table keeps its input.
        std::string text = c.input;
        c.op(text);
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

TEST(Text, HighlightSelectsTheWholeBox)
{
    QLineEdit box;
    box.setText("Some author");
    // The whole text ends up selected, not just a part of it.
    text::HighlightText(&box);
    EXPECT_EQ(box.selectedText(), QString("Some author"));
    text::HighlightText(nullptr); // recorded in the trail, no crash
}
