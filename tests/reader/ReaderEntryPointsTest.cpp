// The reader window's entry points into the loader, driven through the window:
// the Load command with its chooser, files dropped on the page boxes, the
// clipboard, the options that reload the book, and the font picker.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

#include "collection/frmMyBooks.h"
#include "core/cSHAREDSettings.h"
#include "core/mSHAREDRegistry.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "reader/CommandLine.h"
#include "reader/ReaderSettings.h"
#include "reader/ReaderShutdown.h"
#include "reader/ShapeControl.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmFontSel.h"
#include "formats/clsNewImages.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"
#include "reader/mSharedBookmarks.h"
#include "platform/Clock.h"
#include "support/LogText.h"
#include "support/QtLists.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"
#include "ReaderStart.h"
#include "support/BookTestAccess.h"

namespace {

// The lamp's fill colour once no chooser is up, in the 0x00BBGGRR form the lamp checks use; the
// chooser tests compare Shape1's fill with it after the chooser has closed.
constexpr uint32_t kLampOff = 0x00808080;

// Each test starts the reader window afresh through the base fixture and keeps its books in a
// temporary folder of its own, so names such as "Open.txt" can be reused from test to test.
class ReaderEntryPoints : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        // The recent-file history is read before the window is started, so the window starts with
        // that history in place.
        clsRecentFiles::Instance().LoadRecentFilelist();
        StartWindow();
    }
    // Writes a text book of `paragraphs` numbered paragraphs, each holding `words`, and returns
    // its path; 200 paragraphs give a book long enough to turn to page 5 and still have pages
    // after it.
    std::string Book(const std::string& name, int paragraphs = 60, const std::string& words = "holds words")
    {
        return ParagraphBook(books, name, paragraphs, words);
    }
    // A book open and turned to a later page, so that its reading position is worth keeping.
    void OpenAtLaterPage(const std::string& path)
    {
        // The current file is set before the load, as the chooser and drop paths do, so the reader
        // has a file to bookmark when it later leaves this book.
        window->SetCurrentFile(path);
        window->LoadFile(path);
        ASSERT_TRUE(window->BookLoaded());
        // Page 5 makes CurrentPageStart positive, so a bookmark kept later can be told apart from
        // the 0 that means no bookmark.
        ReaderTestAccess::Book(*window).SetCurrentPage(5);
    }
    // Drags the data over page box `box` and drops it there; the effect the drag was allowed.
    Qt::DropAction DragAndDrop(int box, const QMimeData& data)
    {
        PageBox& page = window->view->Page(box);
        // Any point inside the box does; both events use the same point.
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &enter);
        // The effect is read from the enter event: an enter the box does not accept counts as
        // IgnoreAction, whatever the drop does afterwards.
        const Qt::DropAction effect = enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
        // The drop is sent even after a refused enter, so the tests also check that a drop nothing
        // accepted opens nothing.
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &drop);
        return effect;
    }
    std::vector<std::string> Messages()
    {
        std::vector<std::string> texts;
        // Collects every message box asked since the test began, not only the new ones, so later
        // checks count messages across the whole test.
        for (const Question& q : user.Asked(QuestionKind::MsgBox)) texts.push_back(q.text);
        return texts;
    }

    TempDir books;
};

TEST_F(ReaderEntryPoints, DroppingSeveralFilesOpensTheFirstAndKeepsThePreviousBookmark)
{
    const std::string before = Book("Before.txt", 200);
    const std::string first = Book("First.txt");
    OpenAtLaterPage(before);
    const int32_t position = window->CurrentPageStart();
    ASSERT_GT(position, 0);

    // Only the first path is opened; the second book and the picture name (never written here)
    // must raise no message.
    const auto data = DroppedFiles({first, Book("Second.txt"), books.file("cover.jpg")});
    EXPECT_EQ(DragAndDrop(1, *data), Qt::CopyAction);
    EXPECT_EQ(window->CurrentFile(), first);
    EXPECT_TRUE(window->BookLoaded());
    EXPECT_EQ(window->Caption().rfind("First.txt (", 0), 0u);
    // Leaving the book for the dropped one stores its reading position under its own path.
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(before), position);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ReaderEntryPoints, DroppedPictureIsRefusedWithAMessageAndUnknownKindsReadAsText)
{
    const std::string open = Book("Open.txt");
    OpenAtLaterPage(open);
    // A few bytes under a picture's name; the drop lists it first, so the whole drop is refused
    // and the book after it is not opened either.
    WriteBytes(books.file("cover.jpg"), "\xFF\xD8\xFF");
    DragAndDrop(0, *DroppedFiles({books.file("cover.jpg"), Book("Other.txt")}));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot load that type of file"});
    EXPECT_EQ(window->CurrentFile(), open);
    // Zero means no bookmark: a refused drop does not leave the open book.
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(open), 0) << "a refused drop keeps nothing";

    // A name with an extension the loader does not know, and a name with no extension at all, both
    // open as plain text.
    for (const char* name : {"notes.T", "README"}) {
        const std::string path = Book(name);
        DragAndDrop(0, *DroppedFiles({path}));
        EXPECT_EQ(window->CurrentFile(), path);
        EXPECT_EQ(window->State().Format, reader::BookFormat::Text) << name;
        EXPECT_EQ(window->Caption().rfind(std::string(name) + " (", 0), 0u) << window->Caption();
    }
    // The total is still the single picture refusal, so the text loads above raised no message.
    EXPECT_EQ(Messages().size(), 1u);
}

// A file that cannot be read as what its name says, or that its loader
// cannot read, is named in a message, and the book that was open reads on:
// same caption, its pages still turn.
TEST_F(ReaderEntryPoints, AnUnreadableFileSaysSoAndTheOpenBookReadsOn)
{
    const std::string open = Book("Open.txt", 200);
    OpenAtLaterPage(open);
    const std::string caption = window->Caption();
    // The length of 20 keeps the embedded zero byte and the bytes after it; built from the literal
    // alone, the string would stop at that zero.
    const std::string noise("\x93\x11\xfe\x00 random bytes \x7f\x80", 20);
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"noise.rtf", noise, "noise.rtf could not be read as an RTF document."},
        {"noise.zip", noise, "noise.zip could not be read as a zip archive."},
        {"noise.pdb", noise + std::string(100, '\x01'), "Sorry, I don't recognise PDB format ????????"},
        {"deep.rtf", "{\\rtf1 " + std::string(5000, '{') + "}", "deep.rtf could not be read as an RTF document."},
    };
    for (const auto& c : cases) {
        const char* name = c.name;
        WriteBytes(books.file(name), c.bytes);
        window->LoadFile(books.file(name));
        EXPECT_EQ(Messages().back(), c.message);
        EXPECT_TRUE(window->BookLoaded()) << name;
        EXPECT_EQ(window->Caption(), caption) << name;
        EXPECT_FALSE(window->Busy()) << name;
        EXPECT_EQ(window->State().Format, reader::BookFormat::None) << name;
        // A page turn after each refusal shows that the old book still has its pages laid out, not
        // just its caption.
        const int32_t page = ReaderTestAccess::Book(*window).CurrentPage();
        window->view->NextPage();
        EXPECT_GT(ReaderTestAccess::Book(*window).CurrentPage(), page) << name;
    }
    // One message per case, so no case raised a second one.
    EXPECT_EQ(Messages().size(), std::size(cases));
}

// A refused file takes nothing from the book that stays open: its pictures
// and its cover stay, and its pages are laid out with them after the refusal
// as before it (a gap where a picture was would leave a page fewer).
TEST_F(ReaderEntryPoints, ARefusedFileLeavesTheOpenBookWhole)
{
    // The picture is tall enough for its layout to change the page count, so a lost picture would
    // show up as fewer pages.
    QImage picture(120, 260, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString(books.file("tall.png"))));
    // The same picture also sits beside the book under the book's own base name.
    ASSERT_TRUE(picture.save(QString::fromStdString(books.file("Pictured.jpg"))));
    std::string html = "<html><body>";
    for (int i = 0; i < 12; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " holds words enough to fill a line or two of the page.</p>"
                "<p><img src=\"tall.png\"></p>";
    WriteBytes(books.file("Pictured.html"), html + "</body></html>");
    window->SetCurrentFile(books.file("Pictured.html"));
    window->LoadFile(books.file("Pictured.html"));
    ASSERT_TRUE(window->BookLoaded());
    // Twelve pictures, one for each paragraph's image, counted by the shared image list that a
    // refused load must leave alone.
    const int16_t pictures = clsNewImages::Instance().ImageCount();
    ASSERT_EQ(pictures, 12);
    ASSERT_TRUE(window->view->CoverVisible()) << "the first spread shows the cover";
    const int32_t pages = ReaderTestAccess::Book(*window).Numberpages();
    const std::string caption = window->Caption();

    WriteBytes(books.file("Empty.html"), "<html></html>");
    window->LoadFile(books.file("Empty.html"));
    EXPECT_EQ(Messages().back(), "Empty.html has no text to show.");
    EXPECT_EQ(window->Caption(), caption);
    EXPECT_EQ(clsNewImages::Instance().ImageCount(), pictures);
    EXPECT_TRUE(window->view->CoverVisible());
    // Laid out again, as a font change lays it out.
    ReaderTestAccess::Book(*window).ReindexFile(false);
    EXPECT_EQ(ReaderTestAccess::Book(*window).Numberpages(), pages);
}

// A close request while a long archive is listed is answered at once: the
// program ends in order, the listing ends, and no picker or message follows.
TEST_F(ReaderEntryPoints, ACloseWhileALongArchiveIsListedEndsTheListingAndTheProgram)
{
    std::vector<ZipItem> items;
    for (int i = 1; i <= 20000; ++i)
        items.push_back({"Book" + std::to_string(i) + ".txt", "x"});
    const std::string zip = books.file("many.zip");
    // The 20000 entries are stored uncompressed; the close arrives long before all of them are
    // listed.
    MakeZip(zip, items, {.password = "", .stored = true});

    // The user's close arrives with the tenth round of messages.
    class ClosingPump : public rt::IPump {
    public:
        ClosingPump(rt::IPump& real, frmMain& window) : real_(real), window_(window) {}
        void ProcessEvents() override
        {
            // The close is posted, not called, so it runs inside the real pump's event round
            // below, that is, while LoadFile is still listing the archive.
            if (++calls_ == 10)
                QTimer::singleShot(0, &window_, [this] { window_.CloseFromOutside(reader::CloseByUser); });
            real_.ProcessEvents();
        }
        bool InputWaiting() override { return real_.InputWaiting(); }

    private:
        rt::IPump& real_;
        frmMain& window_;
        int calls_ = 0;
    } pump(rt::Pump(), *window);
    rt::SetPump(&pump);
    window->SetCurrentFile(zip);
    window->LoadFile(zip);
    // The default pump is restored right after the load, so later code in this test does not go
    // through the closing pump.
    rt::SetPump(nullptr);

    // `ended` comes from the base fixture; exactly one end means the close was handled once, even
    // though it arrived during the listing.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Busy());
    EXPECT_FALSE(window->BookLoaded());
    EXPECT_TRUE(user.Asked(QuestionKind::Modal).empty());
    EXPECT_TRUE(Messages().empty());
    const std::string log = LogText();
    const size_t at = log.find("Listing of " + zip + " ended after ");
    ASSERT_NE(at, std::string::npos) << log;
    // Reads the number of entries the log says were listed, which follows that phrase in the log.
    const long listed = std::stol(log.substr(at + ("Listing of " + zip + " ended after ").size()));
    // Fewer than all 20000 shows the listing stopped at the close instead of running to the end.
    EXPECT_LT(listed, 20000);
}

TEST_F(ReaderEntryPoints, DropWhilePaginationRunsOrWithoutFilesIsIgnored)
{
    const std::string open = Book("Open.txt");
    OpenAtLaterPage(open);
    const std::string text = window->BookText();

    // While a layout is running, the enter is refused, so the drop reports IgnoreAction and opens
    // nothing.
    OpenBookTestAccess::SetPaginating(ReaderTestAccess::Book(*window), true);
    EXPECT_EQ(DragAndDrop(0, *DroppedFiles({Book("Other.txt")})), Qt::IgnoreAction);
    OpenBookTestAccess::SetPaginating(ReaderTestAccess::Book(*window), false);

    // Plain text that happens to be a path is not a file drop and is refused as well.
    QMimeData words;
    words.setText(QString::fromStdString(Book("Third.txt")));
    EXPECT_EQ(DragAndDrop(0, words), Qt::IgnoreAction);

    EXPECT_EQ(window->CurrentFile(), open);
    EXPECT_EQ(window->BookText(), text);
    // Neither refused drop left the open book, so nothing was bookmarked.
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(open), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ReaderEntryPoints, ClipboardTextIsReadAsHtmlFromAFileThatIsGoneAfterwards)
{
    const std::string before = Book("Before.txt", 200);
    OpenAtLaterPage(before);
    const int32_t position = window->CurrentPageStart();

    // Text without markup, which the reader still reads as HTML, as the format check below shows.
    QGuiApplication::clipboard()->setText("Copied words, no markup at all.\nA second line.");
    window->mnuReadFromClipboard_Click();

    EXPECT_TRUE(window->BookLoaded());
    EXPECT_EQ(window->State().Format, reader::BookFormat::HTML);
    EXPECT_NE(window->BookText().find("Copied words, no markup at all."), std::string::npos);
    EXPECT_TRUE(window->CurrentFile().empty()) << "the text has no file to keep a bookmark under";
    EXPECT_FALSE(window->DialogOpen());
    // The book read before keeps the position it had when the clipboard text replaced it.
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(before), position);

    // The private file entered the history like any loaded file and is gone.
    const rt::Collection<std::string>& recent = clsRecentFiles::Instance().RecentFiles();
    ASSERT_GE(recent.Count(), 2);
    // The collection counts from 1, so Item(Count()) is its last entry, which must be the
    // clipboard's temporary file.
    const std::string temp = recent.Item(recent.Count());
    // In a folder of ours of its own, which went with it.
    const std::string folder = temp.substr(0, temp.rfind('/'));
    // The temporary file's folder must start with the options' temp folder and the
    // ".quirelle-tmp-" prefix, and the folder must be gone once the load is over.
    EXPECT_EQ(folder.rfind(Options().TempFolder + "/.quirelle-tmp-", 0), 0u) << temp;
    EXPECT_EQ(temp.rfind(folder + "/temp_", 0), 0u) << temp;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder)));

    // A later page turn's bookmark goes nowhere: the book read before keeps its own.
    ReaderTestAccess::Book(*window).SetCurrentPage(1);
    window->mnuSetBookmark_Click();
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(before), position);
}

TEST_F(ReaderEntryPoints, AnEmptyClipboardIsSaidAndOpensNothing)
{
    const std::string before = Book("Before.txt");
    OpenAtLaterPage(before);
    const std::string text = window->BookText();
    const int recentBefore = clsRecentFiles::Instance().RecentFiles().Count();
    // An empty clipboard and one holding only spaces and line breaks both count as holding no
    // text, one message each.
    for (const char* held : {"", " \r\n\t "}) {
        QGuiApplication::clipboard()->setText(held);
        window->mnuReadFromClipboard_Click();
    }
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The clipboard holds no text.", "The clipboard holds no text."}));
    EXPECT_EQ(window->CurrentFile(), before);
    EXPECT_EQ(window->BookText(), text);
    EXPECT_EQ(clsRecentFiles::Instance().RecentFiles().Count(), recentBefore);
    EXPECT_FALSE(window->DialogOpen());
    // The refused clipboard loads leave no temp_ file behind in the temp folder.
    EXPECT_TRUE(QDir(QString::fromStdString(Options().TempFolder)).entryList({"temp_*"}, QDir::Files).isEmpty());
}

TEST_F(ReaderEntryPoints, ClipboardEntryPointIsRefusedWhileADialogIsOpen)
{
    QGuiApplication::clipboard()->setText("Some text");
    window->SetDialogOpen(true);
    // With the dialog flag up the command does nothing and leaves the flag as it was.
    window->mnuReadFromClipboard_Click();
    EXPECT_FALSE(window->BookLoaded());
    EXPECT_TRUE(window->DialogOpen());
    window->SetDialogOpen(false);
}

TEST_F(ReaderEntryPoints, OptionsReloadTheOpenBookAndFlipTheirTicks)
{
    // Without a book only the option and its tick change.
    window->mnuExtraLine->trigger();
    EXPECT_TRUE(Options().ExtraParagraphLine);
    EXPECT_TRUE(window->mnuExtraLine->isChecked());
    EXPECT_FALSE(window->BookLoaded());
    window->mnuExtraLine->trigger();
    EXPECT_FALSE(Options().ExtraParagraphLine);

    const std::string path = Book("Quoted.txt", 60, "says \"quoted words\" and holds words");
    OpenAtLaterPage(path);
    const int32_t position = window->CurrentPageStart();
    // The byte that the smart quotes option produces must be absent before the option is switched
    // on.
    ASSERT_EQ(window->BookText().find('\x93'), std::string::npos);

    window->mnuSmartQuotes->trigger();
    EXPECT_TRUE(Options().SmartQuotes);
    EXPECT_TRUE(window->mnuSmartQuotes->isChecked());
    // The option reloads the open book at once, and the reload keeps the reading position under
    // the same path.
    EXPECT_NE(window->BookText().find('\x93'), std::string::npos) << "reloaded under the new option";
    EXPECT_EQ(window->CurrentFile(), path);
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(path), position);

    ASSERT_TRUE(window->mnuFormatting->isChecked());
    window->mnuFormatting_Click();
    EXPECT_FALSE(Options().Reformat);
    EXPECT_FALSE(window->mnuFormatting->isChecked());
    // The Reformat choice is written to the shared settings as soon as it changes, not only at
    // exit.
    EXPECT_FALSE(rt::CBool(cSHAREDSettings::Instance().sGet("Reformat", rt::Variant(true))));
}

// Turned to the end, a book whose last spread has a left page only keeps
// that page as its reading position, and is reopened there.
TEST_F(ReaderEntryPoints, TheLastSpreadOfABookIsKeptAsItsReadingPosition)
{
    ASSERT_FALSE(ReaderTestAccess::Book(*window).SinglePage());
    bool leftOnly = false;
    bool whole = false;
    for (int paragraphs = 40; paragraphs < 60 && !(leftOnly && whole); ++paragraphs) {
        const std::string path = Book("End" + std::to_string(paragraphs) + ".txt", paragraphs);
        window->SetCurrentFile(path);
        window->LoadFile(path);
        ASSERT_TRUE(window->BookLoaded());
        for (int turns = 0; turns < 40; ++turns)
            window->view->NextPage();
        const int32_t pages = ReaderTestAccess::Book(*window).Numberpages();
        const int32_t spread = ReaderTestAccess::Book(*window).CurrentPage();
        ASSERT_GE(spread, pages) << paragraphs;
        (spread > pages ? leftOnly : whole) = true;
        EXPECT_EQ(window->CurrentPageStart(), ReaderTestAccess::Book(*window).Pages().StartOf(pages)) << paragraphs;

        // The reload key bookmarks the page and opens the book again.
        window->view->Form_KeyUp(Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(mSharedBookmarks::retrievebookmark(path), ReaderTestAccess::Book(*window).Pages().StartOf(pages))
            << paragraphs;
        EXPECT_EQ(ReaderTestAccess::Book(*window).CurrentPage(), spread) << paragraphs;
    }
    EXPECT_TRUE(leftOnly && whole) << "books ending on both kinds of spread";
}

TEST_F(ReaderEntryPoints, MenuChoicesReachTheSettingsFileAtExit)
{
    window->mnuUnderscores->trigger();
    window->mnuExtraLine->trigger();
    window->mnuFormatting->trigger();
    window->mnuAutoLoadMostRecent->trigger();
    EXPECT_FALSE(window->mnuAutoLoadMostRecent->isChecked());
    window->Quit();

    cSHAREDSettings written;
    written.LoadSettings(rt::DataFolder() + "/Quirelle.ini");
    // Trace from the defaults: UnderScores and ExtraParagraphLine go on after one trigger and are
    // written as "-1 "; SmartQuotes is never touched and stays " 0 "; Reformat (checked at first)
    // and AutoLoadMostRecent go off and are written as " 0 ".
    EXPECT_EQ(rt::CStr(written.sGet("UnderScores")), "-1 ");
    EXPECT_EQ(rt::CStr(written.sGet("SmartQuotes")), " 0 ");
    EXPECT_EQ(rt::CStr(written.sGet("ExtraParagraphLine")), "-1 ");
    EXPECT_EQ(rt::CStr(written.sGet("Reformat")), " 0 ");
    EXPECT_EQ(rt::CStr(written.sGet("AutoLoadMostRecent")), " 0 ");
}

class ChooserEntryPoint : public ReaderEntryPoints {
protected:
    // Books opened one after another, the last one stays open.
    void History(const std::vector<std::string>& paths)
    {
        // Each book replaces the one before, so the last path ends up open and the earlier ones
        // come before it in the history.
        for (const std::string& p : paths) {
            window->SetCurrentFile(p);
            window->LoadFile(p);
        }
    }
};

TEST_F(ChooserEntryPoint, LoadShowsTheHistoryAndOpensTheEntryChosen)
{
    const std::string oldest = Book("Oldest.txt");
    const std::string newest = Book("Newest.txt", 200);
    History({oldest, newest});
    ReaderTestAccess::Book(*window).SetCurrentPage(5);
    const int32_t position = window->CurrentPageStart();

    std::vector<std::string> listed;
    std::string box;
    user.AnswerModal([&](QDialog& shown) {
        // A cast to a reference throws if the modal shown is not the chooser, which fails the test
        // at this point.
        auto& chooser = dynamic_cast<frmPickFile&>(shown);
        // Lets queued events run before the list and the box are read.
        QCoreApplication::processEvents();
        for (int i = 0; i < chooser.lstFiles->count(); ++i) listed.push_back(chooser.lstFiles->item(i)->text().toStdString());
        box = chooser.Filename();
        // Red in the 0x00BBGGRR form while the chooser is up; after it closes the lamp goes back
        // to kLampOff.
        EXPECT_EQ(window->Shape1->FillColor(), 0x000000FFu) << "the lamp is red while the chooser is up";
        // The list runs newest first, so row 1 is Oldest.txt.
        chooser.lstFiles->setCurrentRow(1);
        chooser.lstFiles_DblClick();
    });
    window->cmdLoad->click();

    ASSERT_EQ(user.Asked(QuestionKind::Modal).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::Modal)[0].title, "Choose a file to read");
    EXPECT_EQ(listed, (std::vector<std::string>{"Newest.txt", "Oldest.txt"}));
    EXPECT_EQ(box, newest) << "the box shows the open book";
    EXPECT_EQ(window->CurrentFile(), oldest);
    EXPECT_EQ(window->Caption().rfind("Oldest.txt (", 0), 0u);
    // Opening Oldest keeps Newest's reading position from page 5.
    EXPECT_EQ(mSharedBookmarks::retrievebookmark(newest), position);
    EXPECT_FALSE(window->DialogOpen());
}

// A path typed into the chooser that leads nowhere is said; the open book stays.
TEST_F(ChooserEntryPoint, CancelOrAMissingFileOpensNothing)
{
    const std::string open = Book("Open.txt");
    History({open});
    const std::string text = window->BookText();

    // Two roads in: the menu command with Cancel, and ChooseFile with a typed path that does not
    // exist.
    user.AnswerModal([](QDialog& shown) { dynamic_cast<frmPickFile&>(shown).cmdCancel->click(); });
    window->mnuLoad->trigger();
    user.AnswerModal([&](QDialog& shown) {
        auto& chooser = dynamic_cast<frmPickFile&>(shown);
        chooser.Filename(books.file("Gone.txt"));
        chooser.cmdOK->click();
    });
    window->ChooseFile();

    EXPECT_EQ(user.Asked(QuestionKind::Modal).size(), 2u);
    EXPECT_EQ(window->CurrentFile(), open);
    EXPECT_EQ(window->BookText(), text);
    // The lamp goes back to kLampOff even when the chooser ends in a refusal.
    EXPECT_EQ(window->Shape1->FillColor(), kLampOff);
    EXPECT_EQ(Messages(), std::vector<std::string>{"This file cannot be found:\r\n" + books.file("Gone.txt")});
    EXPECT_FALSE(window->DialogOpen());

    // A second Load while one is open (the flag up) shows no chooser.
    window->SetDialogOpen(true);
    window->ChooseFile();
    EXPECT_EQ(user.Asked(QuestionKind::Modal).size(), 2u);
    window->SetDialogOpen(false);
}

TEST_F(ReaderEntryPoints, FontChangeGoesThroughThePickerMadeAtStartUp)
{
    // The picker already exists once the window has started, before any font change asks for it.
    frmFontSel* picker = window->FontPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_GT(picker->lstFonts->count(), 1);
    const std::string current = window->FontName();
    std::string other;
    user.AnswerModal([&](QDialog& shown) {
        auto& fonts = dynamic_cast<frmFontSel&>(shown);
        EXPECT_EQ(&fonts, picker);
        // Takes the first font unless it is the current one, then the second; the list holds more
        // than one font, so the choice always differs from the current font.
        const int row = fonts.lstFonts->item(0)->text().toStdString() == current ? 1 : 0;
        fonts.lstFonts->setCurrentRow(row);
        other = fonts.lstFonts->item(row)->text().toStdString();
        fonts.cmdOK->click();
    });
    window->mnuSelectFont->trigger();
    EXPECT_EQ(window->FontName(), other);

    // OK with nothing selected leaves the font as it was.
    user.AnswerModal([](QDialog& shown) {
        auto& fonts = dynamic_cast<frmFontSel&>(shown);
        fonts.lstFonts->clearSelection();
        fonts.cmdOK->click();
    });
    window->mnuSelectFont->trigger();
    EXPECT_EQ(window->FontName(), other);

    window->Quit();
    // Quit releases the picker made at start-up.
    EXPECT_EQ(window->FontPicker(), nullptr) << "unloaded at shutdown";
}

} // namespace

namespace {

TEST_F(ReaderEntryPoints, MyBooksOpensTheBookReadThereAndKeepsItsWindowForNextTime)
{
    const std::string book = Book("Shelf Book.txt");
    // The shelf folder is the test's book folder, which holds this one book, hence the count of 1
    // below.
    cSHAREDSettings::Instance().sSet("MyBookPath", books.path());
    QDialog* first = nullptr;
    user.AnswerModal([&](QDialog& shown) {
        auto& myBooks = dynamic_cast<frmMyBooks&>(shown);
        first = &shown;
        ASSERT_EQ(myBooks.ListFiles->count(), 1);
        myBooks.cmdRead->click();
    });
    window->mnuMyBooks->trigger();
    EXPECT_EQ(window->CurrentFile(), book);
    EXPECT_TRUE(window->BookLoaded());
    EXPECT_FALSE(window->DialogOpen());

    // Exit opens nothing; the same window comes back, and its first-use message is not shown again.
    const size_t messages = user.Asked(QuestionKind::MsgBox).size();
    user.AnswerModal([&](QDialog& shown) {
        EXPECT_EQ(&shown, first);
        dynamic_cast<frmMyBooks&>(shown).cmdExit->click();
    });
    window->mnuMyBooks->trigger();
    EXPECT_EQ(window->CurrentFile(), book);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), messages);
    // The setting is removed so later tests start with no shelf folder.
    cSHAREDSettings::Instance().DeleteSettingByName("MyBookPath");
}

} // namespace
