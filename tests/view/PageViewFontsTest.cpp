// Font, size and text options: a new size paginates again from the page
// being read; the options only redraw the pages shown.
#include <gtest/gtest.h>

#include "PageViewFixture.h"
#include "support/BookTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/ViewTestAccess.h"

namespace {

TEST(Fonts, BiggerFontPaginatesAgainFromTheFirstPageShown)
{
    PageViewFixture f;
    f.Open(NumberedWords(6000));
    f.view.NextPage();
    f.view.NextPage();
    f.view.NextPage();
    ASSERT_EQ(f.book.CurrentPage(), 8);
    // The spread shows pages 7 and 8: the left-hand page's start is kept.
    const std::string reading = f.FirstWord(7);
    const int32_t start = f.book.Pages().PageIndex[7];
    const int32_t pagesBefore = f.book.Numberpages();

    f.view.cmdBiggerFont_Click();
    EXPECT_EQ(f.book.FontSize(), 11);
    EXPECT_EQ(f.host.fontSize, "11");
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(f.view.Page(b).surface().FontSize(), 11) << b;
    EXPECT_EQ(f.book.WidthTables().FontSize(), 11);
    EXPECT_EQ(f.host.retrievebookmark("book.txt"), start);
    // The spread shown after the new pagination holds the old reading position.
    const int32_t c = f.book.CurrentPage();
    EXPECT_EQ(c % 2, 0);
    const std::string shown = f.Printed(0) + f.Printed(1);
    EXPECT_NE(shown.find(reading), std::string::npos);
    EXPECT_EQ((f.book.Whichpage(start) - 1) | 1, c - 1); // the left page of its spread
    EXPECT_EQ(f.book.Numberpages(), pagesBefore); // recorded widths do not depend on size
    EXPECT_FALSE(f.view.DialogOpen());
}

TEST(Fonts, SizeLimitsGuardsAndThePrompt)
{
    PageViewFixture f;
    f.Open(NumberedWords(2000));
    const std::string caption = f.host.caption;
    f.view.SetFont(f.book.FontName(), 48);
    f.host.bookmarks.clear();
    f.view.cmdBiggerFont_Click(); // 49: nothing
    EXPECT_EQ(f.book.FontSize(), 48);
    EXPECT_TRUE(f.host.bookmarks.empty());
    OpenBookTestAccess::SetPaginating(f.book, true);
    f.view.cmdSmallerFont_Click(); // refused while a run goes on
    EXPECT_EQ(f.book.FontSize(), 48);
    OpenBookTestAccess::SetPaginating(f.book, false);

    struct Case {
        const char* answer;
        double size;
    };
    for (const Case& c : {Case{"12.5", 12}, Case{"13.5", 14}, Case{"abc", 14}, Case{"6", 6}, Case{"49", 6}}) {
        ScriptedInteraction user;
        user.AnswerInput(c.answer);
        f.view.lblFontSize_Click();
        EXPECT_EQ(f.book.FontSize(), c.size) << c.answer;
        EXPECT_EQ(user.Asked()[0].text, "Enter the font size");
    }
    ScriptedInteraction nobody;
    f.view.SetDialogOpen(true);
    f.view.lblFontSize_Click();
    EXPECT_TRUE(nobody.Asked().empty());
}

TEST(Fonts, SameFaceChangesNothingOtherFaceAlwaysPaginates)
{
    PageViewFixture f;
    f.Open(NumberedWords(2000));
    f.host.lamp.clear();
    f.view.mnuSelectFont_Click(); // the chooser answers the current face
    EXPECT_EQ(f.host.lamp, "");
    f.host.pickFont = "Arial";
    f.view.Label1_Click();
    EXPECT_EQ(f.book.FontName(), "Arial");
    EXPECT_EQ(f.view.Page(7).surface().FontName(), "Arial");
    EXPECT_EQ(f.host.lamp.front(), 'R');
    EXPECT_EQ(f.host.lamp.back(), 'G');
}

TEST(Fonts, FontChangeWithoutABookRedrawsTheWelcomePage)
{
    PageViewFixture f;
    f.view.ChangeFontSize(14, false);
    EXPECT_EQ(f.book.FontSize(), 14);
    EXPECT_EQ(f.host.welcome, 1);
}

TEST(Fonts, TextOptionsRedrawTheShownPagesOnly)
{
    PageViewFixture f;
    f.Open(NumberedWords(3000));
    const PageTable before = f.book.Pages();
    const int64_t drawn = PageViewTestAccess::PagesDrawn(f.view);
    f.view.mnuJustified_Click();
    EXPECT_FALSE(f.book.Justify());
    EXPECT_FALSE(f.host.justifyChecked);
    f.view.mnuIndentParagraphs_Click();
    EXPECT_FALSE(f.book.Indented());
    EXPECT_FALSE(f.host.indentChecked);
    EXPECT_EQ(PageViewTestAccess::PagesDrawn(f.view) - drawn, 4);
    EXPECT_EQ(f.book.Pages().PageIndex, before.PageIndex);
    EXPECT_TRUE(f.Holds(0, 1) && f.Holds(1, 2));
    // Without the indent, the three-blank paragraph openings are gone.
    EXPECT_EQ(f.Printed(1).find("   w"), std::string::npos);
}

} // namespace
