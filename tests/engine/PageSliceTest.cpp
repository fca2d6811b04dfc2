// One page's share of the book text: the slice the screen and the printer
// lay out, and the spans that give every character to exactly one page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PageSlice.h"
#include "engine/PageTable.h"
#include "platform/RtError.h"

namespace {

// A table of the given page starts (1-based positions).
PageTable Table(const std::vector<int32_t>& starts)
{
    PageTable t;
    t.Reallocate(static_cast<int32_t>(starts.size()) + 1);
    for (size_t i = 0; i < starts.size(); ++i)
        t.PageIndex[i + 1] = starts[i];
    t.Numberpages = static_cast<int32_t>(starts.size());
    return t;
}

} // namespace

TEST(PageSlice, EachPageLaysOutItsOwnTextAndTheSeparatorClosingIt)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<int32_t> starts;
        std::vector<std::string> laidOut;
    };
    const Case cases[] = {
        {"a one-page book keeps its first letter", "Hello", {1}, {"Hello"}},
        // Later pages start on the blank in front of their first word; the
        // page before ends with that blank.
        {"ordinary prose", "One two three four", {1, 8, 14}, {"One two ", " three ", " four"}},
        {"a line feed between pages", "One\ntwo", {1, 4}, {"One\n", "\ntwo"}},
        // A word cut across pages: the next page starts on its piece, which
        // no page before it carries.
        {"a long word cut across pages", "abcdefghij", {1, 5, 9}, {"abcd", "efgh", "ij"}},
        {"a cut word ending before prose", "abcdef gh", {1, 4, 7}, {"abc", "def ", " gh"}},
        {"an empty last page", "ab", {1, 3}, {"ab", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageTable t = Table(c.starts);
        std::string own;
        for (int32_t p = 1; p <= t.Numberpages; ++p) {
            EXPECT_EQ(engine::LaidOutPageText(c.text, t, p), c.laidOut[static_cast<size_t>(p - 1)]) << "page " << p;
            const engine::PageSpan span = engine::SpanOfPage(c.text, t, p);
            own += c.text.substr(static_cast<size_t>(span.start - 1), static_cast<size_t>(span.length));
        }
        EXPECT_EQ(own, c.text);
    }
}

TEST(PageSlice, PagesTheTableCannotGiveAreRefused)
{
    const std::string text = "One two three";
    PageTable t = Table({1, 8});
    for (const int32_t page : {0, -1, 3})
        EXPECT_THROW(engine::SpanOfPage(text, t, page), rt::RtError) << page;
    // A cover page has no start in the text.
    t.PageIndex[1] = 0;
    EXPECT_THROW(engine::LaidOutPageText(text, t, 1), rt::RtError);
    // A start beyond the text, and a next page that starts before its page.
    EXPECT_THROW(engine::LaidOutPageText(text, Table({1, 20}), 2), rt::RtError);
    EXPECT_THROW(engine::LaidOutPageText(text, Table({8, 3}), 1), rt::RtError);
}
