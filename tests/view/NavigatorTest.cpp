// Go to page through the page navigator, played by a scripted user.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include "PageViewFixture.h"
#include "view/frmPageNav.h"
#include "support/BookTestAccess.h"
#include "support/ScriptedInteraction.h"

namespace {

// The user types a number into the box and presses OK.
std::function<void(QDialog&)> Choose(int page)
{
    // Calling the key-up handler after setText is what makes the dialog take the typed number. The
    // later test shows this: the handler reads the text into SelectedPage, and text that is not a
    // number leaves SelectedPage unchanged.
    return [page](QDialog& d) {
        auto& nav = static_cast<frmPageNav&>(d);
        nav.txtGotoPage->setText(QString::number(page));
        nav.txtGotoPage_KeyUp();
        nav.cmdOK->click();
    };
}

TEST(Navigator, OpensOnThePrintedNumberOfTheRightPage)
{
    PageViewFixture f;
    f.Open(NumberedWords(6000));
    // Current page 8 is the spread holding pages 7 and 8 in boxes 0 and 1. The box opens on 7, one
    // less than the current page.
    f.book.SetCurrentPage(8);
    ScriptedInteraction user;
    int shown = -1;
    double filled = -1;
    user.AnswerModal([&](QDialog& d) {
        auto& nav = static_cast<frmPageNav&>(d);
        shown = nav.txtGotoPage->text().toInt();
        // The blue part of the bar covers 7 / MaxPage of it.
        const QImage& bar = nav.BarImage();
        // Counts the pure blue pixels on row 5. The filled share should be 7 / (Numberpages - 1):
        // for 101 pages that is 0.07, within 0.01.
        int blue = 0;
        for (int x = 0; x < bar.width(); ++x)
            blue += bar.pixelColor(x, 5) == QColor(0, 0, 0xFF);
        filled = static_cast<double>(blue) / bar.width();
        EXPECT_EQ(nav.cmdLast->text().toInt(), f.book.Numberpages() - 1);
        nav.cmdOK->click();
    });
    // GotoPage shows the dialog, and the scripted answer runs inside that call.
    f.view.GotoPage();
    EXPECT_EQ(shown, 7);
    EXPECT_NEAR(filled, 7.0 / (f.book.Numberpages() - 1), 0.01);
    EXPECT_EQ(f.book.CurrentPage(), 8);
    EXPECT_TRUE(f.Holds(0, 7) && f.Holds(1, 8));
    EXPECT_FALSE(f.view.DialogOpen());
}

TEST(Navigator, ChoicesLandOnTheSpreadThatHoldsThePrintedPage)
{
    PageViewFixture f;
    f.Open(NumberedWords(6000));
    const int32_t n = f.book.Numberpages();
    struct Case {
        std::function<void(QDialog&)> user;
        int32_t left;
    };
    // Left pages are odd, and CurrentPage is left + 1. A choice of 7 stays on 7, while 8 moves on
    // to the spread starting at 9. Key L lands on the last odd page index not past n.
    const Case cases[] = {
        {Choose(8), 9},
        {Choose(7), 7},
        {[](QDialog& d) { static_cast<frmPageNav&>(d).cmdFirst->click(); }, 1},
        {[](QDialog& d) { static_cast<frmPageNav&>(d).Form_KeyUp(Qt::Key_L); }, n % 2 ? n : n - 1},
        {Choose(0), 1}, // ignored: the previous choice (the current spread) stays
    };
    for (const Case& c : cases) {
        // Each case starts from page 2 (left page 1), so the ignored choice of 0 has a known
        // spread to keep.
        f.book.SetCurrentPage(2);
        ScriptedInteraction user;
        user.AnswerModal(c.user);
        f.view.GotoPage();
        EXPECT_EQ(f.book.CurrentPage(), c.left + 1);
        EXPECT_TRUE(f.Holds(0, c.left)) << c.left;
    }
}

TEST(Navigator, CancelAndGuardsLeaveThePagesAlone)
{
    PageViewFixture f;
    f.Open(NumberedWords(6000));
    f.book.SetCurrentPage(6);
    {
        ScriptedInteraction user;
        user.AnswerModal([](QDialog& d) {
            auto& nav = static_cast<frmPageNav&>(d);
            // The choice is moved before the Esc, so an unchanged page 6 shows that cancelling
            // drops a moved choice.
            nav.Picture1_MouseMove(3);
            nav.reject(); // Esc
        });
        f.view.GotoPage();
    }
    EXPECT_EQ(f.book.CurrentPage(), 6);
    // Nothing is asked through this object, so both guarded calls must return without showing the
    // dialog.
    ScriptedInteraction none; // nothing may be asked
    f.view.SetDialogOpen(true);
    f.view.GotoPage();
    // The open flag is cleared before the page count is zeroed, so each guard is tested on its
    // own.
    f.view.SetDialogOpen(false);
    OpenBookTestAccess::Pages(f.book).Numberpages = 0;
    f.view.GotoPage();
    EXPECT_TRUE(none.Asked().empty());
}

TEST(Navigator, ATypedNumberReplacesTheOneShown)
{
    PageViewFixture f;
    f.Open(NumberedWords(6000));
    // The typed digits must replace the shown 9, not join onto it. With fewer than 91 pages, a
    // joined number could not be a valid page.
    ASSERT_LT(f.book.Numberpages(), 91) << "9 joined with the typed digits must be out of range";
    f.book.SetCurrentPage(10); // the box shows 9
    ScriptedInteraction user;
    user.AnswerModal([](QDialog& d) {
        auto& nav = static_cast<frmPageNav&>(d);
        EXPECT_EQ(nav.txtGotoPage->text(), "9");
        QTest::keyClicks(nav.txtGotoPage, "23");
        EXPECT_EQ(nav.txtGotoPage->text(), "23");
        // Return acts as OK. The choice 23 is odd, so it lands on the spread 23 and 24.
        QTest::keyClick(nav.txtGotoPage, Qt::Key_Return);
    });
    f.view.GotoPage();
    EXPECT_EQ(f.book.CurrentPage(), 24); // the spread of pages 23 and 24 shows the number 23
    EXPECT_TRUE(f.Holds(0, 23));
}

TEST(Navigator, TheCloseBoxCancelsAMovedChoice)
{
    PageViewFixture f;
    f.Open(NumberedWords(6000));
    f.book.SetCurrentPage(6);
    f.view.ClearPage(0);
    // Page 5 is plotted in box 0 by hand, so Holds(0, 5) afterwards shows the view drew nothing
    // new.
    f.view.PlotOnPage(0, 0, 5);
    ScriptedInteraction user;
    // Starts at true so the check after GotoPage fails if the answer never ran.
    bool cancelledByOtherClose = true; // what a close from the program leaves
    user.AnswerModal([&](QDialog& d) {
        auto& nav = static_cast<frmPageNav&>(d);
        nav.Picture1_MouseMove(12);
        // Closing for any other reason than the close box changes nothing.
        QCloseEvent programClose;
        // sendEvent marks the event as not spontaneous, so this close acts as one from the
        // program.
        QCoreApplication::sendEvent(&nav, &programClose);
        cancelledByOtherClose = nav.Cancelled;
        QCloseEvent closeBox;
        QSpontaneKeyEvent::setSpontaneous(&closeBox); // as the window system sends it
        // notify is called directly so the spontaneous flag set above is kept.
        QCoreApplication::instance()->notify(&nav, &closeBox);
        EXPECT_TRUE(nav.Cancelled);
        EXPECT_FALSE(nav.isVisible());
    });
    f.view.GotoPage();
    EXPECT_FALSE(cancelledByOtherClose);
    EXPECT_EQ(f.book.CurrentPage(), 6);
    EXPECT_TRUE(f.Holds(0, 5));
    EXPECT_FALSE(f.view.DialogOpen());
}

TEST(Navigator, ChoosesPagesPast32767)
{
    LongBookFixture f(false);
    const int32_t n = f.book.Numberpages();
    ASSERT_GT(n, 32800);
    struct Case {
        std::function<void(QDialog&)> user;
        int32_t left;
    };
    // A choice of 33001 is odd and stays. The bar at 34000.4 selects 34000, which is even, so the
    // spread starts at 34001.
    const Case cases[] = {
        {Choose(33001), 33001},
        {[](QDialog& d) {
             auto& nav = static_cast<frmPageNav&>(d);
             nav.Picture1_MouseMove(34000.4);
             nav.Picture1_Click();
         },
         34001},
    };
    for (const Case& c : cases) {
        // Current page 32800 shows 32799, above the 16-bit limit, as SelectedPage.
        f.book.SetCurrentPage(32800); // the box shows 32799
        ScriptedInteraction user;
        user.AnswerModal([&](QDialog& d) {
            auto& nav = static_cast<frmPageNav&>(d);
            EXPECT_EQ(nav.SelectedPage, 32799);
            EXPECT_EQ(nav.MaxPage(), n - 1);
            EXPECT_EQ(nav.cmdLast->text().toInt(), n - 1);
            c.user(d);
        });
        f.view.GotoPage();
        EXPECT_EQ(f.book.CurrentPage(), c.left + 1);
        EXPECT_TRUE(f.Holds(0, c.left)) << c.left;
    }
}

TEST(Navigator, TheBarSelectsFromOneToTheLastPage)
{
    frmPageNav nav;
    ScriptedInteraction user;
    // An empty answer lets anything asked modally during ChoosePage return at once without a
    // choice.
    user.AnswerModal([](QDialog&) {});
    nav.ChoosePage(8, 21);
    EXPECT_EQ(nav.SelectedPage, 7);
    // The bar clamps to 1 through MaxPage and drops the fraction: -4 gives 1, 12.5 gives 12, and
    // 99 gives 20, the last page of 21.
    nav.Picture1_MouseMove(-4);
    EXPECT_EQ(nav.SelectedPage, 1);
    nav.Picture1_MouseMove(12.5);
    EXPECT_EQ(nav.SelectedPage, 12);
    nav.Picture1_MouseMove(99);
    EXPECT_EQ(nav.SelectedPage, 20);
    EXPECT_EQ(nav.txtGotoPage->text(), "20");
    nav.txtGotoPage->setText("abc");
    nav.txtGotoPage_KeyUp();
    EXPECT_EQ(nav.SelectedPage, 20);
}

} // namespace
