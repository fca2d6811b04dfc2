/*
 * Checks that TrimBlanks strips plain spaces from both ends and TrimBlanksRight from the right end
 * only, leaving other bytes where they are.
 */
#include "platform/Blanks.h"

#include <gtest/gtest.h>

TEST(Blanks, TrimTakesOnlySpacesFromTheEnds)
{
    struct Case {
        std::string text, both, right;
    };
    // Strings built with explicit lengths keep their embedded NUL, which both trims must keep as
    // text.
    const Case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b  ", "a b", "  a b"},
        {"\ta\t", "\ta\t", "\ta\t"},        // tabs are no blanks
        {std::string("a\0 ", 3), std::string("a\0", 2), std::string("a\0", 2)},
        {" \xA0 ", "\xA0", " \xA0"},        // nor is the no-break space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::TrimBlanks(c.text), c.both) << '[' << c.text << ']';
        EXPECT_EQ(rt::TrimBlanksRight(c.text), c.right) << '[' << c.text << ']';
    }
}
