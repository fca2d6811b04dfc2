// The date-entry dialog in a day-first (en_GB), a month-first (en_US) and a
// year-first (sv_SE) system, played by a scripted user who types real keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TrailFixture.h"
#include "core/cSharedDateSubs.h"
#include "platform/Clock.h"
#include "platform/DateValue.h"
#include "spare/cSharedGetDate.h"
#include "spare/fSHAREDGetDate.h"
#include "support/ScriptedInteraction.h"
#include "support/UseLocale.h"

namespace {

// The default date passed to most GetDate calls; under en_GB it fills the boxes as "05|03|2005",
// under en_US and sv_SE as "03|05|2005".
const double k5March2005 = rt::DateSerial(2005, 3, 5);

// One system under test: the locale to switch to, the FieldOrder text and separator label the
// dialog should show, and which box holds the month (0 the left, 1 the right); the day box is
// always 1 - monthIndex.
struct System {
    const char* locale;
    const char* order;     // FieldOrder
    const char* separator; // the system's date separator
    int monthIndex;
};
// sv_SE is expected to show the same "MM/DD" order and month-left boxes as en_US; only its
// separator label differs.
const std::vector<System> kSystems = {
    {"en_GB", "DD/MM", "/", 1},
    {"en_US", "MM/DD", "/", 0},
    {"sv_SE", "MM/DD", "-", 0},
};

// Types into whatever has the focus: characters as typed, '\n' Enter,
// '\b' Backspace, '\t' Tab, '\x1b' Escape.
void Type(const std::string& keys)
{
    // The focus is looked up again for every key because separators, Tab, Enter and Backspace can
    // move it; sending all keys to the first widget would miss those moves. A failed ASSERT_NE
    // returns from Type only, not from the test.
    for (char c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        switch (c) {
        case '\n': QTest::keyClick(target, Qt::Key_Return); break;
        case '\b': QTest::keyClick(target, Qt::Key_Backspace); break;
        case '\t': QTest::keyClick(target, Qt::Key_Tab); break;
        case '\x1b': QTest::keyClick(target, Qt::Key_Escape); break;
        default: QTest::keyClick(target, c); break;
        }
    }
}

// For keys Type has no character for, such as F9 and F10; unlike Type it does not check that
// something has the focus.
void Press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

// The dialog as the user sees it once it is up: active, the focus in the left box.
fSHAREDGetDate& Up(QDialog& d)
{
    // Keys are sent to QApplication::focusWidget(), which stays null until the dialog window is
    // active, so each script waits for activation first. The cast holds only for dialogs of type
    // fSHAREDGetDate.
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    return static_cast<fSHAREDGetDate&>(d);
}

// Left box, right box and year box joined by "|", e.g. "05|03|2005" for 5 March 2005 under en_GB.
std::string Boxes(const fSHAREDGetDate& d)
{
    return d.txtfield[0]->text().toStdString() + "|" + d.txtfield[1]->text().toStdString() + "|" +
           d.txtYear->text().toStdString();
}

// Day and month typed in the system's field order.
std::string DayMonth(const System& s, const char* day, const char* month)
{
    // Always types "/" whatever the system separator is, so it also checks that "/" moves on under
    // sv_SE. Example: en_US, day "1x7", month "4" gives "4/1x7/".
    return s.monthIndex == 0 ? std::string(month) + "/" + day + "/" : std::string(day) + "/" + month + "/";
}

// Adds nothing but TrailFixture's Logged check of the trail lines.
class GetDateTest : public TrailFixture { };

} // namespace

TEST_F(GetDateTest, TheBoxesFollowTheSystemsFieldOrder)
{
    for (const System& s : kSystems) {
        UseLocale locale(s.locale);
        cSharedDateSubs subs;
        fSHAREDGetDate dialog(&subs);
        ScriptedInteraction user;
        std::string boxes, slash, label, focused;
        // Runs while the dialog is shown modally: it records what the user sees, then Escape ends
        // the showing so that GetDate returns 0 and the records can be checked per locale.
        user.AnswerModal([&](QDialog& shown) {
            fSHAREDGetDate& d = Up(shown);
            boxes = Boxes(d);
            slash = d.lblSlash[0]->text().toStdString() + d.lblSlash[1]->text().toStdString();
            label = d.lblFormatString->text().toStdString();
            focused = QApplication::focusWidget()->objectName().toStdString();
            EXPECT_EQ(d.txtfield[0]->selectedText(), d.txtfield[0]->text()) << "the focused box is selected";
            Press(Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.GetDate(std::nullopt, k5March2005), 0);
        EXPECT_EQ(dialog.FieldOrder(), s.order) << s.locale;
        EXPECT_EQ(dialog.MonthFieldIndex(), s.monthIndex) << s.locale;
        EXPECT_EQ(dialog.DayFieldIndex(), 1 - s.monthIndex) << s.locale;
        // 5 March 2005 put into the boxes: month-first systems show the month "03" on the left.
        EXPECT_EQ(boxes, s.monthIndex == 0 ? "03|05|2005" : "05|03|2005") << s.locale;
        EXPECT_EQ(slash, std::string(s.separator) + s.separator) << s.locale;
        EXPECT_EQ(label, s.order) << s.locale;
        EXPECT_EQ(focused, "txtfield_0") << s.locale;
        EXPECT_EQ(dialog.windowTitle().toStdString(), std::string("Enter the date (") + s.order + ")");
        EXPECT_TRUE(Logged(std::string("Using format: ") + s.order + ", Monthfield: " +
                           std::to_string(s.monthIndex) + ", Dayfield: " + std::to_string(1 - s.monthIndex)))
            << s.locale;
    }
}

TEST_F(GetDateTest, TypingADateWithSeparatorsAndTheTwoDigitYearPivot)
{
    struct Year {
        const char* typed;
        const char* shown;
        int year;
    };
    // Two-digit years pivot between 89 and 90: "89" becomes 2089, "90" becomes 1990, "00" becomes
    // 2000; four digits are kept as typed.
    const std::vector<Year> years = {{"95", "1995", 1995}, {"89", "2089", 2089}, {"05", "2005", 2005},
                                     {"00", "2000", 2000}, {"90", "1990", 1990}, {"1850", "1850", 1850}};
    for (const System& s : kSystems) {
        UseLocale locale(s.locale);
        cSharedDateSubs subs;
        for (const Year& y : years) {
            fSHAREDGetDate dialog(&subs);
            ScriptedInteraction user;
            std::string afterFirstEnter;
            bool openAfterFirstEnter = false;
            user.AnswerModal([&](QDialog& shown) {
                fSHAREDGetDate& d = Up(shown);
                // The separators move on; "x" is never typed; one-digit fields get their zero.
                Type(DayMonth(s, "1x7", "4") + y.typed + "/\n");
                afterFirstEnter = Boxes(d);
                openAfterFirstEnter = d.isVisible();
                // A two-digit year only shows its guessed century on the first Enter and needs a
                // second Enter to accept; a four-digit year is accepted at once, and the dialog is
                // already closed.
                if (std::string(y.typed).size() == 2) Type("\n");
            });
            const double got = dialog.GetDate("Birthday", k5March2005);
            EXPECT_EQ(got, rt::DateSerial(y.year, 4, 17)) << s.locale << " " << y.typed;
            EXPECT_EQ(afterFirstEnter, s.monthIndex == 0 ? std::string("04|17|") + y.shown
                                                         : std::string("17|04|") + y.shown)
                << s.locale << " " << y.typed;
            EXPECT_EQ(openAfterFirstEnter, std::string(y.typed).size() == 2) << "a guessed century is shown first";
            EXPECT_TRUE(dialog.DateOk);
            EXPECT_FALSE(dialog.Cancelled);
            EXPECT_EQ(dialog.windowTitle(), "Birthday");
        }
    }
}

// The right box's text is selected when it gets the focus, so the first Backspace there empties it
// and the next one goes back.
TEST_F(GetDateTest, BackspaceInAnEmptyBoxGoesBack)
{
    for (const System& s : kSystems) {
        UseLocale locale(s.locale);
        cSharedDateSubs subs;
        fSHAREDGetDate dialog(&subs);
        ScriptedInteraction user;
        user.AnswerModal([&](QDialog& shown) {
            fSHAREDGetDate& d = Up(shown);
            Type("-\b"); // to the right box, its selected text deleted
            EXPECT_EQ(QApplication::focusWidget(), d.txtfield[1]);
            Type("\b");  // empty: back to the left box, the caret after its last character
            EXPECT_EQ(QApplication::focusWidget(), d.txtfield[0]) << s.locale;
            // The left box holds two characters ("05" or "03"), so the caret lands at 2 with
            // nothing selected.
            EXPECT_EQ(d.txtfield[0]->cursorPosition(), 2);
            EXPECT_FALSE(d.txtfield[0]->hasSelectedText());
            Type("\b");  // a box with text deletes as usual
            EXPECT_EQ(d.txtfield[0]->text(), "0");
            EXPECT_EQ(QApplication::focusWidget(), d.txtfield[0]);
            // "." and "/" both move on; the two Backspaces clear the year box and then leave it.
            // The left "0" reads "00" because leaving a box pads it.
            Type(".12/\b\b"); // on to the year box, emptied, and back
            EXPECT_EQ(QApplication::focusWidget(), d.txtfield[1]) << s.locale;
            EXPECT_EQ(d.txtfield[1]->cursorPosition(), 2);
            EXPECT_EQ(Boxes(d), "00|12|");
            Type("/-.x"); // nothing is typed into the year box, not even a separator
            EXPECT_EQ(QApplication::focusWidget(), d.txtYear);
            EXPECT_EQ(d.txtYear->text(), "");
            Type("\x1b");
        });
        dialog.GetDate(std::nullopt, k5March2005);
    }
}

// Three message boxes are answered in turn by AcknowledgeMessages, and the dialog stays up after
// each.
TEST_F(GetDateTest, ImpossibleDatesAndShortYearsAreRefused)
{
    for (const System& s : kSystems) {
        UseLocale locale(s.locale);
        cSharedDateSubs subs;
        fSHAREDGetDate dialog(&subs);
        ScriptedInteraction user;
        user.AcknowledgeMessages(true);
        user.AnswerModal([&](QDialog& shown) {
            fSHAREDGetDate& d = Up(shown);
            // 31 February: the dialog stays, the focus goes back to the left box and the date
            // label is empty.
            Type(DayMonth(s, "31", "02") + "2004\n");
            EXPECT_TRUE(d.isVisible()) << "31 February is no date";
            EXPECT_EQ(QApplication::focusWidget(), d.txtfield[0]);
            EXPECT_EQ(d.lblDate->text(), "");
            // A one-digit year with Enter gives the message about 2 or 4 digits and leaves the
            // focus in the year box.
            Type(DayMonth(s, "29", "02") + "5\n"); // a one-digit year and Enter: the message
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), d.txtYear);
            d.cmdAccept->click(); // OK goes straight to validation: 29 February 2005 is no date
            EXPECT_TRUE(d.isVisible());
            // 29 February is accepted in 2004, so OK ends the showing with that date.
            Type(DayMonth(s, "29", "02") + "2004");
            d.cmdAccept->click();
        });
        EXPECT_EQ(dialog.GetDate(std::nullopt, k5March2005), rt::DateSerial(2004, 2, 29)) << s.locale;
        const auto asked = user.Asked(QuestionKind::MsgBox);
        ASSERT_EQ(asked.size(), 3u) << s.locale;
        EXPECT_EQ(asked[0].text, "Invalid Date");
        EXPECT_EQ(asked[1].text, "Year must be 2 or 4 digits. If you enter 2 digits I will guess at the century.");
        EXPECT_EQ(asked[2].text, "Invalid Date");
        // The first refusal is shown with message style 0.
        EXPECT_EQ(asked[0].style, 0);
    }
}

TEST_F(GetDateTest, LeavingABoxPadsItAndAMonthAboveTwelveKeepsTheFocus)
{
    for (const System& s : kSystems) {
        UseLocale locale(s.locale);
        cSharedDateSubs subs;
        fSHAREDGetDate dialog(&subs);
        ScriptedInteraction user;
        user.AnswerModal([&](QDialog& shown) {
            fSHAREDGetDate& d = Up(shown);
            QLineEdit* month = d.txtfield[static_cast<size_t>(d.MonthFieldIndex())];
            QLineEdit* day = d.txtfield[static_cast<size_t>(d.DayFieldIndex())];
            // "7" padded to "07" on Tab; the focus moves to the right box.
            Type("7\t");
            EXPECT_EQ(d.txtfield[0]->text(), "07") << s.locale;
            EXPECT_EQ(QApplication::focusWidget(), d.txtfield[1]);
            // 13 is rejected only in the month box: en_GB has the month on the right, so the focus
            // stays; the other systems take 13 as a day and move on to the year.
            Type("13\t");
            if (month == d.txtfield[1]) {
                EXPECT_EQ(QApplication::focusWidget(), month) << s.locale << ": 13 is no month";
            } else {
                EXPECT_EQ(QApplication::focusWidget(), d.txtYear) << s.locale << ": 13 is a day";
            }
            // Both boxes are set to 13 directly, and each gets the focus first so that moving to
            // the year box leaves the month box and triggers its check; an invalid month keeps the
            // focus.
            day->setFocus();
            day->setText("13");
            month->setFocus();
            month->setText("13");
            d.txtYear->setFocus();
            EXPECT_EQ(QApplication::focusWidget(), month) << s.locale;
            Type("\x1b");
        });
        dialog.GetDate(std::nullopt, k5March2005);
    }
}

TEST_F(GetDateTest, CancelAndAcceptKeys)
{
    UseLocale locale("en_GB");
    cSharedDateSubs subs;
    struct Case {
        const char* name;
        std::function<void(fSHAREDGetDate&)> user;
        double result;
    };
    // A result of 0 means the showing was cancelled. Escape, Cancel, F9 and closing the window
    // cancel; F10, OK and Enter accept, where "09/11" under en_GB gives 9 November with the
    // default year 2005 kept.
    const std::vector<Case> cases = {
        {"Escape", [](fSHAREDGetDate&) { Type("\x1b"); }, 0},
        {"Cancel", [](fSHAREDGetDate& d) { d.cmdAbort->click(); }, 0},
        {"F9", [](fSHAREDGetDate&) { Press(Qt::Key_F9); }, 0},
        {"closed", [](fSHAREDGetDate& d) { d.close(); }, 0},
        {"F10", [](fSHAREDGetDate&) { Type("09/11"); Press(Qt::Key_F10); }, rt::DateSerial(2005, 11, 9)},
        {"OK", [](fSHAREDGetDate& d) { d.cmdAccept->click(); }, k5March2005},
        {"Enter", [](fSHAREDGetDate&) { Type("\n"); }, k5March2005},
    };
    for (const Case& c : cases) {
        fSHAREDGetDate dialog(&subs);
        ScriptedInteraction user;
        bool closed = false;
        user.AnswerModal([&](QDialog& shown) {
            c.user(Up(shown));
            // Records whether the user's action alone ended the showing, before AnswerModal
            // returns.
            closed = !shown.isVisible();
        });
        EXPECT_EQ(dialog.GetDate("Pick", k5March2005), c.result) << c.name;
        EXPECT_TRUE(closed) << c.name << " ends the showing";
        EXPECT_EQ(dialog.Cancelled, c.result == 0) << c.name;
        EXPECT_EQ(dialog.DateOk, c.result != 0) << c.name;
    }
}

TEST_F(GetDateTest, TodayIsProposedWithoutADefault)
{
    UseLocale locale("en_GB");
    cSharedDateSubs subs;
    fSHAREDGetDate dialog(&subs);
    ScriptedInteraction user;
    user.AnswerModal([](QDialog& shown) { Up(shown); Type("\n"); });
    // floor drops the time of day; got may be one day later if midnight passes between reading the
    // clock and answering.
    const double before = std::floor(rt::Clock().Now());
    const double got = std::floor(dialog.GetDate());
    EXPECT_TRUE(got == before || got == before + 1) << "today, day, month and four-digit year";
}

// GetDateInCurrentMonth shows the dialog again after each refused date. With a limit of 15 March
// 2005: 16 March 2005 is after the limit and 15 March 2004 is another month, so two messages come
// before 1 March 2005 is accepted.
TEST_F(GetDateTest, ADateOfTheCurrentMonthIsAskedForUntilGiven)
{
    UseLocale locale("en_GB");
    cSharedDateSubs subs;
    const double limit = rt::DateSerial(2005, 3, 15);
    fSHAREDGetDate dialog(&subs);
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    std::string boxesOnSecondShowing;
    user.AnswerModal([](QDialog& d) { Up(d); Type("16/03/2005\n"); });
    user.AnswerModal([&](QDialog& d) {
        boxesOnSecondShowing = Boxes(Up(d));
        Type("15/03/2004\n");
    });
    user.AnswerModal([](QDialog& d) { Up(d); Type("01/03/2005\n"); });
    EXPECT_EQ(dialog.GetDateInCurrentMonth("Month", limit), rt::DateSerial(2005, 3, 1));
    EXPECT_EQ(boxesOnSecondShowing, "16|03|2005") << "the boxes stay as the user left them";
    const auto asked = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "The date must be in the current month (up to 15-Mar-2005)");

    fSHAREDGetDate again(&subs);
    ScriptedInteraction other;
    other.AcknowledgeMessages(true);
    other.AnswerModal([](QDialog& d) { Up(d); Type("15/03/2005\n"); });
    // The limit itself counts as inside the current month.
    EXPECT_EQ(again.GetDateInCurrentMonth("Month", limit), limit);

    fSHAREDGetDate cancelled(&subs);
    ScriptedInteraction third;
    third.AcknowledgeMessages(true);
    third.AnswerModal([](QDialog& d) { Up(d); Type("20/03/2005\n"); });
    third.AnswerModal([](QDialog& d) { Up(d); Type("\x1b"); });
    // Escape on the second showing, after one refusal, gives 0.
    EXPECT_EQ(cancelled.GetDateInCurrentMonth("Month", limit), 0);
}

// Each call of cSharedGetDate::GetDate answers a fresh modal: "12/24" under en_US is month first
// and keeps 2005 from the default, so it gives 24 December 2005; the second call is cancelled and
// gives 0.
TEST_F(GetDateTest, TheOneCallFormMakesADialogPerQuestion)
{
    UseLocale locale("en_US");
    cSharedDateSubs subs;
    cSharedGetDate ask(&subs);
    ScriptedInteraction user;
    user.AnswerModal([](QDialog& d) { Up(d); Type("12/24\n"); });
    user.AnswerModal([](QDialog& d) { Up(d); Type("\x1b"); });
    EXPECT_EQ(ask.GetDate("When?", k5March2005), rt::DateSerial(2005, 12, 24));
    EXPECT_EQ(ask.GetDate("When?", k5March2005), 0);
    EXPECT_EQ(user.Asked(QuestionKind::Modal)[0].title, "When?");
}
