// Keys and mouse on the page view: which command each reaches and the guards
// tested first (pagination running, dialog open).
#include <gtest/gtest.h>

#include <QTest>

#include "PageViewFixture.h"
#include "support/BookTestAccess.h"
#include "support/ScriptedInteraction.h"

namespace {

// Keys pressed while a pagination runs: a quit and the backdrop run at once,
// a turn back or one within the pages laid out too; every other command waits
// and runs, in order, once the run has ended. None is lost.
TEST(Keys, PaginationHoldsCommandsUntilItEndsAndQuitsAtOnce)
{
    PageViewFixture f;
    f.Open(NumberedWords(8000));
    f.book.SetCurrentPage(6);
    f.host.storebookmark("/books/book.txt", f.book.Pages().PageIndex[6]);
    // Keys pressed while the run draws the reading position, before it is shown.
    std::vector<bool> consumed;
    std::vector<std::string> atOnce;
    size_t waiting = 0;
    bool pressed = false;
    f.host.onOrange = [&] {
        if (pressed || !f.book.Paginating())
            return;
        pressed = true;
        for (int key : {int(Qt::Key_Right), int(Qt::Key_B), int(Qt::Key_Q), int(Qt::Key_F1), int(Qt::Key_X)})
            consumed.push_back(f.view.Form_KeyUp(key, Qt::NoModifier));
        f.view.Form_KeyUp(Qt::Key_H, Qt::NoModifier);
        atOnce = f.host.commands;
        waiting = f.view.WaitingCommands();
    };
    ScriptedInteraction nobody; // nothing may be asked
    f.book.ReindexFile(false);
    EXPECT_EQ(consumed, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(atOnce, std::vector<std::string>{"Quit"});
    EXPECT_EQ(waiting, 3u);
    EXPECT_TRUE(f.host.desktopVisible);
    EXPECT_TRUE(f.book.BlankDesktop());
    EXPECT_EQ(f.book.CurrentPage(), 6);

    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view.WaitingCommands() == 0; }, 10000))
        << "commands still waiting after the run: " << f.view.WaitingCommands();
    EXPECT_EQ(f.host.commands, (std::vector<std::string>{"Quit", "ToggleBar", "Help"}));
    EXPECT_EQ(f.book.CurrentPage(), 8);

    // While a run goes on, Shift+Space and the other turns back run at once,
    // and so does a turn forward onto pages it has laid out whole.
    OpenBookTestAccess::SetPaginating(f.book, true);
    EXPECT_TRUE(f.view.Form_KeyUp(Qt::Key_Space, Qt::ShiftModifier));
    EXPECT_EQ(f.book.CurrentPage(), 6);
    EXPECT_TRUE(f.view.Form_KeyUp(Qt::Key_Left, Qt::NoModifier));
    EXPECT_EQ(f.book.CurrentPage(), 4);
    EXPECT_TRUE(f.view.Form_KeyUp(Qt::Key_Space, Qt::NoModifier));
    EXPECT_EQ(f.book.CurrentPage(), 6);
    EXPECT_EQ(f.view.WaitingCommands(), 0u);
    OpenBookTestAccess::SetPaginating(f.book, false);
}

TEST(Keys, KeysReachTheirCommands)
{
    PageViewFixture f;
    f.Open(NumberedWords(4000));
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* command;
    };
    const Case cases[] = {
        {Qt::Key_Q, Qt::NoModifier, "Quit"},
        {Qt::Key_B, Qt::NoModifier, "ToggleBar"},
        {Qt::Key_F1, Qt::NoModifier, "Help"},
        {Qt::Key_L, Qt::NoModifier, "ChooseFile"},
        {Qt::Key_L, Qt::ControlModifier, "LoadFile /books/book.txt"},
    };
    for (const Case& c : cases) {
        f.host.commands.clear();
        EXPECT_TRUE(f.view.Form_KeyUp(c.key, c.mods));
        ASSERT_EQ(f.host.commands.size(), 1u) << c.command;
        EXPECT_EQ(f.host.commands[0], c.command);
    }
    // Ctrl+L keeps the reading position first.
    EXPECT_EQ(f.host.retrievebookmark("book.txt"), f.book.Pages().PageIndex[2]);
    f.book.SetCurrentFile("");
    f.host.commands.clear();
    f.view.Form_KeyUp(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(f.host.commands, std::vector<std::string>{"ChooseFile"});

    for (int key : {int(Qt::Key_Right), int(Qt::Key_Space), int(Qt::Key_PageDown), int(Qt::Key_M)})
        f.view.Form_KeyUp(key, Qt::NoModifier);
    EXPECT_EQ(f.book.CurrentPage(), 10);
    for (int key : {int(Qt::Key_Left), int(Qt::Key_Up), int(Qt::Key_Z)})
        f.view.Form_KeyUp(key, Qt::NoModifier);
    EXPECT_EQ(f.book.CurrentPage(), 4);
    EXPECT_TRUE(f.view.Form_KeyUp(Qt::Key_X, Qt::NoModifier)); // unlisted keys are consumed too
}

TEST(Keys, AStrokeRunsOnceOnReleaseWithTheModifiersOfItsPress)
{
    PageViewFixture f;
    f.Open(NumberedWords(4000));
    // Ctrl let go before L: still the reload.
    f.view.KeyPressed(Qt::Key_Control, Qt::ControlModifier, false);
    f.view.KeyPressed(Qt::Key_L, Qt::ControlModifier, false);
    f.view.KeyReleased(Qt::Key_Control, Qt::NoModifier, false);
    f.view.KeyReleased(Qt::Key_L, Qt::NoModifier, false);
    // Ctrl pressed only after L went down: the chooser.
    f.view.KeyPressed(Qt::Key_L, Qt::NoModifier, false);
    f.view.KeyReleased(Qt::Key_L, Qt::ControlModifier, false);
    EXPECT_EQ(f.host.commands, (std::vector<std::string>{"LoadFile /books/book.txt", "ChooseFile"}));

    // Right held down: the repeats turn nothing; one spread on release.
    f.book.SetCurrentPage(2);
    f.view.KeyPressed(Qt::Key_Right, Qt::NoModifier, false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f.view.KeyReleased(Qt::Key_Right, Qt::NoModifier, true));
        f.view.KeyPressed(Qt::Key_Right, Qt::NoModifier, true);
    }
    EXPECT_EQ(f.book.CurrentPage(), 2);
    f.view.KeyReleased(Qt::Key_Right, Qt::NoModifier, false);
    EXPECT_EQ(f.book.CurrentPage(), 4);
}

TEST(Keys, OnePageModeHintOnlyOnTheFirstSwitch)
{
    PageViewFixture f;
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    f.view.Form_KeyUp(Qt::Key_1, Qt::KeypadModifier); // the keypad does not count
    EXPECT_FALSE(f.book.SinglePage());
    f.view.Form_KeyUp(Qt::Key_1, Qt::NoModifier);
    EXPECT_TRUE(f.book.SinglePage());
    EXPECT_TRUE(f.book.BarHidden());
    f.view.Form_KeyUp(Qt::Key_1, Qt::NoModifier); // already there: nothing
    f.view.Form_KeyUp(Qt::Key_2, Qt::NoModifier);
    EXPECT_FALSE(f.book.SinglePage());
    EXPECT_FALSE(f.book.BarHidden());
    f.view.Form_KeyUp(Qt::Key_1, Qt::NoModifier);
    EXPECT_EQ(f.host.commands, (std::vector<std::string>{"UpdateBookMode(1, 1)", "UpdateBookMode(0, 1)", "UpdateBookMode(1, 1)"}));
    const auto messages = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Press '2' to return to two-page mode. Press 'B' to toggle the menu bar");
    EXPECT_TRUE(f.book.SinglePageHintGiven());
}

// A book whose hint was given before (its flag read at start) gives none.
TEST(Keys, OnePageModeHintOnceEver)
{
    PageViewFixture f;
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    f.book.SetSinglePageHintGiven(true);
    f.view.Form_KeyUp(Qt::Key_1, Qt::NoModifier);
    EXPECT_TRUE(f.book.SinglePageHintGiven());
    EXPECT_TRUE(f.book.SinglePage());
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
}

TEST(Mouse, ClicksTurnPagesAndOpenTheMenu)
{
    PageViewFixture f;
    f.Open(NumberedWords(4000));
    f.view.Page_MouseUp(1, Qt::LeftButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(f.book.CurrentPage(), 4);
    f.view.Page_MouseUp(0, Qt::LeftButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(f.book.CurrentPage(), 2);
    f.view.Page_MouseUp(1, Qt::RightButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(f.book.ContextPageBox(), 1);
    f.view.SetDialogOpen(true);
    f.view.Page_MouseUp(0, Qt::RightButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(f.host.commands, std::vector<std::string>{"Menu"});
    EXPECT_EQ(f.book.ContextPageBox(), 1);
    f.view.SetDialogOpen(false);
    // One-page mode: Ctrl turns back.
    f.book.SetSinglePage(true);
    f.view.Page_MouseUp(0, Qt::LeftButton, Qt::NoModifier, 100, 100);
    EXPECT_EQ(f.book.CurrentPage(), 3);
    f.view.Page_MouseUp(0, Qt::LeftButton, Qt::ControlModifier, 100, 100);
    EXPECT_EQ(f.book.CurrentPage(), 2);
}

TEST(Mouse, ShiftMarksLineBands)
{
    PageViewFixture f;
    f.Open(NumberedWords(4000));
    const OpenBook& b = f.book;
    auto inverts = [&] {
        int n = 0;
        for (const auto& call : f.view.Page(0).Recording()->calls)
            n += call.rfind("Invert", 0) == 0;
        return n;
    };
    const double line3 = b.TopBorder() + 2.5 * b.LineHeight();
    f.view.Page_MouseDown(0, Qt::LeftButton, Qt::ShiftModifier, 500, line3);
    EXPECT_EQ(inverts(), 1);
    // Moving within the line marks nothing more; entering the next line does.
    f.view.Page_MouseMove(0, Qt::LeftButton, Qt::ShiftModifier, 500, line3 + 1);
    f.view.Page_MouseMove(0, Qt::LeftButton, Qt::ShiftModifier, 500, line3 + 2);
    f.view.Page_MouseMove(0, Qt::LeftButton, Qt::ShiftModifier, 500, line3 + b.LineHeight());
    EXPECT_EQ(inverts(), 3);
    // Below the last line nothing is drawn; a Shift release turns no page.
    f.view.Page_MouseDown(0, Qt::LeftButton, Qt::ShiftModifier, 500, b.TopBorder() + (b.LinesPerPage() + 1) * b.LineHeight());
    f.view.Page_MouseUp(0, Qt::LeftButton, Qt::ShiftModifier, 500, line3);
    EXPECT_EQ(inverts(), 3);
    EXPECT_EQ(b.CurrentPage(), 2);
    const std::string first = f.view.Page(0).Recording()->calls.back();
    char expected[96];
    std::snprintf(expected, sizeof expected, "Invert %g %g %g %g", b.LeftBorder(), b.TopBorder() + 3 * b.LineHeight(),
                  f.view.Page(0).Width() - b.LeftBorder() - b.RightBorder(), b.LineHeight() - 10);
    EXPECT_EQ(first, expected);
}

} // namespace
