// The settings dialog from the reader window: both entry points, what the
// window applies after the dialog closes, when the book is paginated again,
// the desktop backdrop, and the refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "platform/Surface.h"
#include "reader/frmBlank.h"
#include "reader/frmMain.h"
#include "reader/frmSettings.h"
#include "support/Fixtures.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ReaderStart.h"
#include "support/BookTestAccess.h"
#include "support/ViewTestAccess.h"

namespace {

class SettingsFromWindow : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        cSharedLang::Instance().LangID = "English";
    }
    // Starts with a long book open at a later spread.
    void StartReading() { ReadLaterSpread(ParagraphBook(books, "Long.txt", 300)); }
    void Resize(int width, int height) { ResizeWindow(*window, width, height); }
    void Settle() { SettleWindow(*window); }
    // The user plays on the dialog, then presses its button.
    void Answer(std::function<void(frmSettings&)> play, QPushButton* frmSettings::*button = &frmSettings::cmdOK)
    {
        user.AnswerModal([play, button](QDialog& shown) {
            auto& dialog = static_cast<frmSettings&>(shown);
            play(dialog);
            (dialog.*button)->click();
        });
    }
    bool Stored(const char* key) { return cSHAREDSettings::Instance().IsSettingPresent(key); }

    TempDir books;
};

// The stacking of the top-level windows as a window manager keeps it, front
// last: a window shown goes to the front; a window that asks for the front
// while a modal dialog blocks it does not get it (the window manager keeps
// the dialog, which has the keyboard, above the windows it blocks); a hidden
// window leaves the stacking.
class WindowStacking : public QObject {
public:
    WindowStacking() { qApp->installEventFilter(this); }
    ~WindowStacking() override { qApp->removeEventFilter(this); }
    std::vector<std::string> order;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow()) return false;
        const std::string name = w->objectName().toStdString();
        const QWidget* modal = QApplication::activeModalWidget();
        switch (event->type()) {
        case QEvent::Show: ToFront(name); break;
        case QEvent::ZOrderChange:
            if (!modal || modal == w) ToFront(name);
            break;
        case QEvent::Hide: std::erase(order, name); break;
        default: break;
        }
        return false;
    }

private:
    void ToFront(const std::string& name)
    {
        std::erase(order, name);
        order.push_back(name);
    }
};

} // namespace

// "Settings" and "Page Setup" open the same dialog on the page view's values;
// Cancel writes nothing, paginates nothing and, the look left as it was,
// draws nothing again.
TEST_F(SettingsFromWindow, BothEntriesOpenTheDialogAndCancelChangesNothing)
{
    StartReading();
    const std::vector<std::function<void()>> entries = {[&] { window->cmdPageSetup->click(); },
                                                        [&] { window->mnuColours->trigger(); }};
    for (const auto& open : entries) {
        const int64_t paginations = ReaderTestAccess::Book(*window).Paginations();
        const int64_t drawn = PageViewTestAccess::PagesDrawn(*window->view);
        const int32_t position = FirstShown();
        std::string seen;
        Answer(
            [&](frmSettings& d) {
                seen = d.txtLeftBorder->text().toStdString() + "/" + d.txtBottomBorder->text().toStdString() + "/" +
                       d.cmbSpacing->currentText().toStdString();
                EXPECT_TRUE(window->DialogOpen());
                d.cmdDefaultBorders->click();
                d.HSRed->setValue(3);
            },
            &frmSettings::cmdCancel);
        open();
        EXPECT_EQ(user.PendingAnswers(), 0u);
        EXPECT_EQ(seen, "400/550/10");
        EXPECT_FALSE(window->DialogOpen());
        EXPECT_EQ(ReaderTestAccess::Book(*window).Paginations(), paginations);
        EXPECT_EQ(PageViewTestAccess::PagesDrawn(*window->view), drawn);
        EXPECT_EQ(FirstShown(), position);
        EXPECT_FALSE(Stored("LeftBorder"));
        EXPECT_EQ(ReaderTestAccess::Book(*window).PaperColour(), SystemWindowColour());
    }
}

// A new paper colour or texture chosen in the dialog puts the shown pages on
// it, drawn again at the same text without a pagination; with a new border as
// well, the one pagination draws them on it.
TEST_F(SettingsFromWindow, ANewPaperOrTextureDrawsTheShownPagesOnIt)
{
    StartReading();
    PageView& view = *window->view;
    const OpenBook& book = ReaderTestAccess::Book(*window);
    auto bluish = [](frmSettings& d) {
        d.chkTextured->setChecked(false);
        d.optPaper->click();
        d.HSRed->setValue(0x20);
        d.HSGreen->setValue(0x80);
        d.HSBlue->setValue(0xC0);
    };
    struct Case {
        const char* name;
        std::function<void(frmSettings&)> play;
        int paginations;
        std::function<QColor()> paper; // at a page box's top left, inside its border
    };
    const Case cases[] = {
        {"plain paper in a new colour", bluish, 0, [] { return QColor(0x20, 0x80, 0xC0); }},
        {"the fourth tile",
         [](frmSettings& d) {
             d.chkTextured->setChecked(true);
             d.picTexture_Click(3);
         },
         0, [&] { return PageViewTestAccess::HiddenTexture(view).pixelColor(2, 2); }},
        {"a new colour and a new border",
         [&](frmSettings& d) {
             bluish(d);
             d.HSGreen->setValue(0x90);
             d.txtLeftBorder->setText("900");
         },
         1, [] { return QColor(0x20, 0x90, 0xC0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t paginations = book.Paginations();
        const int64_t drawn = PageViewTestAccess::PagesDrawn(view);
        const int32_t position = FirstShown();
        Answer(c.play);
        window->cmdPageSetup->click();
        Settle();
        EXPECT_EQ(book.Paginations() - paginations, c.paginations);
        EXPECT_GT(PageViewTestAccess::PagesDrawn(view), drawn);
        EXPECT_TRUE(Shows(position));
        for (int b : {0, 1}) {
            EXPECT_EQ(view.Page(b).Image().pixelColor(2, 2), c.paper()) << b;
            // The text is drawn on it again: the ink is darker than any paper here.
            const QImage page = view.Page(b).Image();
            int inked = 0;
            for (int y = 0; y < page.height(); y += 2)
                for (int x = 0; x < page.width(); x += 2)
                    inked += qGray(page.pixel(x, y)) < 0x40;
            EXPECT_GT(inked, 100) << b;
        }
    }
    EXPECT_EQ(book.TextureNum(), -1);
}

// A new border or spacing paginates once, from the first page shown; colours
// and unchanged numbers paginate nothing and only draw the pages again.
TEST_F(SettingsFromWindow, OnlyNewBordersOrSpacingPaginateAgain)
{
    struct Case {
        const char* name;
        std::function<void(frmSettings&)> play;
        int paginations;
    };
    const Case cases[] = {
        {"default borders on default borders", [](frmSettings& d) { d.cmdDefaultBorders->click(); }, 0},
        {"left border", [](frmSettings& d) { d.txtLeftBorder->setText("1000"); }, 1},
        {"spacing", [](frmSettings& d) { d.cmbSpacing->setEditText("100"); }, 1},
        {"paper colour",
         [](frmSettings& d) {
             d.optPaper->click();
             d.HSGreen->setValue(0x40);
         },
         0},
    };
    StartReading();
    for (const Case& c : cases) {
        const int64_t paginations = ReaderTestAccess::Book(*window).Paginations();
        const int32_t position = ReadPlace();
        const double width = ReaderTestAccess::Book(*window).PageTextWidth();
        const int16_t lines = ReaderTestAccess::Book(*window).LinesPerPage();
        Answer(c.play);
        window->cmdPageSetup->click();
        Settle();
        EXPECT_EQ(ReaderTestAccess::Book(*window).Paginations() - paginations, c.paginations) << c.name;
        EXPECT_TRUE(Shows(position)) << c.name;
        const OpenBook& book = ReaderTestAccess::Book(*window);
        if (std::string(c.name) == "left border") {
            EXPECT_EQ(book.LeftBorder(), 1000);
            EXPECT_DOUBLE_EQ(book.PageTextWidth(), width - 600);
        }
        if (std::string(c.name) == "spacing") {
            EXPECT_EQ(book.SentenceSpacingPercent(), 100);
            EXPECT_LT(book.LinesPerPage(), lines);
        }
        if (std::string(c.name) == "paper colour") {
            EXPECT_EQ((ReaderTestAccess::Book(*window).PaperColour() >> 8) & 0xFF, 0x40u);
            for (int b : {0, 1, 4, 7})
                EXPECT_EQ(window->view->Page(b).surface().BackColor(), ReaderTestAccess::Book(*window).PaperColour()) << b;
        }
    }
}

// Borders and spacing that would leave no line on the page are refused with
// a message; the window stays as it was.
TEST_F(SettingsFromWindow, BordersThePageCannotHoldAreRefused)
{
    StartReading();
    Resize(100, 100); // the window's smallest size
    Settle();
    window->SetFont(window->FontName(), 48);
    ASSERT_FALSE(window->view->LeavesSpaceForText(400, 400, 1000, 1000, 250));
    const int64_t paginations = ReaderTestAccess::Book(*window).Paginations();
    bool stillOpen = false;
    user.AnswerModal([&](QDialog& shown) {
        auto& d = static_cast<frmSettings&>(shown);
        d.txtTopBorder->setText("1000");
        d.txtBottomBorder->setText("1000");
        d.cmbSpacing->setEditText("250");
        d.cmdOK->click();
        stillOpen = d.isVisible();
        d.cmdCancel->click();
    });
    window->cmdPageSetup->click();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text,
              "These borders and this line spacing leave no room for text on the page");
    EXPECT_EQ(ReaderTestAccess::Book(*window).Paginations(), paginations);
    EXPECT_FALSE(Stored("TopBorder"));
}

// "Hide desktop" shows the backdrop behind the reader at once, and unticked hides it.
TEST_F(SettingsFromWindow, HideDesktopShowsAndHidesTheBackdrop)
{
    StartReading();
    window->show();
    for (bool hide : {true, false, true}) {
        Answer([hide](frmSettings& d) { d.chkBlankDesktop->setChecked(hide); });
        window->cmdPageSetup->click();
        EXPECT_EQ(ReaderTestAccess::Book(*window).BlankDesktop(), hide);
        EXPECT_EQ(window->BlankDesktopVisible(), hide);
    }
    // Plain paper leaves the backdrop plain.
    Answer([](frmSettings& d) { d.chkTextured->setChecked(false); });
    window->cmdPageSetup->click();
    EXPECT_EQ(ReaderTestAccess::Book(*window).TextureNum(), -1);
    EXPECT_TRUE(window->BlankDesktopVisible());
    EXPECT_TRUE(window->Backdrop()->Picture1->pixmap().isNull());
}

// The backdrop's box opens on the book's choice and a cancelled dialog leaves
// it, whatever the settings store holds.
TEST_F(SettingsFromWindow, TheBackdropIsTheBooksNotTheStores)
{
    StartReading();
    window->show();
    cSHAREDSettings::Instance().sSet("BlankDesktop", rt::Variant(true));
    bool ticked = true;
    Answer([&](frmSettings& d) { ticked = d.chkBlankDesktop->isChecked(); }, &frmSettings::cmdCancel);
    window->cmdPageSetup->click();
    EXPECT_FALSE(ticked);
    EXPECT_FALSE(ReaderTestAccess::Book(*window).BlankDesktopChosen());
    EXPECT_FALSE(window->BlankDesktopVisible());
}

// The look OK chose is the book's; the settings file takes it from the book
// at the quit, whatever the store was told meanwhile, and the backdrop the H
// key shows is not chosen.
TEST_F(SettingsFromWindow, TheLookChosenReachesTheSettingsFileAtExit)
{
    StartReading();
    window->show();
    Answer([](frmSettings& d) {
        d.picTexture_Click(3);
        d.txtLeftBorder->setText("500");
        d.txtTopBorder->setText("333.3");
        d.cmbSpacing->setEditText("20");
        d.txtPageSweepWidth->setText("1800");
        d.chkInstant->setChecked(true);
    });
    window->cmdPageSetup->click();
    Settle();
    for (const char* key : {"LeftBorder", "TopBorder", "TextureNum", "SentenceSpacingPercent", "BlankDesktop"})
        cSHAREDSettings::Instance().sSet(key, rt::Variant(-1));
    window->view->Form_KeyUp(Qt::Key_H, Qt::NoModifier);
    EXPECT_TRUE(window->BlankDesktopVisible());
    window->Quit();

    cSHAREDSettings written;
    written.LoadSettings(rt::DataFolder() + "/Quirelle.ini");
    const std::pair<const char*, double> kept[] = {
        {"LeftBorder", 500},     {"RightBorder", 400},  {"TopBorder", 333.3},
        {"BottomBorder", 550},   {"TextureNum", 3},     {"SentenceSpacingPercent", 20},
        {"PageSweepWidth", 1800}, {"InstantPageTurn", -1}, {"BlankDesktop", 0}};
    for (const auto& [key, value] : kept)
        EXPECT_EQ(rt::CDbl(written.sGet(key, rt::Variant("absent"))), value) << key;
}

// The dialog does not open while a book loads or paginates.
TEST_F(SettingsFromWindow, RefusedWhileLoadingOrPaginating)
{
    StartReading();
    OpenBook& open = ReaderTestAccess::Book(*window);
    const std::vector<std::pair<const char*, std::function<void(bool)>>> flags = {
        {"busy", [&](bool on) { open.SetBusy(on); }},
        {"paginating", [&](bool on) { OpenBookTestAccess::SetPaginating(open, on); }},
        {"dialog", [&](bool on) { window->view->SetDialogOpen(on); }}};
    for (const auto& [name, flag] : flags) {
        flag(true);
        window->cmdPageSetup->click();
        window->mnuColours->trigger();
        flag(false);
        EXPECT_TRUE(user.Asked(QuestionKind::Modal).empty()) << name;
    }
}


// OK with "Hide desktop" ticked shows the backdrop behind the reader, whichever
// look changes with it: the dialog is modal, so the reader comes in front of
// the backdrop as the dialog goes, is then the active window, and its keys
// turn the page and hide the backdrop.
TEST_F(SettingsFromWindow, AfterOkTheBackdropIsBehindTheReaderThatHasTheKeyboard)
{
    struct Case {
        const char* name;
        std::function<void(frmSettings&)> play;
    };
    const Case cases[] = {
        {"the backdrop alone", [](frmSettings&) {}},
        {"a new texture",
         [](frmSettings& d) {
             d.chkTextured->setChecked(true);
             d.picTexture_Click(2);
         }},
        {"plain paper in a new colour",
         [](frmSettings& d) {
             d.chkTextured->setChecked(false);
             d.optPaper->click();
             d.HSGreen->setValue(0x70);
         }},
        {"a new border", [](frmSettings& d) { d.txtLeftBorder->setText("700"); }},
        {"new spacing", [](frmSettings& d) { d.cmbSpacing->setEditText("40"); }},
    };
    StartReading();
    window->show();
    OpenBook& book = ReaderTestAccess::Book(*window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book.ChooseBlankDesktop(false);
        window->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_FALSE(window->BlankDesktopVisible());

        WindowStacking stacking;
        stacking.order = {"frmMain"};
        Answer([&](frmSettings& d) {
            EXPECT_EQ(QApplication::activeModalWidget(), &d);
            c.play(d);
            d.chkBlankDesktop->setChecked(true);
        });
        window->cmdPageSetup->click();
        Settle();
        QCoreApplication::processEvents();

        EXPECT_TRUE(window->BlankDesktopVisible());
        EXPECT_EQ(stacking.order, (std::vector<std::string>{"frmBlank", "frmMain"}));
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        // Keys go where the window system sends them: to the active window.
        QWindow* keyboard = QGuiApplication::focusWindow();
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(keyboard, window->windowHandle());
        const int32_t page = book.CurrentPage();
        QTest::keyClick(keyboard, Qt::Key_Right);
        Settle();
        EXPECT_GT(book.CurrentPage(), page);
        QTest::keyClick(keyboard, Qt::Key_H);
        EXPECT_FALSE(window->BlankDesktopVisible());
    }
}
