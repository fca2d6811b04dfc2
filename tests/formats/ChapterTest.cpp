/*
 * Checks where InsertChapterBreaks puts a page-break code (134): a run of line tokens, each
 * followed by a blank, that ends just before a bold-on (128) or centred (132) line gets the code
 * in place of the first of its last six tokens and that token's blank. Shorter runs, unspaced
 * tokens, and runs before other text stay as they are.
 */
#include <gtest/gtest.h>

#include "formats/modChapterSetup.h"

namespace {

const std::string N = " \n ";
const std::string S = " ";

// Joins `tokens` copies of N with `between` and puts nothing after the last, so Tokens(3, S) gives
// N S N S N, eleven bytes.
std::string Tokens(int tokens, const std::string& between)
{
    std::string out;
    for (int i = 0; i < tokens; ++i)
        out += N + (i + 1 < tokens ? between : "");
    return out;
}

TEST(ChapterTest, PageBreakGoesInFrontOfALongRunBeforeABoldOrCentredLine)
{
    for (char line : {'\x80', '\x84'}) {
        std::string text = "end." + Tokens(6, S) + line + "Chapter";
        const size_t before = text.size();
        modChapterSetup::InsertChapterBreaks(text);
        EXPECT_EQ(text, "end.\x86" + Tokens(5, S) + line + "Chapter");
        // Six tokens and five blanks become the code, five tokens and four blanks: four bytes go
        // and one comes, three fewer.
        EXPECT_EQ(text.size(), before - 3);
    }
    std::string centred = "end.";
    // Here each token is followed by a centring code, then a blank, and the expected text keeps
    // none of those codes inside the run.
    for (int i = 0; i < 6; ++i)
        centred += N + "\x84" + (i < 5 ? S : "");
    centred += "Title";
    modChapterSetup::InsertChapterBreaks(centred);
    EXPECT_EQ(centred, "end.\x86" + Tokens(5, S) + "\x84Title");
}

TEST(ChapterTest, ShortRunsOtherLinesAndUnspacedTokensStay)
{
    const std::string cases[] = {
        "a" + Tokens(5, S) + "\x80" "b",  // five tokens
        "a" + Tokens(6, "") + "\x80" "b", // no blank after each token
        "a" + Tokens(6, S) + "\x81" "b",  // bold off
        "a" + Tokens(6, S) + "plain",
        "a" + Tokens(6, S),
    };
    for (const std::string& original : cases) {
        std::string text = original;
        modChapterSetup::InsertChapterBreaks(text);
        EXPECT_EQ(text, original);
    }
}

TEST(ChapterTest, LongerRunsUseTheirLastSixTokens)
{
    std::string text = "a" + Tokens(8, S) + "\x80" "b";
    modChapterSetup::InsertChapterBreaks(text);
    // Of eight tokens, the first two and their blanks stay and the code replaces the third.
    EXPECT_EQ(text, "a" + N + S + N + S + "\x86" + Tokens(5, S) + "\x80" "b");
}

} // namespace
