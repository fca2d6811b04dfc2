// What the last move went to stays on the screen through every relayout
// after it: a search keeps its match shown, Go to the page gone to, a
// bookmark jump the bookmark's place. Without such a move (a turn, or the
// book just opened) a page mode switch keeps the current page and the other
// relayouts the first page shown. Each relayout is made there and back, as
// one run, which comes back to the pages the move showed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

#include "engine/OpenBook.h"
#include "engine/ReaderOptions.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "support/ReaderTestAccess.h"
#include "support/TempDir.h"
#include "view/PageView.h"
#include "view/frmPageNav.h"
#include "ReaderStart.h"

namespace {

class RelayoutAfterAMove : public ReaderWindowTest {
protected:
    void PressKey(Qt::Key key)
    {
        QTest::keyPress(window.get(), key);
        QTest::keyRelease(window.get(), key);
        Settle();
    }
    // The relayout that follows a resize runs without its second of waiting.
    void Settle()
    {
        if (window->TimerRunResize->isActive())
            window->TimerRunResize_Timer();
        SettleWindow(*window);
    }
    OpenBook& Book() { return ReaderTestAccess::Book(*window); }
    int32_t FirstShownPage() { return Book().ShownSpread().FirstShownPage(); }
    // Where "Paragraph n " begins in the book text (1-based, as the page table).
    int32_t ParagraphAt(int n)
    {
        const size_t at = Book().BookText().find("Paragraph " + std::to_string(n) + " ");
        return at == std::string::npos ? -1 : static_cast<int32_t>(at) + 1;
    }
    // The last paragraph that begins on page, or -1.
    int LastParagraphOn(int32_t page)
    {
        int last = -1;
        for (int n = 0; n < kParagraphs; ++n) {
            const int32_t at = ParagraphAt(n);
            if (at >= 0 && Book().Whichpage(at) == page)
                last = n;
        }
        return last;
    }
    // The text page a reader meets first: page 2 beside the cover page.
    int32_t FirstTextPage() { return Book().CoverShown() ? 2 : 1; }
    // An even page half way through the book (the right-hand page of its
    // spread in two-page mode), laid out for the page mode shown.
    int32_t Middle() { return Book().Numberpages() / 2 / 2 * 2; }
    // The navigator answered with a printed page number.
    void GoTo(int printed)
    {
        user.AnswerModal([printed](QDialog& d) {
            auto& nav = static_cast<frmPageNav&>(d);
            nav.txtGotoPage->setText(QString::number(printed));
            nav.txtGotoPage_KeyUp();
            nav.cmdOK->click();
        });
        PressKey(Qt::Key_G);
    }
    void JumpToBookmark(int32_t position)
    {
        mSharedBookmarks::storebookmark(Book().CurrentFile(), position);
        window->mnuGetBookmark_Click();
        Settle();
    }

    static constexpr int kParagraphs = 1500;
    TempDir books;
};

// A move, and the place it went to that the relayouts keep (none for a turn
// or no move: the relayout takes its own).
struct Move {
    const char* name;
    std::function<std::optional<int32_t>()> go;
};

// A relayout there and its way back.
struct Relayout {
    const char* name;
    bool modeSwitch;
    std::function<void()> there, back;
};

} // namespace

TEST_F(RelayoutAfterAMove, ShowsWhatTheMoveWentToInBothPageModes)
{
    const std::string path = ParagraphBook(books, "Paragraphs.txt", kParagraphs);
    ASSERT_TRUE(OpenInNewWindow(window, path));
    ASSERT_GT(Pages().Numberpages, 60);
    OpenBook& book = Book();

    // Deep in the book: a hit at the foot of the right-hand page of a spread
    // (any page in one-page mode), found from a few pages before it.
    const auto searchDeep = [&]() -> std::optional<int32_t> {
        const int32_t page = Middle();
        const int paragraph = LastParagraphOn(page);
        JumpToBookmark(book.Pages().StartOf(page - 6) + 5);
        book.SetSearchTerm("Paragraph " + std::to_string(paragraph) + " ");
        PressKey(Qt::Key_N);
        EXPECT_EQ(book.CurrentPage(), page);
        return ParagraphAt(paragraph);
    };
    // On the first text page (beside the cover page in two-page mode), found
    // backwards from a later page.
    const auto searchFirst = [&]() -> std::optional<int32_t> {
        JumpToBookmark(book.Pages().StartOf(9) + 5);
        book.SetSearchTerm("Paragraph 0 ");
        PressKey(Qt::Key_P);
        EXPECT_EQ(book.CurrentPage(), FirstTextPage());
        return ParagraphAt(0);
    };
    const auto goTo = [&](int printed) {
        return [&, printed]() -> std::optional<int32_t> {
            JumpToBookmark(book.Pages().StartOf(Middle() + 6) + 5);
            GoTo(printed);
            const int32_t first = FirstShownPage();
            EXPECT_LT(first, Middle());
            return book.Pages().StartOf(first == 1 && !book.SinglePage() ? FirstTextPage() : first);
        };
    };
    // A place near the foot of a right-hand page.
    const auto bookmarkDeep = [&]() -> std::optional<int32_t> {
        const int32_t position = book.Pages().StartOf(Middle() + 1) - 12;
        JumpToBookmark(position);
        EXPECT_EQ(book.Whichpage(position), Middle());
        return position;
    };
    const auto bookmarkFirst = [&]() -> std::optional<int32_t> {
        const int32_t position = book.Pages().StartOf(FirstTextPage() + 1) - 12;
        JumpToBookmark(position);
        return position;
    };
    const auto turnDeep = [&]() -> std::optional<int32_t> {
        JumpToBookmark(book.Pages().StartOf(Middle() - 5) + 5);
        PressKey(Qt::Key_Right);
        return std::nullopt;
    };
    const auto turnToFirst = [&]() -> std::optional<int32_t> {
        JumpToBookmark(book.Pages().StartOf(book.SinglePage() ? 2 : 3) + 5);
        PressKey(Qt::Key_Left);
        EXPECT_EQ(FirstShownPage(), 1);
        return std::nullopt;
    };
    // The book opened again with no bookmark: its first page or spread.
    const auto opened = [&]() -> std::optional<int32_t> {
        mSharedBookmarks::storebookmark(path, 0);
        window->LoadFile(path);
        Settle();
        EXPECT_EQ(FirstShownPage(), 1);
        return std::nullopt;
    };
    const Move moves[] = {
        {"a search hit deep in the book", searchDeep},
        {"a search hit on the first text page", searchFirst},
        {"Go to deep in the book", goTo(17)},
        {"Go to the first page", goTo(1)},
        {"a bookmark jump to a right-hand page's foot", bookmarkDeep},
        {"a bookmark jump to the first text page", bookmarkFirst},
        {"a turn", turnDeep},
        {"a turn back to the first page", turnToFirst},
        {"no move since the book opened", opened},
    };

    const auto otherMode = [&] { return book.SinglePage() ? Qt::Key_2 : Qt::Key_1; };
    const auto barToggle = [&] {
        window->Picture1_Click();
        Settle();
    };
    QSize before;
    const auto resize = [&](QSize by) {
        return [&, by] {
            const QSize to = by.isEmpty() ? before : window->size() + by;
            ResizeWindow(*window, to.width(), to.height());
            Settle();
        };
    };
    const Relayout relayouts[] = {
        {"the other page mode", true, [&] { PressKey(otherMode()); }, [&] { PressKey(otherMode()); }},
        {"Font +", false, [&] { window->cmdBiggerFont->click(); Settle(); },
         [&] { window->cmdSmallerFont->click(); Settle(); }},
        {"Font -", false, [&] { window->cmdSmallerFont->click(); Settle(); },
         [&] { window->cmdBiggerFont->click(); Settle(); }},
        {"the bar", false, barToggle, barToggle},
        {"a resize", false, resize(QSize(90, 70)), resize(QSize())},
    };

    for (const bool single : {false, true}) {
        if (single != book.SinglePage())
            PressKey(Qt::Key_1);
        ASSERT_EQ(book.SinglePage(), single);
        ASSERT_GT(book.Numberpages(), 40);
        for (const Move& move : moves) {
            for (const Relayout& relayout : relayouts) {
                SCOPED_TRACE(std::string(single ? "one page, " : "two pages, ") + move.name + ", then " +
                             relayout.name);
                before = window->size();
                const std::optional<int32_t> went = move.go();
                // Without a move's place, a mode switch keeps the current
                // page (the right-hand one of a spread), the others the first
                // text page shown.
                const int32_t first = FirstShownPage();
                const int32_t current = book.CurrentPage();
                const int32_t place = went ? *went
                                      : relayout.modeSwitch ? book.Pages().StartOf(current)
                                                            : book.Pages().StartOf(first == 1 && !single ? FirstTextPage()
                                                                                                         : first);
                ASSERT_TRUE(Shows(place)) << "the move shows its place";
                const int64_t paginations = book.Paginations();

                relayout.there();
                EXPECT_EQ(book.Paginations(), paginations + 1);
                EXPECT_TRUE(Shows(place)) << "there: place " << place << " on page " << book.Whichpage(place)
                                          << ", shown from page " << FirstShownPage();
                relayout.back();
                EXPECT_EQ(book.Paginations(), paginations + 2);
                EXPECT_EQ(book.SinglePage(), single);
                EXPECT_TRUE(Shows(place)) << "back: place " << place << " on page " << book.Whichpage(place)
                                          << ", shown from page " << FirstShownPage();
                EXPECT_EQ(FirstShownPage(), first) << "back on the pages the move showed";
                EXPECT_EQ(book.FontSize(), 10);
            }
        }
    }
}
