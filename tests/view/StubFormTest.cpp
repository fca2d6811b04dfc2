// The page view in the older library form of the stub reader: each test body
// runs in both forms and states where the stub differs.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QLineEdit>

#include "PageViewFixture.h"
#include "core/cSharedLogging.h"
#include "view/frmPageNav.h"
#include "platform/AppPaths.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "support/TestProgram.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/BookTestAccess.h"
#include "support/ViewTestAccess.h"

namespace {

const LibraryForm kForms[] = {LibraryForm::Current, LibraryForm::Older};

const char* Name(LibraryForm form) { return form == LibraryForm::Older ? "older" : "current"; }

// Sets the library form for one test body and puts the current one back.
class FormScope {
public:
    explicit FormScope(LibraryForm form) { rt::SetLibraryForm(form); }
    ~FormScope() { rt::SetLibraryForm(LibraryForm::Current); }
};

// A bookmark store that fails.
class FailingBookmarks : public MemoryBookmarkStore {
public:
    int32_t retrievebookmark(const std::string&) override { rt::Raise(rt::errFileNotFound); }
};

std::string LastAction() { return cSharedLogging::Instance().CurrentAction(); }

TEST(StubForms, PageNumbersAreOneLessInBothPageModes)
{
    struct Case {
        LibraryForm form;
        bool single;
        const char* number;
    };
    const Case cases[] = {
        {LibraryForm::Current, false, "4"},
        {LibraryForm::Current, true, "5"},
        {LibraryForm::Older, false, "4"},
        {LibraryForm::Older, true, "4"},
    };
    for (const Case& c : cases) {
        FormScope form(c.form);
        PageViewFixture f;
        f.Open(NumberedWords(2000));
        f.book.SetSinglePage(c.single);
        f.view.ClearPage(0);
        f.view.PlotOnPage(0, 0, 5);
        const auto& prints = f.view.Page(0).Recording()->prints;
        ASSERT_FALSE(prints.empty());
        EXPECT_EQ(prints.back().text, c.number) << Name(c.form) << (c.single ? " one-page" : " two-page");
    }
}

TEST(StubForms, FailureLinesNameTheProcedureOfEachForm)
{
    struct Case {
        const char* current;
        const char* older;
        std::function<void(PageViewFixture&)> fail;
    };
    const Case cases[] = {
        {"SetPageBorders", "sub setpageborders",
         [](PageViewFixture& f) {
             f.view.Page(0).Recording()->lineHeightTwips = 0.4;
             f.view.SetPageBorders();
         }},
        {"PlotOnPage", "sub plotonpage",
         [](PageViewFixture& f) {
             OpenBookTestAccess::Pages(f.book).PageIndex[5] = 1 << 30;
             f.view.PlotOnPage(0, 0, 5);
         }},
        {"Whichpage", "function whichpage",
         [](PageViewFixture& f) {
             OpenBookTestAccess::Pages(f.book).Numberpages = f.book.Pages().UBound() + 1;
             f.book.Whichpage(5);
         }},
        // The reader's LastBookmark passes its failure on; the stub's logs it.
        {"ReadBookmark", "function lastbookmark",
         [](PageViewFixture& f) {
             FailingBookmarks failing;
             f.book.SetBookmarkStore(&failing);
             f.book.ReadBookmark();
             f.book.SetBookmarkStore(&f.host);
         }},
        {"Form_KeyUp", "sub form_keyup",
         [](PageViewFixture& f) {
             f.book.SetCurrentPage(-3);
             f.view.Form_KeyUp(Qt::Key_L, Qt::ControlModifier);
         }},
        {"SetTexture", "sub settexture", [](PageViewFixture& f) { f.view.SetTexture(9); }},
    };
    for (LibraryForm form : kForms) {
        FormScope scope(form);
        for (const Case& c : cases) {
            PageViewFixture f;
            f.Open(NumberedWords(2000));
            // An empty trail: a flush at its 21st entry would take the failure away.
            cSharedLogging::Instance().ResetForTests();
            cSharedLogging::Instance().AddAction("marker");
            c.fail(f);
            const std::string expected =
                std::string(" in ") + (form == LibraryForm::Older ? c.older : c.current) + " of module frmMain";
            const std::string logged = LastAction();
            EXPECT_TRUE(logged.size() > expected.size() && logged.ends_with(expected))
                << Name(form) << ": " << logged;
            // The older form writes no blank before the number.
            EXPECT_EQ(logged.find(" ("), form == LibraryForm::Older ? std::string::npos : logged.find(" ("))
                << logged;
        }
    }
}

TEST(StubForms, SweepsNameThemselvesInLowerCase)
{
    for (LibraryForm form : kForms) {
        FormScope scope(form);
        // Steps of 2500 in frames 4000 wide: the backward sweep's second
        // narrowing would go below zero.
        PageViewFixture f(2 * (4000 + 275) / 15, 466);
        Options().InstantPageTurn = false;
        Options().PageSweepWidth = 2500;
        f.Open(NumberedWords(4000));
        cSharedLogging::Instance().ResetForTests();
        f.view.NextPage();
        f.view.NextPage();
        f.view.PrevPage();
        EXPECT_EQ(LastAction(), form == LibraryForm::Older
                                    ? "380-Invalid property value in sub wipelefttoright of module frmMain"
                                    : "380-Invalid property value in WipeLeftToRight of module frmMain");
        EXPECT_EQ(f.book.CurrentPage(), 4);
    }
}

TEST(StubForms, KeysWithoutBackdropHintOrChooser)
{
    for (LibraryForm form : kForms) {
        FormScope scope(form);
        const bool older = form == LibraryForm::Older;
        PageViewFixture f;
        f.Open(NumberedWords(4000));
        ScriptedInteraction user;
        user.AcknowledgeMessages(true);

        // H and the layouts: the stub has no desktop backdrop.
        f.view.Form_KeyUp(Qt::Key_H, Qt::NoModifier);
        EXPECT_EQ(f.host.desktopVisible, !older) << Name(form);
        f.book.SetBlankDesktop(true);
        f.host.desktopVisible = false;
        f.view.DrawBook();
        EXPECT_EQ(f.host.desktopVisible, !older) << Name(form);

        // 1 switches the page mode; the stub leaves the bar and gives no hint.
        f.host.commands.clear();
        f.book.SetBarHidden(false);
        f.view.Form_KeyUp(Qt::Key_1, Qt::NoModifier);
        EXPECT_TRUE(f.book.SinglePage());
        EXPECT_EQ(f.book.BarHidden(), !older) << Name(form);
        EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), older ? 0u : 1u) << Name(form);
        f.view.Form_KeyUp(Qt::Key_2, Qt::NoModifier);
        EXPECT_FALSE(f.book.SinglePage());
        EXPECT_FALSE(f.book.BarHidden());
        EXPECT_EQ(f.host.commands, (std::vector<std::string>{"UpdateBookMode(1, 1)", "UpdateBookMode(0, 1)"}));

        // L: the reader's chooser; the stub loads nothing but its current file.
        f.host.commands.clear();
        f.view.Form_KeyUp(Qt::Key_L, Qt::NoModifier);
        if (older) {
            EXPECT_TRUE(f.host.commands.empty());
            const auto messages = user.Asked(QuestionKind::MsgBox);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Loading is not supported in this version.");
        } else {
            EXPECT_EQ(f.host.commands, std::vector<std::string>{"ChooseFile"});
        }
        f.host.commands.clear();
        f.view.Form_KeyUp(Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(f.host.commands, std::vector<std::string>{"LoadFile /books/book.txt"}) << Name(form);
        EXPECT_EQ(f.host.retrievebookmark("book.txt"), f.book.Pages().PageIndex[2]);
    }
}

TEST(StubForms, LineSpacingIsATenthOfTheLineHeightInTheStub)
{
    for (LibraryForm form : kForms) {
        FormScope scope(form);
        PageViewFixture f;
        // The stub reader keeps no spacing of its own: it reads none at start.
        if (form != LibraryForm::Older)
            f.book.SetSentenceSpacingPercent(50);
        f.view.SetPageBorders();
        const double text = f.book.LineHeight() - f.book.ExtraLineSpacing();
        EXPECT_DOUBLE_EQ(f.book.ExtraLineSpacing(), form == LibraryForm::Older ? text / 10 : text / 2)
            << Name(form);
    }
}

// A program folder holding the reader's tiles and the stub's paper sheets,
// each filled with its own colour.
class TextureFolder {
public:
    TextureFolder()
    {
        for (int n : {1, 2, 4}) {
            Save("Tile" + std::to_string(n) + ".jpg", QColor(10 * n, 0, 0));
            Save("Paper" + std::to_string(n) + ".jpg", QColor(0, 40 * n, 0));
        }
        rt::SetProgramFolder(dir.path());
    }
    ~TextureFolder() { RestoreTestProgramFolder(); }
    void Save(const std::string& name, const QColor& colour)
    {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(QString::fromStdString(dir.file(name)), "PNG");
    }
    TempDir dir;
};

TEST(StubForms, OnePaperSheetChosenByTheBooksPaper)
{
    TextureFolder folder;
    for (LibraryForm form : kForms) {
        FormScope scope(form);
        const bool older = form == LibraryForm::Older;
        PageViewFixture f;
        // As each program's start-up reads it: the stub's first sheet, the reader's fourth tile.
        SetTextureNum(f.book, older ? 0 : 3);
        f.view.LoadTextures();
        EXPECT_EQ(f.view.Tile(0).isNull(), older) << Name(form);
        EXPECT_EQ(PageViewTestAccess::Sheet(f.view).isNull(), !older) << Name(form);
        if (!older)
            continue;
        // Sheet 1, laid at its own size from the top left.
        EXPECT_EQ(PageViewTestAccess::Sheet(f.view).pixelColor(0, 0), QColor(0, 40, 0));
        f.view.SetTexture(0);
        ASSERT_TRUE(f.view.Page(0).HasPicture());
        EXPECT_EQ(f.view.Page(0).Picture().size(), QSize(30, 20));
        EXPECT_EQ(f.view.Page(0).Image().pixelColor(29, 19), QColor(0, 40, 0));

        // The paper names another sheet: the pages lie on it.
        SetTextureNum(f.book, 1);
        EXPECT_EQ(PageViewTestAccess::Sheet(f.view).pixelColor(0, 0), QColor(0, 80, 0));
        EXPECT_EQ(f.view.Page(0).Image().pixelColor(29, 19), QColor(0, 80, 0));
        // A missing sheet loads nothing, quietly.
        cSharedLogging::Instance().AddAction("marker");
        SetTextureNum(f.book, 2);
        EXPECT_EQ(PageViewTestAccess::Sheet(f.view).pixelColor(0, 0), QColor(0, 80, 0));
        EXPECT_EQ(LastAction(), "marker");
        // Plain paper.
        SetTextureNum(f.book, -1);
        EXPECT_FALSE(f.view.Page(0).HasPicture());
    }
}

// The navigator speaks in printed numbers; in one-page mode the stub prints
// a page's number less one, so its choice lands one page further on.
TEST(StubForms, OnePageNavigatorCountsAsThePagesArePrinted)
{
    for (LibraryForm form : kForms) {
        FormScope scope(form);
        const bool older = form == LibraryForm::Older;
        PageViewFixture f;
        f.Open(NumberedWords(6000));
        f.book.SetSinglePage(true);
        f.book.SetCurrentPage(8);
        ScriptedInteraction user;
        int shown = -1;
        user.AnswerModal([&](QDialog& d) {
            auto& nav = static_cast<frmPageNav&>(d);
            shown = nav.txtGotoPage->text().toInt();
            nav.txtGotoPage->setText("5");
            nav.txtGotoPage_KeyUp();
            nav.cmdOK->click();
        });
        f.view.GotoPage();
        EXPECT_EQ(shown, older ? 7 : 8) << Name(form);
        EXPECT_EQ(f.book.CurrentPage(), older ? 6 : 5) << Name(form);
        EXPECT_TRUE(f.Holds(0, older ? 6 : 5)) << Name(form);
    }
}

} // namespace
