// The reader's book commands on the File menu and the right-click menu:
// Export, Copy page, Delete and Open Folder, and when their items are on.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <memory>
#include <optional>

#include "core/cSharedLang.h"
#include "core/PictureBox.h"
#include "core/cSharedLogging.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "platform/Cp1252.h"
#include "reader/BookCommands.h"
#include "reader/Twips.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "support/EnvSetting.h"
#include "support/Fixtures.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ViewTestAccess.h"
#include "support/ZipWriter.h"
#include "ReaderStart.h"
#include "support/BookTestAccess.h"

namespace {

class BookCommands : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        cSharedLang::Instance().LangID = "English";
        QDir().mkpath(QString::fromStdString(Shelf()));
        StartWindow();
    }
    // The folder the books lie in; its dotted name is no extension of theirs.
    std::string Shelf() const { return books.file("shelf.2024"); }
    void Open(const std::string& path)
    {
        window->SetCurrentFile(path);
        window->LoadFile(path);
        ASSERT_TRUE(window->BookLoaded());
    }
    // The HTML fixture with bold, italic, underline and a centred line, opened from the shelf.
    std::string OpenStyledBook()
    {
        const std::string path = Shelf() + "/Styles.htm";
        WriteBytes(path, FixtureBytes("reader/Styles.htm"));
        Open(path);
        return path;
    }
    std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

    // The desktop's trash belongs to this test's home.
    EnvSetting home{"HOME", xdg.path()};
    TempDir books;
};

std::vector<std::string> ObjectNames(const QMenu& menu)
{
    std::vector<std::string> names;
    for (const QAction* a : menu.actions())
        names.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
    return names;
}

} // namespace

// The page counter shows a pagination run's count in red and the book's pages
// in the button text colour once it has ended: each showing takes, whatever
// the one before it showed.
TEST_F(BookCommands, ThePageCounterShowsTheCountInTheRunsColour)
{
    OpenStyledBook();
    auto colour = [&] { return window->lblPageNum->styleSheet().toStdString(); };
    auto named = [](uint32_t bgr) {
        return "color: " + QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name().toStdString() + ";";
    };
    const uint32_t button = PictureBox::ButtonTextColour();
    EXPECT_FALSE(window->lblPageNum->text().isEmpty());
    EXPECT_EQ(colour(), named(button));
    const struct {
        const char* text;
        uint32_t colour;
    } shown[] = {{"3 pages", 0x0000FF}, {"4 pages", 0x0000FF}, {"4 pages", 0x0000FF}, {"4 pages", button},
                 {"", button}, {"4 pages", 0x0000FF}};
    for (const auto& s : shown) {
        window->ShowPageCounter(s.text, s.colour);
        EXPECT_EQ(window->lblPageNum->text().toStdString(), s.text);
        EXPECT_EQ(colour(), named(s.colour));
    }
    window->lblPageNum->setText("");
    window->ShowPageCounter("4 pages", 0x0000FF);
    EXPECT_EQ(window->lblPageNum->text(), "4 pages");
}

// The File submenu in its order; Print waits for a book, the other commands
// are on from the start, and Delete leaves them as they are.
TEST_F(BookCommands, TheFileMenuAndWhichItemsAreOn)
{
    EXPECT_EQ(ObjectNames(*window->mnuFile),
              (std::vector<std::string>{"mnuLoad", "mnuReadFromClipboard", "mnuPrint", "mnuSave", "mnuEbook",
                                        "mnuOpenFolder", "mnuAutoLoadMostRecent", "-", "mnuErasefile"}));
    auto on = [&] {
        return std::vector<bool>{window->mnuPrint->isEnabled(), window->mnuSave->isEnabled(),
                                 window->mnuCopyPage->isEnabled(), window->mnuOpenFolder->isEnabled(),
                                 window->mnuErasefile->isEnabled(), window->mnuAutoLoadMostRecent->isEnabled()};
    };
    EXPECT_EQ(on(), (std::vector<bool>{false, true, true, true, true, true}));
    Open(ParagraphBook(books, "Tale.txt", 20));
    EXPECT_EQ(on(), std::vector<bool>(6, true));
    EXPECT_TRUE(window->cmdAbout->toolTip().startsWith("Words in file: ")) << window->cmdAbout->toolTip().toStdString();
    user.AnswerMsgBox(rt::vbYes);
    window->mnuErasefile_Click();
    EXPECT_FALSE(window->BookLoaded());
    EXPECT_EQ(on(), std::vector<bool>(6, true)) << "Print still hands over the text in memory";
}

// Export writes the tagged text, byte for byte, under the proposed name in the book's folder.
TEST_F(BookCommands, ExportWritesTheTaggedTextOfTheGoldenFile)
{
    OpenStyledBook();
    const std::string target = Shelf() + "/Styles.qrtxt";
    user.AnswerFiles({target});
    window->mnuSave_Click();

    ASSERT_EQ(user.Asked(QuestionKind::SaveFile).size(), 1u);
    const rt::FileDialogRequest asked = user.Asked(QuestionKind::SaveFile)[0].file;
    EXPECT_EQ(asked.title, "Enter a filename");
    EXPECT_EQ(asked.initialFile, "Styles.qrtxt");
    EXPECT_EQ(QDir(QString::fromStdString(asked.initialFolder)).canonicalPath(),
              QDir(QString::fromStdString(Shelf())).canonicalPath());
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(ReadBytes(target), FixtureBytes("reader/Styles.qrtxt"));
    EXPECT_FALSE(window->DialogOpen());
}

// The tags and line ends of the export, case by case.
TEST(ExportedText, TagsTheStyleCodesAndEndsLinesWithCrLf)
{
    struct Case {
        const char* bookText;
        const char* exported;
    };
    const Case cases[] = {
        {"", "<HTML></HTML>"},
        {"a \x80word\x81 b", "<HTML>a <B>word</B> b</HTML>"},
        {"x \n y", "<HTML>x \r\n y</HTML>"},
        {"\x82i\x83\x87u\x88", "<HTML><I>i</I><U>u</U></HTML>"},
        // Centring, ellipsis, page break, quotes and picture tags stay as they are.
        {"\x84t\x85\x86 [IMG=2] \x93q\x94", "<HTML>\x84t\x85\x86 [IMG=2] \x93q\x94</HTML>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader::ExportedText(c.bookText), c.exported) << c.bookText;
}

// Only an answered name is written, exactly as typed, replacing an earlier
// file whole; no book or a refused run asks nothing.
TEST_F(BookCommands, ExportWritesOnlyWhatTheUserNamed)
{
    struct Case {
        const char* what;
        std::optional<std::string> name; // nothing: cancelled
        bool earlier;                    // a file of that name is there already
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, false},
        {"typed without extension", "plain", false},
        {"over an earlier export", "Styles.qrtxt", true},
    };
    OpenStyledBook();
    const std::string expected = reader::ExportedText(window->BookText());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir out;
        if (c.earlier) WriteBytes(out.file(*c.name), "an earlier export");
        if (c.name)
            user.AnswerFiles({out.file(*c.name)});
        else
            user.CancelFileDialog();
        window->mnuSave_Click();
        EXPECT_EQ(FilesIn(out.path()), c.name ? QStringList{QString::fromStdString(*c.name)} : QStringList{});
        if (c.name) {
            EXPECT_EQ(ReadBytes(out.file(*c.name)), expected);
        }
    }
    EXPECT_EQ(user.Asked(QuestionKind::SaveFile).size(), 3u);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
}

// An export that cannot be written tells the user and leaves nothing behind.
TEST_F(BookCommands, AFailedExportIsShown)
{
    OpenStyledBook();
    TempDir out;
    WriteBytes(out.file("not a folder"), "a file where a folder should be");
    const std::string target = out.file("not a folder") + "/Styles.qrtxt";
    user.AnswerFiles({target});
    window->mnuSave_Click();
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text, "The book could not be exported to " + target + ".");
    EXPECT_EQ(FilesIn(out.path()), QStringList{"not a folder"});
}

// Copy page takes the page shown in the right-clicked box, its style codes
// removed; the last page leaves out the blank its start stands on.
TEST_F(BookCommands, CopyPageTakesTheSliceOfTheClickedPage)
{
    // Page texts as pagination cuts them: a later page starts on the
    // separator in front of its first word.
    const std::vector<std::string> pages = {
        "First page \x80opens bold",                       // 1
        " and\x81 ends it on page two.",                     // 2
        " Page three \n line two",                           // 3
        " Page four \x82italic",                             // 4
        " still italic\x83 on page five [IMG=2] after",      // 5: opens inside italic
        " Page six \x84" "centred",                             // 6
        " Page seven", " Page eight", " Page nine",          // 7 to 9
        " Last page",                                        // 10
    };
    struct Case {
        const char* what;
        int box;
        int32_t current;
        bool single;
        std::optional<std::string> copied; // nothing: the clipboard is left alone
        int32_t count = 10;                // the page count
        bool cover = false;                // page 1 is a cover, with no text of its own
    };
    const Case cases[] = {
        {"left box of the spread 3 and 4", 0, 4, false, " Page three \n line two"},
        {"right box of the spread 3 and 4", 1, 4, false, " Page four italic"},
        {"single page 9", 0, 9, true, " Page nine"},
        {"the first page", 0, 1, true, "First page opens bold"},
        {"a page that opens inside italic", 0, 6, false, " still italic on page five [IMG=2] after"},
        {"centring code kept", 1, 6, false, " Page six \x84" "centred"},
        {"the last page", 1, 10, false, "Last page"},
        {"a one-page book keeps its first letter", 0, 1, true,
         "First page opens bold and ends it on page two. Page three \n line two Page four italic still italic on "
         "page five [IMG=2] after Page six \x84" "centred Page seven Page eight Page nine Last page",
         1},
        {"beyond the last page", 1, 12, false, std::nullopt},
        {"the cover page", 0, 1, true, "", 10, true},
    };
    std::string text;
    PageTable table;
    table.Reallocate(12);
    for (size_t p = 0; p < pages.size(); ++p) {
        table.PageIndex[p + 1] = static_cast<int32_t>(text.size() + 1);
        text += pages[p];
    }
    table.BoldIndex[2] = 1;
    table.ItalicIndex[5] = 1;
    OpenBook& book = ReaderTestAccess::Book(*window);
    book.OpenText(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenBookTestAccess::Pages(book) = table;
        OpenBookTestAccess::Pages(book).Numberpages = c.count;
        if (c.cover) OpenBookTestAccess::Pages(book).PageIndex[1] = 0;
        book.SetContextPageBox(static_cast<int16_t>(c.box));
        book.SetCurrentPage(c.current);
        book.SetSinglePage(c.single);
        QGuiApplication::clipboard()->setText("left alone");
        window->mnuCopyPage_Click();
        EXPECT_EQ(Clipboard(), cp1252::ToQString(c.copied.value_or("left alone")).toStdString());
    }
}

// A right click on a page box picks the page that Copy page takes.
TEST_F(BookCommands, ARightClickChoosesThePageToCopy)
{
    ASSERT_FALSE(ReaderTestAccess::Book(*window).SinglePage());
    Open(ParagraphBook(books, "Tale.txt", 80));
    ASSERT_GT(ReaderTestAccess::Book(*window).Pages().Numberpages, 7);
    ReaderTestAccess::Book(*window).cReindex_PassedPage(ReaderTestAccess::Book(*window).Pages().PageIndex[5] + 3);
    const OpenBook& book = ReaderTestAccess::Book(*window);
    ASSERT_EQ(book.CurrentPage(), 6);
    for (const int box : {0, 1}) {
        window->view->Page_MouseUp(box, Qt::RightButton, Qt::NoModifier, 100, 100, QPoint(50, 50));
        window->mnuRightClick->hide();
        window->mnuCopyPage->trigger();
        const int32_t page = box == 0 ? 5 : 6;
        const int32_t start = book.Pages().PageIndex[page];
        EXPECT_EQ(Clipboard(), book.BookText().substr(start - 1, book.Pages().PageIndex[page + 1] - start)) << box;
    }
}

// Delete asks, naming the file (for an archive's book the archive); Yes puts
// the file into the trash, or deletes it where there is no trash, and the
// window shows the welcome page with no book.
TEST_F(BookCommands, DeleteAsksThenTrashesOrDeletesAndShowsTheWelcomePage)
{
    struct Case {
        const char* what;
        const char* name;
        int answer;
        bool trash;      // the desktop offers a trash
        bool goneBefore; // the file vanished before the answer
        const char* trail;
    };
    const Case cases[] = {
        {"answered No", "Kept.txt", rt::vbNo, true, false, ""},
        {"into the trash", "Tale.txt", rt::vbYes, true, false, "Moved to the trash: "},
        {"an archive's book: the archive", "Tales.zip", rt::vbYes, true, false, "Moved to the trash: "},
        {"no trash: deleted", "Plain.txt", rt::vbYes, false, false, "Deleted: "},
        {"the file is gone already", "Gone.txt", rt::vbYes, true, true, "(53)"},
    };
    WriteBytes(xdg.file("not-a-folder"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvSetting data("XDG_DATA_HOME", c.trash ? xdg.path() : xdg.file("not-a-folder/data"));
        const std::string path = Shelf() + "/" + c.name;
        if (std::string(c.name).find(".zip") != std::string::npos)
            MakeZip(path, {{"Inside.txt", "A book inside an archive, a few words long."}});
        else
            ParagraphBook(books, std::string("shelf.2024/") + c.name, 30);
        Open(path);
        const std::string caption = window->Caption();
        if (c.goneBefore) QFile::remove(QString::fromStdString(path));
        user.AnswerMsgBox(c.answer);
        window->mnuErasefile_Click();

        const Question asked = user.Asked(QuestionKind::MsgBox).back();
        EXPECT_EQ(asked.text, "Do you really want to erase " + path + " from your hard disk?");
        EXPECT_EQ(asked.style, rt::vbYesNo);
        EXPECT_EQ(asked.title, "");
        EXPECT_FALSE(window->DialogOpen());
        const bool inTrash = QFile::exists(QString::fromStdString(xdg.file("Trash/files/") + c.name));
        if (c.answer == rt::vbNo) {
            EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
            EXPECT_EQ(window->CurrentFile(), path);
            EXPECT_TRUE(window->BookLoaded());
            EXPECT_EQ(window->Caption(), caption);
            continue;
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        EXPECT_EQ(inTrash, c.trash && !c.goneBefore);
        EXPECT_NE(cSharedLogging::Instance().CurrentAction().find(c.trail), std::string::npos)
            << cSharedLogging::Instance().CurrentAction();
        EXPECT_EQ(window->CurrentFile(), "");
        EXPECT_FALSE(window->BookLoaded());
        EXPECT_EQ(window->Caption(), "Quirelle");
        EXPECT_EQ(window->lblPageNum->text(), "");
        EXPECT_FALSE(window->view->CoverVisible());
        // The boxes hold the welcome page, and no page of the deleted book turns up again.
        const QImage left = window->view->Page(0).Image(), right = window->view->Page(1).Image();
        window->ShowWelcomePage();
        EXPECT_TRUE(left == window->view->Page(0).Image() && right == window->view->Page(1).Image());
        const int64_t drawn = PageViewTestAccess::PagesDrawn(*window->view);
        window->view->NextPage();
        EXPECT_EQ(PageViewTestAccess::PagesDrawn(*window->view), drawn);
    }
}

// The welcome page prints its line on the translation files under the
// language list only while the list is there: a book hides the list for the
// rest of the run, and the welcome page after Delete leaves the line out.
TEST_F(BookCommands, TheLanguageCaptionGoesWithTheLanguageList)
{
    // The caption's line: from 250 twips above the left page's foot to the foot.
    auto captionRows = [&] {
        const QImage image = window->view->Page(0).Image().convertToFormat(QImage::Format_RGB32);
        const int from = image.height() - reader::Px(250);
        return image.copy(0, from, image.width(), image.height() - from);
    };
    ASSERT_TRUE(window->lstLanguages->isVisibleTo(window.get()));
    const QImage withList = captionRows();
    window->view->ClearPage(0);
    const QImage blank = captionRows();
    EXPECT_NE(withList, blank) << "the first start's welcome page prints the caption";

    Open(ParagraphBook(books, "shelf.2024/Tale.txt", 30));
    user.AnswerMsgBox(rt::vbYes);
    window->mnuErasefile_Click();
    ASSERT_FALSE(window->BookLoaded());
    EXPECT_FALSE(window->lstLanguages->isVisibleTo(window.get()));
    EXPECT_EQ(captionRows(), blank);
}

// Without a book Delete asks nothing.
TEST_F(BookCommands, DeleteWithoutABookAsksNothing)
{
    window->mnuErasefile_Click();
    EXPECT_TRUE(user.Asked().empty());
    EXPECT_FALSE(window->DialogOpen());
}

// Open Folder hands the book's folder to the desktop; without a book, the current folder.
TEST_F(BookCommands, OpenFolderHandsTheBooksFolderToTheDesktop)
{
    window->mnuOpenFolder_Click();
    const std::string book = Shelf() + "/Tale.txt";
    ParagraphBook(books, "shelf.2024/Tale.txt", 10);
    Open(book);
    window->mnuOpenFolder_Click();
    EXPECT_EQ(user.Opened(), (std::vector<std::string>{QDir::currentPath().toStdString() + "/./", Shelf() + "/"}));
}

// While a book loads or paginates the commands do nothing at all.
TEST_F(BookCommands, CommandsWaitForALoadOrPaginationToEnd)
{
    const std::string book = ParagraphBook(books, "Tale.txt", 20);
    Open(book);
    QGuiApplication::clipboard()->setText("left alone");
    OpenBook& open = ReaderTestAccess::Book(*window);
    const std::function<void(bool)> flags[] = {[&](bool on) { open.SetBusy(on); },
                                               [&](bool on) { OpenBookTestAccess::SetPaginating(open, on); }};
    for (const auto& flag : flags) {
        flag(true);
        window->mnuSave_Click();
        window->mnuCopyPage_Click();
        window->mnuErasefile_Click();
        window->mnuOpenFolder_Click();
        flag(false);
    }
    EXPECT_TRUE(user.Asked().empty());
    EXPECT_EQ(Clipboard(), "left alone");
    EXPECT_TRUE(window->BookLoaded());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(book)));
}
