// Word search forwards and backwards over the book, the highlighted term, and
// the cases that find nothing.
#include <gtest/gtest.h>

#include "PageViewFixture.h"
#include "support/ScriptedInteraction.h"

namespace {

// A book of numbered words with "Needle" put at the start of the given pages.
class SearchBook : public PageViewFixture {
public:
    SearchBook()
    {
        Open(NumberedWords(6000));
        std::string text = view.Book().BookText();
        for (int32_t p : {3, 7, 12}) {
            const size_t at = text.find(FirstWord(p));
            text.replace(at, 6, "Needle");
        }
        view.Book().SetText(text);
    }
};

TEST(Search, ForwardAndBackwardLandOnTheMatchAsTheRightPage)
{
    SearchBook f;
    ScriptedInteraction user;
    user.AnswerInput("neEDLE");
    f.view.GetSearchTerm();
    EXPECT_EQ(f.host.searchTerm, "neEDLE");
    f.view.FindNext(); // from the spread 1-2
    EXPECT_EQ(f.book.CurrentPage(), 3);
    f.view.FindNext();
    EXPECT_EQ(f.book.CurrentPage(), 7);
    EXPECT_TRUE(f.Holds(0, 6) && f.Holds(1, 7)); // the found page on the right
    f.view.FindNext();
    EXPECT_EQ(f.book.CurrentPage(), 12);
    f.view.FindPrev();
    EXPECT_EQ(f.book.CurrentPage(), 7);
    f.view.FindPrev();
    EXPECT_EQ(f.book.CurrentPage(), 3);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
}

TEST(Search, TheTermIsHighlightedOnTheDrawnPage)
{
    SearchBook f;
    f.book.SetSearchTerm("needle");
    f.view.FindNext();
    ASSERT_EQ(f.book.CurrentPage(), 3);
    const auto& prints = f.view.Page(1).Recording()->prints;
    std::string highlighted;
    for (const auto& p : prints)
        if (p.colour == f.book.Paper().HighlightColour)
            highlighted += p.text;
    EXPECT_EQ(highlighted, "Needle");
}

TEST(Search, NoMoreMatches)
{
    SearchBook f;
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    // A term only on the visible spread is never found.
    f.book.SetCurrentPage(8);
    f.book.SetSearchTerm(f.FirstWord(8));
    f.view.FindNext();
    f.view.FindPrev();
    // The placeholder is an ordinary term and normally finds nothing.
    f.book.SetSearchTerm(OpenBook::kPlaceholderTerm);
    f.view.FindNext();
    // Past the last match.
    f.book.SetSearchTerm("needle");
    f.book.SetCurrentPage(12);
    f.view.FindNext();
    EXPECT_EQ(f.book.CurrentPage(), 12);
    const auto messages = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].text, "No more matches");
    // Blanks only: nothing is searched and nothing is said.
    f.book.SetSearchTerm("   ");
    f.view.FindNext();
    f.view.FindPrev();
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), 4u);
}

TEST(Search, OnePageModeShowsThePageFound)
{
    SearchBook f;
    f.book.SetSinglePage(true);
    f.book.SetCurrentPage(1);
    f.book.SetSearchTerm("needle");
    f.view.FindNext();
    EXPECT_EQ(f.book.CurrentPage(), 3);
    EXPECT_TRUE(f.Holds(0, 3));
}

// The runs of characters drawn in the highlight colour, in drawing order.
std::vector<std::string> HighlightedRuns(const SurfaceRecording& page)
{
    std::vector<std::string> runs;
    bool inRun = false;
    for (const auto& p : page.prints) {
        const bool lit = p.colour == PagePaper().HighlightColour && !p.text.empty();
        if (lit && !inRun)
            runs.emplace_back();
        if (lit)
            runs.back() += p.text;
        inRun = lit && !p.endLine;
    }
    return runs;
}

TEST(Search, TheWholeHitIsHighlightedInHeadingsAndUnindentedLines)
{
    // A chapter heading is drawn centred, without its indent and codes; a
    // page without indents loses the paragraph blanks before drawing.
    for (const bool indented : {true, false}) {
        PageViewFixture f;
        f.book.SetIndented(indented);
        f.Open("   The opening words.\n   CHAPTER 15\n   Here begins what chapter 15 tells.");
        f.book.SetSearchTerm("Chapter 15");
        f.view.ClearPage(0);
        f.view.PlotOnPage(0, 0, 1);
        EXPECT_EQ(HighlightedRuns(*f.view.Page(0).Recording()),
                  (std::vector<std::string>{"CHAPTER 15", "chapter 15"}))
            << (indented ? "indented" : "not indented");
    }
}

TEST(Search, CancelledTermKeepsTheOldOne)
{
    PageViewFixture f;
    ScriptedInteraction user;
    user.CancelInput();
    f.view.GetSearchTerm();
    EXPECT_EQ(f.book.SearchTerm(), OpenBook::kPlaceholderTerm);
    ASSERT_EQ(user.Asked(QuestionKind::InputBox).size(), 1u);
    EXPECT_EQ(user.Asked()[0].title, "Search Terms");
}

} // namespace
