// The stub reader started on e-book programs built in the test from the built
// stub program: what it shows, what it refuses, the entry points into its
// loader, and hostile tails after the markers.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "StubTestSupport.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "core/mSHAREDRegistry.h"
#include "engine/PageSlice.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/clsPrintPage.h"
#include "view/frmEbook.h"
#include "platform/AppPaths.h"
#include "platform/LibraryForm.h"
#include "platform/RtError.h"
#include "platform/Surface.h"
#include "reader/CommandLine.h"
#include "reader/frmSettings.h"
#include "reader/mSharedBookmarks.h"
#include "stub/EmbeddedBookLoader.h"
#include "stub/frmStubMain.h"
#include "support/BookTestAccess.h"
#include "support/EnvSetting.h"
#include "support/LogText.h"
#include "support/OtherProcess.h"
#include "support/ReaderTestAccess.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"
#include "support/WelcomePage.h"
#include "support/WindowPlace.h"

namespace {

std::string Data(const std::string& name) { return rt::DataFolder() + "/" + name; }

// The setting names of a settings file, in file order.
std::vector<std::string> Keys(const std::string& path)
{
    std::vector<std::string> keys;
    const std::string bytes = ReadBytes(path);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        if (!line.empty()) keys.push_back(line.substr(0, line.find(',')));
        start = end + 2;
    }
    return keys;
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The whole action trail as it reaches the log.
std::string Trail()
{
    cSharedLogging::Instance().WriteActionsToLog();
    return LogText();
}

// The first page shown: in two-page mode the current page is the right-hand one.
int32_t FirstShownPage(frmMain& window)
{
    const int32_t current = ReaderTestAccess::Book(window).CurrentPage();
    return ReaderTestAccess::Book(window).SinglePage() ? current : current - 1;
}

// Pixels of a page's drawing dark enough to be ink: letters, not the paper's grain.
int InkPixels(const QImage& drawing)
{
    const QImage page = drawing.convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 96) ++ink;
    return ink;
}

int InkPixels(frmMain& window, int box) { return InkPixels(window.view->Page(box).Image()); }

// A drop of one local file.
std::unique_ptr<QMimeData> FileDrop(const std::string& path)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    return data;
}

class StubReader : public StubWindowTest {
protected:
    void SetUp() override
    {
        StubWindowTest::SetUp();
        rt::SetLibraryForm(LibraryForm::Older);
        cSHAREDSettings::ResetForTests();
        ResetReaderOptions();
        mSharedBookmarks::ResetForTests();
        for (const char* name : {"Quirelle.ini", "BookMarks.ini", "log.txt"}) QFile::remove(QString::fromStdString(Data(name)));
    }

    // An e-book program named name in the test's folder, started as its own file.
    std::string Program(const std::string& name, const std::string& tail)
    {
        const std::string path = WriteProgram(dir.file(name), tail);
        stub::SetOwnProgramFileForTests(path);
        return path;
    }

    // A first start's data folder (no settings, bookmarks or History) for
    // the program of form: the reader opening readerBook from its command
    // line, or the e-book program carrying the book embedded.
    void FirstStartOf(LibraryForm form, const std::string& readerBook, const std::string& embedded)
    {
        rt::SetLibraryForm(form);
        ForgetTheDataFolder();
        if (form == LibraryForm::Older) Program("Tale", AppendedBook(embedded));
        else reader::SetProgramCommandLine("\"" + readerBook + "\"");
    }
    static void ForgetTheDataFolder()
    {
        for (const char* name : {"Quirelle.ini", "BookMarks.ini", "recent.txt"})
            QFile::remove(QString::fromStdString(Data(name)));
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Question& q : user.Asked(QuestionKind::MsgBox)) texts.push_back(q.text);
        return texts;
    }
};

const char* const kNoBook = "There is no ebook stored in this file.";
const char* const kBareStub = "Quirelle_Stub.exe is used to compile ebooks. Please run Quirelle.exe instead.";
const char* const kNotSupported = "Loading is not supported in this version.";

} // namespace

TEST_F(StubReader, EbookShowsItsBookAtPageOneWithItsCaptionAndKeepsNoBookmark)
{
    struct Case {
        std::string name;
        bool single;
    };
    for (const Case& c : {Case{"Tale", false}, Case{"Tale.exe", true}}) {
        const std::string& name = c.name;
        SCOPED_TRACE(name);
        Program(name, AppendedBook(Paragraphs(400, "embedded")));
        WriteBytes(Data("Quirelle.ini"), c.single ? "SINGLEPAGEMODE,True\r\n" : "");
        {
            frmStubMain window;
            ASSERT_TRUE(window.Form_Load());
            EXPECT_EQ(ReaderTestAccess::Book(window).SinglePage(), c.single);
            EXPECT_TRUE(Messages().empty());
            EXPECT_EQ(window.Caption(), name);
            EXPECT_TRUE(window.BookLoaded());
            EXPECT_EQ(FirstShownPage(window), 1);
            EXPECT_GT(ReaderTestAccess::Book(window).Numberpages(), 4);
            EXPECT_NE(window.BookText().find("Paragraph 17 of the embedded book"), std::string::npos);
            EXPECT_TRUE(window.CurrentFile().empty());
            EXPECT_FALSE(window.lstLanguages->isVisibleTo(&window));
            // Read on, then quit: the page is not remembered.
            window.view->NextPage();
            window.view->NextPage();
            EXPECT_GT(FirstShownPage(window), 1);
            window.mnuExit->trigger();
            EXPECT_EQ(ended, 1);
        }
        const std::vector<std::string> keys = Keys(Data("Quirelle.ini"));
        EXPECT_EQ(keys.size(), 16u);
        for (const char* kept : {"FONTNAME", "PAPERCOLOUR", "PATH", "EXTRAPARAGRAPHLINE"}) EXPECT_TRUE(Has(keys, kept)) << kept;
        for (const char* absent : {"LANGID", "LASTUSEDFILE", "AUTOLOADMOSTRECENT", "SENTENCESPACINGPERCENT"})
            EXPECT_FALSE(Has(keys, absent)) << absent;
        EXPECT_EQ(ReadBytes(Data("BookMarks.ini")).find("TALE"), std::string::npos);

        frmStubMain again;
        ASSERT_TRUE(again.Form_Load());
        EXPECT_EQ(FirstShownPage(again), 1);
        ended = 0;
    }
}

TEST_F(StubReader, StartUpHidesTheCommandsThatNeedOtherFiles)
{
    Program("Tale", AppendedBook("A short book."));
    frmStubMain window;
    ASSERT_TRUE(window.Form_Load());
    EXPECT_TRUE(window.cmdLoad->isHidden());
    EXPECT_FALSE(window.cmdExit->isHidden());
    for (QAction* hidden : {window.mnuLoad, window.mnuFile->menuAction(), window.mnuHelp, window.mnuEbook})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    for (QAction* kept : {window.mnuSelectFont, window.mnuGoto, window.mnuFormat->menuAction(), window.mnuToggleBar})
        EXPECT_TRUE(kept->isVisible()) << kept->text().toStdString();
    EXPECT_EQ(window.mnuExit->text(), "Quit");
    // The language submenu keeps its two designed items; with no language
    // list behind them, choosing one changes nothing.
    ASSERT_EQ(window.mnuSetLang.size(), 2u);
    EXPECT_EQ(window.mnuSetLang[0]->text(), "English");
    EXPECT_EQ(window.mnuSetLang[1]->text(), QString::fromUtf8("Espa\u00F1ol"));
    EXPECT_EQ(window.mnuLanguage->actions(), (QList<QAction*>{window.mnuSetLang[0], window.mnuSetLang[1]}));
    EXPECT_TRUE(window.mnuLanguage->menuAction()->isVisible());
    for (QAction* item : window.mnuSetLang) item->trigger();
    EXPECT_EQ(window.lstLanguages->count(), 0);
    EXPECT_EQ(Trail().find("mnuSetLang_Click"), std::string::npos);
    // No file types are registered by an e-book.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(xdg.file("applications"))));
    const std::string log = LogText();
    for (const char* line : {"Startup", "Setting temp folder to ", "Showing splash", "Loading Textures", "Scanning fonts",
                             "Reading settings", "Drawing blank book", "Attempting to load Tale", "Loading from: ",
                             "Reading Book", "Converting book", "Reindexing file", "Startup complete"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("Registering File Extensions"), std::string::npos);
}

TEST_F(StubReader, WithTwoAppendedBooksTheFirstShows)
{
    Program("Two", AppendedBook(Paragraphs(30, "first")) + AppendedBook(Paragraphs(30, "second")));
    frmStubMain window;
    ASSERT_TRUE(window.Form_Load());
    EXPECT_TRUE(window.BookLoaded());
    const std::string& text = window.BookText();
    EXPECT_EQ(text.find("Paragraph 1 of the first book"), text.find("Paragraph"));
    EXPECT_NE(text.find("Paragraph 30 of the first book"), std::string::npos);
}

TEST_F(StubReader, TheBareStubRefusesToRunAndARenamedOneHasNoBook)
{
    for (const std::string name : {"Quirelle_Stub", "QUIRELLE_STUB.exe", " quirelle_stub.EXE"}) {
        SCOPED_TRACE(name);
        const size_t before = Messages().size();
        Program(name, "");
        frmStubMain window;
        EXPECT_FALSE(window.Form_Load());
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Messages().back(), kBareStub);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Data("Quirelle.ini"))));
    }

    const size_t before = Messages().size();
    Program("Renamed", "");
    frmStubMain window;
    EXPECT_TRUE(window.Form_Load());
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), kNoBook);
    EXPECT_FALSE(window.BookLoaded());
    EXPECT_TRUE(ShowsWelcomePage(window.view->Page(ReaderTestAccess::Book(window).SinglePage() ? 0 : 1)));
    EXPECT_TRUE(window.lstLanguages->isVisibleTo(&window));
    EXPECT_EQ(window.Caption(), "Quirelle");
}

TEST_F(StubReader, CorruptEmbeddedBooksGiveTheirFailureOnThePageAndNeverStopTheStart)
{
    const std::string compiled = Compiled(Paragraphs(60, "cut"));
    std::string garbage;
    for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
    struct Case {
        const char* name;
        std::string tail;
        bool error5;
    };
    const Case cases[] = {
        {"header without book marker", HeaderMarker() + "\r\nheader line\r\n" + compiled, true},
        {"book cut short", HeaderMarker() + BookMarker() + compiled.substr(0, compiled.size() / 3), false},
        {"book cut to nothing", HeaderMarker() + BookMarker(), false},
        {"garbage after the marker", HeaderMarker() + BookMarker() + garbage, false},
    };

    // The welcome page as it stands without any failure printed on it.
    Program("Plain", "");
    QImage clean;
    {
        frmStubMain window;
        ASSERT_TRUE(window.Form_Load());
        clean = window.view->Page(0).Image().copy();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cSharedLogging::Instance().ResetForTests();
        Program("Broken", c.tail);
        frmStubMain window;
        ASSERT_TRUE(window.Form_Load());
        EXPECT_EQ(window.mnuExit->text(), "Quit");
        if (!c.error5) continue;
        EXPECT_FALSE(window.BookLoaded());
        const std::string description = rt::DescriptionFor(5);
        const std::string trail = Trail();
        EXPECT_NE(trail.find("5-" + description + " in LoadFile of module frmMain"), std::string::npos);
        EXPECT_NE(trail.find("5-" + description + " in sub form_load of module frmMain"), std::string::npos);
        EXPECT_NE(window.view->Page(0).Image(), clean);
        EXPECT_NE(LogText().find("Startup complete"), std::string::npos);
    }
}

TEST_F(StubReader, DropsAndReloadsFollowTheEmbeddedLoader)
{
    Program("Tale", AppendedBook(Paragraphs(200, "embedded")));
    frmStubMain window;
    ASSERT_TRUE(window.Form_Load());
    const std::string shown = window.BookText();

    // Without a current file nothing reloads: Load says so, the options only flip.
    const std::vector<std::function<void()>> noReload = {
        [&] { window.view->Form_KeyUp(Qt::Key_L, Qt::ControlModifier); },
        [&] { window.view->Form_KeyUp(Qt::Key_L, Qt::NoModifier); },
        [&] { window.mnuLoad->trigger(); },
        [&] { window.cmdLoad->click(); },
    };
    for (const auto& command : noReload) {
        const size_t before = Messages().size();
        command();
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Messages().back(), kNotSupported);
    }
    const bool reformat = Options().Reformat;
    window.mnuFormatting->trigger();
    window.mnuSmartQuotes->trigger();
    EXPECT_NE(Options().Reformat, reformat);
    EXPECT_EQ(window.mnuFormatting->isChecked(), Options().Reformat);
    EXPECT_TRUE(Options().SmartQuotes);
    EXPECT_EQ(window.BookText(), shown);
    EXPECT_EQ(Messages().size(), 4u);

    // A program file and a picture are no books.
    for (const char* refused : {"Other.exe", "cover.JPG"}) {
        const size_t before = Messages().size();
        window.Page_OLEDragDrop(0, FileDrop(dir.file(refused)).get());
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_EQ(Messages().back(), "Cannot load that type of file");
        EXPECT_TRUE(window.CurrentFile().empty());
    }

    // A text file holds no e-book, yet it becomes the current file that Ctrl+L retries.
    WriteBytes(dir.file("notes.txt"), "Plain notes.");
    window.Page_OLEDragDrop(0, FileDrop(dir.file("notes.txt")).get());
    EXPECT_EQ(Messages().back(), kNoBook);
    EXPECT_EQ(window.CurrentFile(), dir.file("notes.txt"));
    EXPECT_EQ(window.BookText(), shown);
    EXPECT_EQ(window.Caption(), "Tale");
    const size_t before = Messages().size();
    window.view->Form_KeyUp(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), kNoBook);

    // A dropped file that carries an e-book is shown; a file name without a dot passes.
    WriteProgram(dir.file("Other"), AppendedBook(Paragraphs(50, "dropped")));
    window.Page_OLEDragDrop(0, FileDrop(dir.file("Other")).get());
    EXPECT_EQ(window.Caption(), "Other");
    EXPECT_NE(window.BookText().find("Paragraph 3 of the dropped book"), std::string::npos);
    EXPECT_EQ(FirstShownPage(window), 1);
    EXPECT_EQ(window.CurrentFile(), dir.file("Other"));

    // At exit the dropped file keeps its bookmark; the program's own file none.
    window.mnuExit->trigger();
    const std::string bookmarks = ReadBytes(Data("BookMarks.ini"));
    EXPECT_NE(bookmarks.find("OTHER,"), std::string::npos);
    EXPECT_EQ(bookmarks.find("TALE"), std::string::npos);
}

TEST_F(StubReader, DeveloperModeShowsTheBuildersBookAndKeepsTheBuilderCommand)
{
    EnvSetting developer("QUIRELLE_DEVELOPER", std::string("1"));
    TempDir program;
    CopyTextLibrary(program.path());
    rt::SetProgramFolder(program.path());
    WriteProgram(program.file("NewBook"), AppendedBook(Paragraphs(20, "developer")));
    Program("Tale", AppendedBook(Paragraphs(20, "own")));

    frmStubMain window;
    ASSERT_TRUE(window.Form_Load());
    EXPECT_EQ(window.Caption(), "NewBook");
    EXPECT_NE(window.BookText().find("of the developer book"), std::string::npos);
    EXPECT_TRUE(window.mnuEbook->isVisible());
}

TEST_F(StubReader, WithoutTheTextLibraryTheStubEnds)
{
    TempDir empty;
    rt::SetProgramFolder(empty.path());
    Program("Tale", AppendedBook("A book."));
    frmStubMain window;
    EXPECT_FALSE(window.Form_Load());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Markstrip.dll is required. This DLL is contained in the Quirelle installer at https://quirelle.example.org");
    EXPECT_EQ(LogText().find("Setting temp folder"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Data("Quirelle.ini"))));
}

// Random bytes after the markers: each load ends, shown or failed, and the
// window stays usable. A fixed seed keeps every run the same.
TEST_F(StubReader, FuzzedTailsNeverCrashTheLoader)
{
    Program("Tale", AppendedBook(Paragraphs(20, "steady")));
    frmStubMain window;
    ASSERT_TRUE(window.Form_Load());
    const std::string compiled = Compiled(Paragraphs(40, "fuzzed"));

    std::mt19937 random(20261212);
    auto bytes = [&](size_t count) {
        std::string out(count, '\0');
        for (char& c : out) c = static_cast<char>(random() & 0xFF);
        return out;
    };
    const std::string file = dir.file("fuzz.qrtxt");
    int shown = 0;
    for (int round = 0; round < 150; ++round) {
        std::string tail;
        switch (round % 3) {
        case 0: // anything after the header marker
            tail = HeaderMarker() + bytes(random() % 600);
            break;
        case 1: // anything after both markers
            tail = HeaderMarker() + BookMarker() + bytes(random() % 3000);
            break;
        default: { // a real book with some bytes changed, perhaps cut short
            std::string book = compiled;
            for (int n = random() % 20; n >= 0; --n) book[random() % book.size()] = static_cast<char>(random() & 0xFF);
            book.resize(random() % (book.size() + 1));
            tail = HeaderMarker() + BookMarker() + book + bytes(random() % 40);
        }
        }
        WriteBytes(file, tail);
        // A failure is allowed: it is recorded and reaches the caller.
        try {
            window.LoadFile(file);
            ++shown;
        } catch (const rt::RtError&) {
        }
        EXPECT_FALSE(window.Busy()) << "round " << round;
        EXPECT_FALSE(window.Paginating()) << "round " << round;
    }
    EXPECT_GT(shown, 0);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
    // The window still turns pages and takes the next book.
    WriteBytes(file, AppendedBook(Paragraphs(30, "last")));
    window.LoadFile(file);
    EXPECT_NE(window.BookText().find("Paragraph 30 of the last book"), std::string::npos);
    EXPECT_EQ(FirstShownPage(window), 1);
}

// An e-book program's window is put wholly on the screen's available area,
// centred on it, wherever it stood before it was first shown.
TEST_F(StubReader, TheWindowOpensWhollyOnTheScreen)
{
    Program("Tale", AppendedBook(Paragraphs(40, "placed")));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    frmStubMain window;
    window.move(area.left(), area.bottom() - 40);
    ASSERT_TRUE(window.Form_Load());
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.BookLoaded());
    EXPECT_TRUE(CentredWhollyOnScreen(window));
}

// The e-book's settings dialog: the paper sheets as thumbnails, no line
// spacing and no backdrop; a new border paginates the book again.
TEST_F(StubReader, SettingsDialogHasNoSpacingAndPaginatesForANewBorder)
{
    Program("Tale", AppendedBook(Paragraphs(60, "only")));
    frmStubMain window;
    ASSERT_TRUE(window.Form_Load());
    ASSERT_TRUE(window.BookLoaded());
    const int64_t paginations = ReaderTestAccess::Book(window).Paginations();
    bool sheets = false, spacing = true, backdrop = true;
    user.AnswerModal([&](QDialog& shown) {
        auto& d = static_cast<frmSettings&>(shown);
        sheets = !d.picTexture[0]->pixmap().isNull() && !d.picTexture[3]->pixmap().isNull();
        spacing = d.Frame5->isVisible();
        backdrop = d.chkBlankDesktop->isVisible();
        d.txtRightBorder->setText("900");
        d.cmdOK->click();
    });
    window.cmdPageSetup->click();
    EXPECT_TRUE(sheets);
    EXPECT_FALSE(spacing);
    EXPECT_FALSE(backdrop);
    EXPECT_EQ(ReaderTestAccess::Book(window).Paginations() - paginations, 1);
    EXPECT_EQ(ReaderTestAccess::Book(window).RightBorder(), 900);
    // The store takes the look from the book as the program saves its settings.
    window.StoreSettings();
    cSHAREDSettings& store = cSHAREDSettings::Instance();
    EXPECT_EQ(rt::CDbl(store.sGet("RightBorder")), 900);
    EXPECT_TRUE(store.IsSettingPresent("PageSweepWidth"));
    EXPECT_FALSE(store.IsSettingPresent("SentenceSpacingPercent"));
    EXPECT_FALSE(store.IsSettingPresent("BlankDesktop"));
}

// The e-book that "Create ebook" writes, started for the first time with an
// empty data folder and again with the settings its first run stored, in both
// page modes: the first page shows with its text as the window comes up, and
// turning shows the next pages' text.
TEST_F(StubReader, TheBuildersEbookShowsItsFirstPageAtEveryStart)
{
    TempDir program;
    CopyTextLibrary(program.path());
    WriteProgram(program.file("Quirelle_Stub"), "");
    rt::SetProgramFolder(program.path());
    WriteBytes(program.file("Tale.txt"), "source");
    {
        frmEbook builder;
        builder.QuirelleLoadedFile = program.file("Tale.txt");
        builder.QuirelleLoadedContent = Paragraphs(150, "built");
        builder.Form_Load();
        builder.cmdCreate_Click();
        ASSERT_EQ(builder.picProgress->property("text").toString(), "Compile Successful");
    }
    stub::SetOwnProgramFileForTests(program.file("NewBook"));

    for (const bool single : {false, true}) {
        QFile::remove(QString::fromStdString(Data("Quirelle.ini")));
        if (single) WriteBytes(Data("Quirelle.ini"), "SINGLEPAGEMODE,True\r\n");
        for (const char* start : {"first start", "second start"}) {
            SCOPED_TRACE(std::string(single ? "one page, " : "two pages, ") + start);
            cSHAREDSettings::ResetForTests();
            ResetReaderOptions();
            frmStubMain window;
            ASSERT_TRUE(window.Form_Load());
            // As the program does: the window shows once start-up is over.
            window.show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(window.BookLoaded());
            EXPECT_EQ(ReaderTestAccess::Book(window).SinglePage(), single);
            EXPECT_EQ(FirstShownPage(window), 1);
            EXPECT_GT(ReaderTestAccess::Book(window).Numberpages(), 6);
            const int boxes = single ? 1 : 2;
            for (int box = 0; box < boxes; ++box) EXPECT_GT(InkPixels(window, box), 200) << "box " << box;
            window.view->NextPage();
            QCoreApplication::processEvents();
            EXPECT_EQ(FirstShownPage(window), single ? 2 : 3);
            for (int box = 0; box < boxes; ++box) EXPECT_GT(InkPixels(window, box), 200) << "turned, box " << box;
            window.mnuExit->trigger();
        }
    }
}

namespace {

// The window resized as the window manager does it.
void ResizeWindow(frmMain& window, QSize size)
{
    const QSize old = window.size();
    window.resize(size);
    QResizeEvent event(window.size(), old);
    QCoreApplication::sendEvent(&window, &event);
    QCoreApplication::processEvents();
}

// The deferred relayout, run as the timer's tick runs it once the size is still.
void Settle(frmMain& window)
{
    for (int tick = 0; tick < 3 && window.TimerRunResize->isActive(); ++tick) window.TimerRunResize_Timer();
    ASSERT_FALSE(window.TimerRunResize->isActive());
}

// A page as the reader sees it: how many lines the page renderer lays it out
// in, and the text of those lines that fit whole into the page box.
struct SeenPage {
    int32_t lines = 0;
    std::string text;
};

SeenPage Seen(frmMain& window, int32_t page)
{
    OpenBook& book = ReaderTestAccess::Book(window);
    if (page == 1 && book.CoverShown()) return {};
    Surface& box = window.view->Page(0).surface();
    PageFormat f;
    f.Text = engine::LaidOutPageText(book.BookText(), book.Pages(), page);
    f.TextGoesOn = page < book.Numberpages();
    f.Justify = book.Justify() ? -1 : 0;
    f.Indent = book.Indented() ? -1 : 0;
    f.LineWidth = book.PageTextWidth();
    f.LeftX = book.LeftBorder();
    f.TopY = book.TopBorder();
    f.LinesPerPage = book.LinesPerPage();
    f.LineHeight = book.LineHeight();
    f.ExtraLineSpacing = book.ExtraLineSpacing();
    clsPrintPage printer;
    printer.LayOut(f, box, book.WidthTables());
    // Line i is drawn from TopY + (i - 1) line heights, its spacing below it.
    const int32_t fitting =
        static_cast<int32_t>((box.ScaleHeight() - book.TopBorder() + book.ExtraLineSpacing()) / book.LineHeight());
    SeenPage seen;
    seen.lines = printer.LineCount();
    const int32_t shown = std::min({seen.lines, fitting, static_cast<int32_t>(printer.Lines().size()) - 1});
    for (int32_t i = 1; i <= shown; ++i)
        seen.text += clsPrintPage::Cleaned(printer.Lines()[static_cast<size_t>(i)]) + " ";
    return seen;
}

// Blanks and line ends run together into one blank.
std::string Words(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        if (!blank) out.push_back(c);
        else if (!out.empty() && out.back() != ' ') out.push_back(' ');
    }
    return out;
}

} // namespace

// The e-book program's window laid out again, in both page modes: a resize
// larger and smaller waits until the size is still, then paginates the book
// for the new page, as a font change and new page borders do. Each time the
// passage shown before is shown after, the pages shown hold text, every
// paragraph of the book is seen whole by turning from the first page to the
// last, no page holds more lines than its box shows, and each page but the
// last is filled.
TEST_F(StubReader, ARelayoutPaginatesForTheNewPageAndKeepsThePassageShown)
{
    const std::string text = Paragraphs(150, "relaid");
    Program("Tale", AppendedBook(text));
    // The passage kept: the place a bookmark jump went to.
    struct Relayout {
        const char* name;
        std::function<void(frmStubMain&)> run;
        int morePages; // the pages it makes: 1 more, -1 fewer
    };
    const Relayout relayouts[] = {
        {"a larger window", [](frmStubMain& w) { ResizeWindow(w, QSize(780, 570)); }, -1},
        {"a smaller window", [](frmStubMain& w) { ResizeWindow(w, QSize(640, 420)); }, 1},
        {"a larger font", [](frmStubMain& w) { w.view->cmdBiggerFont_Click(); }, 1},
        {"wider page borders", [this](frmStubMain& w) {
             user.AnswerModal([](QDialog& shown) {
                 auto& d = static_cast<frmSettings&>(shown);
                 d.txtLeftBorder->setText("1000");
                 d.txtTopBorder->setText("1000");
                 d.cmdOK->click();
             });
             w.cmdPageSetup->click();
         }, 1},
    };
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "one page" : "two pages");
        cSHAREDSettings::ResetForTests();
        ResetReaderOptions();
        // A window that can be made smaller than it starts.
        WriteBytes(Data("Quirelle.ini"), std::string(single ? "SINGLEPAGEMODE,True\r\n" : "") +
                                             "WINWIDTH,11000\r\nWINHEIGHT,8000\r\nSINGLEWINWIDTH,11000\r\n"
                                             "SINGLEWINHEIGHT,8000\r\n");
        frmStubMain window;
        ASSERT_TRUE(window.Form_Load());
        window.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.BookLoaded());
        ASSERT_GT(window.width(), 700);
        Options().InstantPageTurn = true;
        OpenBook& book = ReaderTestAccess::Book(window);
        const int boxes = single ? 1 : 2;
        for (const Relayout& relayout : relayouts) {
            SCOPED_TRACE(relayout.name);
            // A passage inside the book, gone to by a bookmark jump.
            const int32_t passage = book.Pages().PageIndex[static_cast<size_t>(book.Numberpages() / 2)] + 5;
            OpenBookTestAccess::PassedPage(book, passage);
            QCoreApplication::processEvents();
            const int32_t pagesBefore = book.Numberpages();
            const int64_t paginations = book.Paginations();
            relayout.run(window);
            // A resize is laid out again only once the size is still.
            if (window.TimerRunResize->isActive()) {
                EXPECT_EQ(book.Paginations(), paginations);
            }
            Settle(window);
            EXPECT_EQ(book.Paginations(), paginations + 1);
            const int32_t pages = book.Numberpages();
            EXPECT_EQ(pages > pagesBefore ? 1 : -1, relayout.morePages) << pagesBefore << " pages, then " << pages;
            const int32_t first = FirstShownPage(window);
            const int32_t at = book.Whichpage(passage);
            EXPECT_TRUE(at == first || (!single && at == first + 1)) << "passage on page " << at << ", shown " << first;
            for (int box = 0; box < boxes; ++box) EXPECT_GT(InkPixels(window, box), 200) << "box " << box;

            // Read from the first page to the last.
            book.cReindex_PassedPage(1);
            QCoreApplication::processEvents();
            std::set<int32_t> turnedTo;
            std::string read;
            for (int32_t last = 0; FirstShownPage(window) > last;) {
                last = FirstShownPage(window);
                for (int32_t p = last; p < last + boxes && p <= pages; ++p) {
                    turnedTo.insert(p);
                    const SeenPage seen = Seen(window, p);
                    read += seen.text;
                    EXPECT_LE(seen.lines, book.LinesPerPage()) << "page " << p;
                    if (p < pages && !(p == 1 && book.CoverShown())) {
                        EXPECT_GE(seen.lines, book.LinesPerPage() - 1) << "page " << p << " of " << pages;
                    }
                }
                window.view->NextPage();
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(turnedTo.size(), static_cast<size_t>(pages));
            const std::string words = Words(read);
            size_t from = 0;
            for (size_t at = 0, end; (end = text.find("\r\n\r\n", at)) != std::string::npos; at = end + 4) {
                const std::string paragraph = Words(text.substr(at, end - at));
                const size_t found = words.find(paragraph, from);
                ASSERT_NE(found, std::string::npos) << paragraph << " is not seen whole";
                from = found + paragraph.size();
            }
        }
        window.mnuExit->trigger();
    }
}

namespace {

// Events run until no relayout waits and no load or pagination runs.
void SettleAll(frmMain& window)
{
    QElapsedTimer clock;
    clock.start();
    while ((window.TimerRunResize->isActive() || ReaderTestAccess::Book(window).Paginating() || window.Busy()) &&
           clock.elapsed() < 20000)
        QTest::qWait(20);
    QCoreApplication::processEvents();
}

// A new window of the reader or (older) the e-book program, 700 x 500, from
// the settings on disk, started, shown and settled; none when its start failed.
std::unique_ptr<frmMain> StartSettled(bool older)
{
    cSHAREDSettings::ResetForTests();
    ResetReaderOptions();
    mSharedBookmarks::ResetForTests();
    std::unique_ptr<frmMain> window;
    if (older) window = std::make_unique<frmStubMain>();
    else window = std::make_unique<frmMain>();
    window->resize(700, 500);
    if (!window->Form_Load()) return nullptr;
    window->show();
    QCoreApplication::processEvents();
    SettleAll(*window);
    return window;
}

// What the settings dialog's OK could change, each as the program holds it:
// the values OK commits and stores, the page layout, and the pages drawn.
struct Shown {
    std::map<std::string, std::string> values;
    std::vector<QImage> boxes;
    // A pixel of the paper, in the top left margin of the first page box.
    QRgb paper = 0;
};

Shown Look(frmMain& window)
{
    const ReaderOptions& o = Options();
    OpenBook& book = ReaderTestAccess::Book(window);
    Shown shown;
    auto put = [&](const char* name, auto value) {
        std::ostringstream text;
        text << value;
        shown.values[name] = text.str();
    };
    put("PaperColour", book.PaperColour());
    put("InkColour", book.InkColour());
    put("HLColour", book.Paper().HighlightColour);
    put("PNColour", book.Paper().PageNumberColour);
    put("TextureNum", book.TextureNum());
    put("PageSweepWidth", o.PageSweepWidth);
    put("InstantPageTurn", o.InstantPageTurn);
    put("SinglePageMode", book.SinglePage());
    put("LeftBorder", book.LeftBorder());
    put("RightBorder", book.RightBorder());
    put("TopBorder", book.TopBorder());
    put("BottomBorder", book.BottomBorder());
    put("SentenceSpacingPercent", book.SentenceSpacingPercent());
    put("BlankDesktop", book.BlankDesktop());
    put("Numberpages", book.Numberpages());
    put("FirstShownPage", FirstShownPage(window));
    const int boxes = book.SinglePage() ? 1 : 2;
    for (int box = 0; box < boxes; ++box)
        shown.boxes.push_back(window.view->Page(box).Image().convertToFormat(QImage::Format_RGB32));
    if (!shown.boxes.empty() && !shown.boxes[0].isNull())
        shown.paper = shown.boxes[0].pixel(3, 3);
    return shown;
}

std::string Rgb(QRgb pixel)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", qRed(pixel), qGreen(pixel), qBlue(pixel));
    return text;
}

void ExpectSame(const Shown& before, const Shown& after)
{
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(Rgb(after.paper), Rgb(before.paper)) << "the paper's colour";
    ASSERT_EQ(after.boxes.size(), before.boxes.size());
    for (size_t box = 0; box < before.boxes.size(); ++box)
        EXPECT_TRUE(after.boxes[box] == before.boxes[box]) << "page box " << box << " is drawn otherwise";
}

} // namespace

// Settings, then OK with nothing changed, changes nothing: not the values OK
// commits and stores, not the layout (no new pagination), not one pixel of
// the pages drawn, and not the next start from the settings the exit stores.
// The e-book program's own cream sheet (Paper1) stays cream: OK used to
// store the reader's default texture number 1, the grey sheet, which it then
// loaded. The reader's settings go the same way.
TEST_F(StubReader, SettingsOkWithNothingChangedChangesNothing)
{
    const std::string book = dir.file("Book.txt");
    WriteBytes(book, Paragraphs(80, "plain"));
    struct Case {
        const char* name;
        LibraryForm form;
        std::string settings; // Quirelle.ini before the first start
    };
    const Case cases[] = {
        {"e-book, first start", LibraryForm::Older, ""},
        {"e-book, parchment sheet, one page", LibraryForm::Older, "TEXTURENUM,2\r\nSINGLEPAGEMODE,True\r\n"},
        {"e-book, plain paper in colours", LibraryForm::Older,
         "TEXTURENUM,-1\r\nPAPERCOLOUR,12640511\r\nINKCOLOUR,4210752\r\nINSTANTPAGETURN,True\r\n"},
        {"e-book, own borders and sweep", LibraryForm::Older,
         "LEFTBORDER,612.5\r\nTOPBORDER,450\r\nPAGESWEEPWIDTH,900\r\n"},
        {"reader, first start", LibraryForm::Current, ""},
        {"reader, plain paper, one page", LibraryForm::Current, "TEXTURENUM,-1\r\nSINGLEPAGEMODE,True\r\n"},
        {"reader, own borders and spacing", LibraryForm::Current,
         "TEXTURENUM,3\r\nLEFTBORDER,612.5\r\nSENTENCESPACINGPERCENT,25\r\nPAGESWEEPWIDTH,900\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool older = c.form == LibraryForm::Older;
        FirstStartOf(c.form, book, Paragraphs(80, "embedded"));
        if (!c.settings.empty()) WriteBytes(Data("Quirelle.ini"), c.settings);
        auto start = [&] { return StartSettled(older); };

        Shown before;
        {
            std::unique_ptr<frmMain> window = start();
            ASSERT_TRUE(window);
            ASSERT_TRUE(window->BookLoaded());
            before = Look(*window);
            const int64_t paginations = ReaderTestAccess::Book(*window).Paginations();
            const size_t asked = user.Asked().size();
            user.AnswerModal([](QDialog& shown) { static_cast<frmSettings&>(shown).cmdOK->click(); });
            window->cmdPageSetup->click();
            SettleAll(*window);
            ASSERT_EQ(user.Asked().size(), asked + 1) << "only the dialog was shown";
            EXPECT_EQ(ReaderTestAccess::Book(*window).Paginations(), paginations) << "no new pagination";
            ExpectSame(before, Look(*window));
            window->mnuExit->trigger();
        }
        // The next start, from the settings the exit stored, shows the same.
        {
            std::unique_ptr<frmMain> window = start();
            ASSERT_TRUE(window);
            ASSERT_TRUE(window->BookLoaded());
            SCOPED_TRACE("the next start");
            ExpectSame(before, Look(*window));
            window->mnuExit->trigger();
        }
        EXPECT_TRUE(Messages().empty());
        reader::SetProgramCommandLine("");
        stub::SetOwnProgramFileForTests("");
    }
}

namespace {

// What the shown page boxes put on the screen, one picture per paint, in
// the order painted.
class PaintedFrames : public QObject {
public:
    PaintedFrames(frmMain& window, int boxes)
    {
        for (int box = 0; box < boxes; ++box) window.view->Page(box).installEventFilter(this);
    }
    struct Frame {
        int box;
        QImage shown;
    };
    std::vector<Frame> frames;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = dynamic_cast<PageBox*>(watched);
        if (event->type() != QEvent::Paint || !box || grabbing_) return false;
        // The box painted once more, into a picture: what this paint shows.
        grabbing_ = true;
        frames.push_back({box->Index(), box->grab().toImage().convertToFormat(QImage::Format_RGB32)});
        grabbing_ = false;
        return false;
    }

private:
    bool grabbing_ = false;
};

// As a dialog goes, the window under it is painted again at once where the
// dialog covered it, as a window system may have it painted.
class ExposedAsItHides : public QObject {
public:
    ExposedAsItHides(QWidget& dialog, QWidget& under) : under_(under) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) under_.repaint();
        return false;
    }

private:
    QWidget& under_;
};

// The top left corner of a page's drawing, inside every border: the paper alone.
QImage PaperCorner(const QImage& drawing) { return drawing.copy(0, 0, 12, 12); }

} // namespace

// A look chosen in the settings dialog (a texture alone, or a border, the
// paper's colour and a texture together) reaches the pages shown at once:
// from OK on, every frame the page boxes paint, as the dialog goes and while
// a new border's pagination runs, shows the page's text on the new paper, in
// the e-book program and in the reader.
TEST_F(StubReader, ALookChangeDrawsOnlyTheNewLookWithTheText)
{
    const std::string bookFile = dir.file("Book.txt");
    WriteBytes(bookFile, Paragraphs(150, "plain"));
    struct Case {
        const char* name;
        LibraryForm form;
        bool borderAndPaper; // else the texture alone
    };
    const Case cases[] = {
        {"e-book, border, paper and texture", LibraryForm::Older, true},
        {"e-book, texture alone", LibraryForm::Older, false},
        {"reader, border, paper and texture", LibraryForm::Current, true},
        {"reader, texture alone", LibraryForm::Current, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool older = c.form == LibraryForm::Older;
        FirstStartOf(c.form, bookFile, Paragraphs(150, "embedded"));
        std::unique_ptr<frmMain> window = StartSettled(older);
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->BookLoaded());
        OpenBook& book = ReaderTestAccess::Book(*window);
        // A spread inside the book.
        OpenBookTestAccess::PassedPage(book, book.Pages().PageIndex[static_cast<size_t>(book.Numberpages() / 2)] + 5);
        QCoreApplication::processEvents();
        const int boxes = book.SinglePage() ? 1 : 2;
        const int texture = book.TextureNum() == 2 ? 3 : 2;
        const int64_t paginations = book.Paginations();
        const QImage oldPaper = PaperCorner(window->view->Page(0).Image().convertToFormat(QImage::Format_RGB32));
        std::unique_ptr<PaintedFrames> painted;
        user.AnswerModal([&](QDialog& shown) {
            auto& d = static_cast<frmSettings&>(shown);
            d.picTexture_Click(texture);
            if (c.borderAndPaper) {
                d.HSRed->setValue((d.HSRed->value() + 128) % 256);
                d.txtLeftBorder->setText("1000");
            }
            const ExposedAsItHides exposed(d, *window);
            painted = std::make_unique<PaintedFrames>(*window, boxes);
            d.cmdOK->click();
        });
        window->cmdPageSetup->click();
        SettleAll(*window);
        ASSERT_TRUE(painted);
        EXPECT_EQ(book.TextureNum(), texture);
        EXPECT_EQ(book.Paginations() - paginations, c.borderAndPaper ? 1 : 0);
        std::vector<QImage> paper;
        for (int box = 0; box < boxes; ++box)
            paper.push_back(PaperCorner(window->view->Page(box).Image().convertToFormat(QImage::Format_RGB32)));
        EXPECT_FALSE(paper[0] == oldPaper) << "the new look has another paper";
        ASSERT_FALSE(painted->frames.empty());
        for (size_t f = 0; f < painted->frames.size(); ++f) {
            const PaintedFrames::Frame& frame = painted->frames[f];
            EXPECT_GT(InkPixels(frame.shown), 200) << "frame " << f << " of box " << frame.box << " shows no text";
            EXPECT_TRUE(PaperCorner(frame.shown) == paper[static_cast<size_t>(frame.box)])
                << "frame " << f << " of box " << frame.box << " shows the old paper";
        }
        painted.reset();
        window->mnuExit->trigger();
        window.reset();
        reader::SetProgramCommandLine("");
        stub::SetOwnProgramFileForTests("");
    }
    EXPECT_TRUE(Messages().empty());
}

// Font + and Font - in the reader and in the e-book program, in both page
// modes, with the bar as the program starts and toggled: a run of steps with
// no turn between them keeps the first line of the page shown first when the
// run began (in two-page mode the left-hand page), each step shows the page
// or spread that holds it, and four steps up and four down come back to the
// same pages. Hiding or showing the bar within a run keeps the same line. A
// turn begins a new run: a step up and one down come back to the pages
// turned to.
TEST_F(StubReader, FontStepsKeepTheLineTheirRunBeganOn)
{
    // Long paragraphs, so that pages begin inside them.
    std::string text;
    for (int paragraph = 1; paragraph <= 120; ++paragraph) {
        for (int word = 1; word <= 90; ++word)
            text += "p" + std::to_string(paragraph) + "w" + std::to_string(word) + (word % 9 == 0 ? "s, " : " ");
        text += "end.\r\n\r\n";
    }
    const std::string book = dir.file("Book.txt");
    WriteBytes(book, text);
    Program("Tale", AppendedBook(text));
    struct Step {
        int turns; // spreads turned before the step: a new run
        std::function<void(frmMain&)> run;
        const char* name;
        bool back; // the run's font and bar are back: its first pages are shown
    };
    const auto bigger = [](frmMain& w) { w.cmdBiggerFont->click(); };
    const auto smaller = [](frmMain& w) { w.cmdSmallerFont->click(); };
    const auto bar = [](frmMain& w) { w.Picture1_Click(); };
    const Step steps[] = {
        {6, bigger, "Font +", false},
        {0, bigger, "Font +", false},
        {0, bigger, "Font +", false},
        {0, bigger, "Font +", false},
        {0, smaller, "Font -", false},
        {0, smaller, "Font -", false},
        {0, smaller, "Font -", false},
        {0, smaller, "Font -", true},
        {1, bigger, "Font +", false},
        {0, smaller, "Font -", true},
        {1, bigger, "Font +", false},
        {0, bar, "the bar", false},
        {0, smaller, "Font -", false},
        {0, bar, "the bar", false},
    };
    for (const LibraryForm form : {LibraryForm::Current, LibraryForm::Older}) {
        const bool older = form == LibraryForm::Older;
        rt::SetLibraryForm(form);
        reader::SetProgramCommandLine(older ? "" : "\"" + book + "\"");
        for (const bool single : {false, true}) {
            for (const bool toggleBar : {false, true}) {
                SCOPED_TRACE(std::string(older ? "e-book" : "reader") + (single ? ", one page" : ", two pages") +
                             (toggleBar ? ", the bar toggled" : ""));
                ForgetTheDataFolder();
                if (single) WriteBytes(Data("Quirelle.ini"), "SINGLEPAGEMODE,True\r\n");
                std::unique_ptr<frmMain> window = StartSettled(older);
                ASSERT_TRUE(window);
                ASSERT_TRUE(window->BookLoaded());
                Options().InstantPageTurn = true;
                OpenBook& opened = ReaderTestAccess::Book(*window);
                if (toggleBar) {
                    const bool hidden = window->BarHidden();
                    window->Picture1_Click();
                    SettleAll(*window);
                    ASSERT_NE(window->BarHidden(), hidden);
                }
                ASSERT_GT(opened.Numberpages(), 30);
                int32_t runFirst = 0;
                int32_t anchor = 0;
                for (size_t s = 0; s < std::size(steps); ++s) {
                    const Step& step = steps[s];
                    for (int turn = 0; turn < step.turns; ++turn) window->view->NextPage();
                    SettleAll(*window);
                    if (step.turns > 0) {
                        runFirst = FirstShownPage(*window);
                        anchor = opened.Pages().StartOf(runFirst);
                    }
                    SCOPED_TRACE("step " + std::to_string(s + 1) + ", " + step.name + " on page " +
                                 std::to_string(FirstShownPage(*window)) + " at font size " +
                                 std::to_string(opened.FontSize()));
                    const int64_t paginations = opened.Paginations();
                    step.run(*window);
                    SettleAll(*window);
                    ASSERT_EQ(opened.Paginations(), paginations + 1);
                    const int32_t first = FirstShownPage(*window);
                    const int32_t at = opened.Whichpage(anchor);
                    EXPECT_TRUE(at == first || (!single && at == first + 1))
                        << "the run's first line on page " << at << ", shown from page " << first;
                    if (step.back) {
                        EXPECT_EQ(first, runFirst);
                    }
                }
                window->mnuExit->trigger();
            }
        }
    }
    reader::SetProgramCommandLine("");
    stub::SetOwnProgramFileForTests("");
}

// Two programs on one data folder that holds no settings yet, each a process
// of its own (two readers, each on a book of its own, or the e-book program
// started twice): one makes the font larger, the other goes to one-page mode;
// then both quit, in either order. Each quit writes back every setting, and
// the defaults a program only read do not replace the other's change.
TEST_F(StubReader, TwoProgramsOnAFreshDataFolderKeepEachOthersSettingChange)
{
    const std::string text = Paragraphs(80, "shared");
    WriteBytes(dir.file("a.txt"), text);
    WriteBytes(dir.file("b.txt"), text);
    Program("Tale", AppendedBook(text));
    // One program from its start to its quit: it makes its change, tells the
    // test and quits when the test lets it.
    const auto program = [&](bool older, const std::string& book, std::function<void(frmMain&)> change) {
        return [&, older, book, change](OtherProcess& self) {
            reader::SetProgramCommandLine(older ? "" : "\"" + book + "\"");
            std::unique_ptr<frmMain> window = StartSettled(older);
            if (!window || !window->BookLoaded()) return false;
            change(*window);
            SettleAll(*window);
            self.Tell();
            self.AwaitGo();
            window->mnuExit->trigger();
            return ended == 1;
        };
    };
    const auto larger = [](frmMain& window) { window.cmdBiggerFont->click(); };
    const auto onePage = [](frmMain& window) {
        QTest::keyPress(&window, Qt::Key_1);
        QTest::keyRelease(&window, Qt::Key_1);
    };
    for (const LibraryForm form : {LibraryForm::Current, LibraryForm::Older}) {
        const bool older = form == LibraryForm::Older;
        rt::SetLibraryForm(form);
        for (const bool largerFirst : {true, false}) {
            SCOPED_TRACE(std::string(older ? "e-book" : "reader") +
                         (largerFirst ? ", the larger font quits first" : ", one-page mode quits first"));
            ForgetTheDataFolder();
            OtherProcess a(program(older, dir.file("a.txt"), larger));
            ASSERT_TRUE(a.AwaitTold()) << "A started";
            OtherProcess b(program(older, dir.file("b.txt"), onePage));
            ASSERT_TRUE(b.AwaitTold()) << "B started";
            OtherProcess& first = largerFirst ? a : b;
            OtherProcess& second = largerFirst ? b : a;
            first.Go();
            ASSERT_TRUE(first.Succeeded());
            second.Go();
            ASSERT_TRUE(second.Succeeded());

            cSHAREDSettings saved;
            saved.LoadSettings(Data("Quirelle.ini"));
            EXPECT_EQ(rt::CInt(saved.sGet("FontSize")), 11) << "A's larger font";
            EXPECT_TRUE(rt::CBool(saved.sGet("SinglePageMode"))) << "B's one-page mode";
        }
    }
    reader::SetProgramCommandLine("");
    stub::SetOwnProgramFileForTests("");
}
