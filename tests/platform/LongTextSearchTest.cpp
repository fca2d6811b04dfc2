#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LongTextSearch.h"

namespace {

// A long text searched in pieces on worker threads finds what one search
// finds: at the start, astride the pieces' seams, at the end, the first of
// several, or nothing.
TEST(LongTextSearch, FindInLongTextFindsTheFirstPlace)
{
    std::string text(9 * 1024 * 1024 + 5, 'a');
    const std::string what = "xyzzy";
    const size_t piece = 2 * 1024 * 1024;
    const struct {
        std::vector<size_t> at;
    } cases[] = {{{}}, {{0}}, {{piece - 2}}, {{piece - 5, 3 * piece - 1}}, {{text.size() - what.size()}},
                 {{4 * piece + 7, 2 * piece + 1}}};
    for (const auto& c : cases) {
        std::string t = text;
        for (size_t at : c.at)
            t.replace(at, what.size(), what);
        for (unsigned workers : {0u, 1u, 4u}) {
            EXPECT_EQ(rt::FindInLongText(t, what, workers), t.find(what)) << workers;
            EXPECT_EQ(rt::FindInLongText(t, "z", workers), t.find('z')) << workers;
        }
    }
    EXPECT_EQ(rt::FindInLongText(text, "", 3), 0u);
}

} // namespace
