// Font, size and text options: a new size paginates again from the page
// being read; the options only redraw the pages shown.
#include <gtest/gtest.h>

#include <functional>

#include "PageViewFixture.h"
#include "platform/LibraryForm.h"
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

// A run of font steps with no move between them keeps one passage: the
// first line of the page shown first (in two-page mode the left-hand page)
// when the run began. Each step shows the page or spread that holds it, and
// as many steps down as up come back to the same pages. A move of the
// reader (a turn, Go to, a search, a bookmark jump) begins a new run, so a
// step up and one down come back to where it went. In the reader's and the
// e-book program's forms, both page modes, with the bar shown and hidden
// (which changes the page size).
TEST(Fonts, StepsUpAndDownComeBackToTheSameSpread)
{
    struct Form {
        LibraryForm form;
        const char* name;
    };
    struct CurrentFormAfter {
        ~CurrentFormAfter() { rt::SetLibraryForm(LibraryForm::Current); }
    } currentFormAfter;
    for (const Form form : {Form{LibraryForm::Current, "reader"}, Form{LibraryForm::Older, "e-book"}}) {
        rt::SetLibraryForm(form.form);
        for (const bool single : {false, true}) {
            for (const bool barHidden : {true, false}) {
                SCOPED_TRACE(std::string(form.name) + (single ? ", one page" : ", two pages") +
                             (barHidden ? ", bar hidden" : ", bar shown"));
                // On the screen: the measures of a recording do not follow the size.
                OpenBook book;
                PageView view(book);
                RecordingHost host(&view);
                ASSERT_TRUE(ShowOnScreen(view, host, single));
                book.SetBarHidden(barHidden);
                // Paragraphs of uneven length, so that pages begin inside them.
                LoadAndPaginate(view, NumberedWords(60000, 53));
                ASSERT_GT(book.Numberpages(), 200);
                const auto firstWord = [&](int32_t page) {
                    const size_t at = book.BookText().find('w', static_cast<size_t>(book.Pages().StartOf(page)));
                    return book.BookText().substr(at, 6);
                };
                const auto shownFrom = [&] { return book.ShownSpread().FirstShownPage(); };
                const auto holdsShown = [&](int32_t position) {
                    const int32_t page = book.Whichpage(position);
                    return page == shownFrom() || page == book.CurrentPage();
                };
                // Up and down from a spread deep in the book.
                book.ShowSpreadFrom(book.GotoTarget(single ? 120 : 119, single, false));
                const int32_t first = shownFrom();
                const int32_t anchor = book.Pages().StartOf(first);
                for (int step = 1; step <= 8; ++step) {
                    if (step <= 4)
                        view.cmdBiggerFont_Click();
                    else
                        view.cmdSmallerFont_Click();
                    EXPECT_TRUE(holdsShown(anchor)) << "step " << step << ": shown from page " << shownFrom();
                }
                EXPECT_EQ(book.FontSize(), 10);
                EXPECT_EQ(shownFrom(), first);

                // Each move begins a new run: a step up and one down come
                // back to the pages it showed, not to the run before.
                struct Move {
                    const char* name;
                    std::function<void()> go;
                };
                const Move moves[] = {
                    {"a turn", [&] { view.NextPage(); }},
                    {"Go to", [&] { book.ShowSpreadFrom(book.GotoTarget(shownFrom() + 9, single, false)); }},
                    {"a search", [&] { book.FindMatch(firstWord(shownFrom() + 13), true); }},
                    {"a bookmark jump",
                     [&] { book.cReindex_PassedPage(book.Pages().StartOf(shownFrom() - 17) + 3); }},
                };
                for (const Move& move : moves) {
                    const int32_t before = shownFrom();
                    move.go();
                    const int32_t moved = shownFrom();
                    ASSERT_NE(moved, before) << move.name;
                    view.cmdBiggerFont_Click();
                    view.cmdSmallerFont_Click();
                    EXPECT_EQ(shownFrom(), moved) << "after " << move.name;
                }
            }
        }
    }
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
