/*
 * Tests reader::ReadSettings and reader::StoreSettings against a cSHAREDSettings store loaded from
 * an ini file, a FakeReaderWindow and a ReaderState. A test either writes ini text, loads it into
 * the store and reads it into the window, state and reader options, or stores the window and reads
 * the written file back through a second store. Bookmarks go to BookMarks.ini in the data folder,
 * which set-up removes. Set-up and tear-down reset the reader options and shared bookmarks, and
 * tear-down clears the injected save fault and save wait, so one test's state cannot reach the
 * next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "FakeReaderWindow.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLang.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "reader/ReaderSettings.h"
#include "reader/mSharedBookmarks.h"
#include "support/HeldLock.h"
#include "support/ScriptedInteraction.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

using reader::MenuCheck;

namespace {

class ReaderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetReaderOptions();
        mSharedBookmarks::ResetForTests();
        // Clears any bookmarks file an earlier test left, so a later read of it shows only what
        // this test's quit wrote.
        QFile::remove(QString::fromStdString(rt::DataFolder() + "/BookMarks.ini"));
        cSharedLang::Instance().LangID = "English";
        // The settings file sits in the fixture's temporary folder. The colour defaults are the
        // ones a first start must show: 0xF0F0F0 is written at quit as 15790320, and 0x101010 as
        // 1052688.
        state.SettingsFile = dir.file("Quirelle.ini");
        state.DefaultPaperColour = 0xF0F0F0;
        state.DefaultInkColour = 0x101010;
        state.EbookPath = "/books";
    }
    void TearDown() override
    {
        cSHAREDSettings::SetSaveFaultForTests(nullptr);
        cSHAREDSettings::SetSaveWaitForTests(std::nullopt);
        ResetReaderOptions();
        mSharedBookmarks::ResetForTests();
    }
    // The store must be loaded from the file before ReadSettings, which takes its values from the
    // store and not from the file.
    void Read(const std::string& ini)
    {
        WriteBytes(state.SettingsFile, ini);
        store.LoadSettings(state.SettingsFile);
        reader::ReadSettings(state, window, store);
    }
    // Font size 10 and Emma's place 10 on disk; the window has since moved to
    // size 14 and place 4321, which a quit would save.
    void ReadSavedThenChangeFontAndPlace(const std::string& bookmarks)
    {
        // A bookmark line keys the upper-cased file name to a text place, here 10.
        WriteBytes(bookmarks, "EMMA.TXT, 10 \r\n");
        // Resets the shared bookmarks after the file is written, so they hold nothing from before
        // it.
        mSharedBookmarks::ResetForTests();
        Read("FONTSIZE, 10 \r\n");
        window.fontSize = 14;
        window.SetCurrentFile("/books/Emma.txt");
        window.hasPageTable = true;
        window.pageStart = 4321;
    }

    // The store is shared by Read and StoreSettings, so a quit writes into the file the start
    // read.
    DataDir dir;
    reader::ReaderState state;
    FakeReaderWindow window;
    cSHAREDSettings store;
};

} // namespace

TEST_F(ReaderSettingsTest, FirstStartTakesTheDefaults)
{
    store.LoadSettings(state.SettingsFile);
    reader::ReadSettings(state, window, store);
    const ReaderOptions& o = Options();
    EXPECT_FALSE(window.book.SinglePage());
    EXPECT_EQ(window.fontName, "Times New Roman");
    EXPECT_EQ(window.fontSize, 10);
    EXPECT_TRUE(window.justify);
    EXPECT_TRUE(window.indented);
    EXPECT_FALSE(window.BarHidden());
    EXPECT_TRUE(state.AutoLoadMostRecent);
    EXPECT_TRUE(window.checks[MenuCheck::AutoLoadMostRecent]);
    EXPECT_TRUE(window.CurrentFile().empty());
    // The paper and ink come from the defaults given in SetUp; the highlight and page-number
    // colours have fixed defaults.
    EXPECT_EQ(window.book.Paper().PaperColour, 0xF0F0F0u);
    EXPECT_EQ(window.book.Paper().InkColour, 0x101010u);
    EXPECT_EQ(window.book.Paper().HighlightColour, 0x00B000u);
    EXPECT_EQ(window.book.Paper().PageNumberColour, 0x808080u);
    EXPECT_EQ(o.PageSweepWidth, 2100);
    EXPECT_EQ(window.book.Paper().TextureNum, 1);
    EXPECT_FALSE(o.InstantPageTurn);
    EXPECT_FALSE(window.book.BlankDesktopChosen());
    EXPECT_EQ(window.width, 9500);
    EXPECT_EQ(window.height, 6570);
    // The width is set under the start-up flag, the height after it was lowered.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"PaperChanged", "SetWidth(guarded)", "SetHeight"}));
    EXPECT_FALSE(window.startupResizing);
}

TEST_F(ReaderSettingsTest, StoredValuesAndTheirOddCases)
{
    const uint32_t paperBefore = window.book.Paper().PaperColour;
    // WINWIDTH 30000 is paired with WINHEIGHT 10000, so only one direction is oversized and the
    // window is not maximised. PAPERCOLOUR red cannot be read as a number.
    Read("FONTNAME,DejaVu Sans\r\nFONTSIZE,12.5\r\nJUSTIFY,maybe\r\nINDENTED,0\r\nAUTOLOADMOSTRECENT,0\r\n"
         "LASTUSEDFILE,/books/Emma.txt\r\nUNDERSCORES,-1\r\nPAPERCOLOUR,red\r\nTEXTURENUM,-1\r\n"
         "WINWIDTH,30000\r\nWINHEIGHT,10000\r\nBLANKDESKTOP,-1\r\n");
    EXPECT_EQ(window.fontName, "DejaVu Sans");
    EXPECT_EQ(window.fontSize, 12) << "12.5 is read as the nearest whole number, half to even";
    EXPECT_TRUE(window.justify) << "an unreadable truth value counts as True";
    EXPECT_FALSE(window.indented);
    EXPECT_TRUE(window.CurrentFile().empty()) << "the last book is only taken with AutoLoadMostRecent on";
    EXPECT_FALSE(state.AutoLoadMostRecent);
    EXPECT_FALSE(window.checks[MenuCheck::AutoLoadMostRecent]);
    EXPECT_TRUE(Options().UnderScores);
    EXPECT_TRUE(window.checks[MenuCheck::UnderScores]);
    EXPECT_EQ(window.book.Paper().PaperColour, paperBefore) << "an unreadable colour leaves the value as it was";
    // A stored texture number of -1 is taken as it stands.
    EXPECT_EQ(window.book.Paper().TextureNum, -1);
    EXPECT_TRUE(window.book.BlankDesktopChosen());
    EXPECT_TRUE(window.book.BlankDesktop()) << "the backdrop chosen is shown";
    EXPECT_FALSE(window.maximised) << "only one direction exceeds 91 % of the screen";
    EXPECT_EQ(window.width, 30000);
}

TEST_F(ReaderSettingsTest, WindowSizeByModeAndScreen)
{
    struct Case {
        const char* ini;
        bool maximised;
        double width, height;
    };
    // Each case gives the ini, whether the window ends maximised, and the size it ends with. An
    // oversized 30000 x 20000 maximises the window and keeps its earlier 9720 x 7548. A hidden bar
    // gives a 3500 wide window. Single-page mode takes the SINGLE sizes and ignores WINWIDTH
    // 12000.
    const Case cases[] = {
        {"WINWIDTH,30000\r\nWINHEIGHT,20000\r\n", true, 9720, 7548},
        {"BARHIDDEN,-1\r\n", false, 3500, 6570},
        {"SINGLEPAGEMODE,-1\r\nSINGLEWINWIDTH,5000\r\nSINGLEWINHEIGHT,8000\r\nWINWIDTH,12000\r\n", false, 5000, 8000},
        {"AUTOLOADMOSTRECENT,-1\r\nLASTUSEDFILE,/books/Emma.txt\r\n", false, 9500, 6570},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The fixture's one window lives through every case, so each case first puts it back to a
        // state no start has touched.
        ResetReaderOptions();
        // A window as before any start.
        window.maximised = false;
        window.width = 9720;
        window.height = 7548;
        window.SetBarHidden(false);
        window.book.SetSinglePage(false);
        window.SetCurrentFile("");
        Read(c.ini);
        EXPECT_EQ(window.maximised, c.maximised);
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
    }
    // Only the last case turns AutoLoadMostRecent on, and no later case clears the file, so Emma
    // is still current after the loop.
    EXPECT_EQ(window.CurrentFile(), "/books/Emma.txt");
}

TEST_F(ReaderSettingsTest, QuitAfterFirstStartWritesTheTwentyKeysInOrder)
{
    store.LoadSettings(state.SettingsFile);
    reader::ReadSettings(state, window, store);
    reader::StoreSettings(state, window, store);
    // Numbers are written with a leading space when not negative and a trailing space, so 10
    // becomes " 10 ", and true is written as "-1 ". Text values are written bare. The order of the
    // keys is part of what is checked.
    EXPECT_EQ(ReadBytes(state.SettingsFile),
              "SENTENCESPACINGPERCENT, 10 \r\n"
              "SINGLEPAGEMODE, 0 \r\n"
              "LANGID,English\r\n"
              "FONTSIZE, 10 \r\n"
              "BARHIDDEN, 0 \r\n"
              "FONTNAME,Times New Roman\r\n"
              "JUSTIFY,-1 \r\n"
              "INDENTED,-1 \r\n"
              "PATH,/books\r\n"
              "PAPERCOLOUR, 15790320 \r\n"
              "INKCOLOUR, 1052688 \r\n"
              "HLCOLOUR, 45056 \r\n"
              "PNCOLOUR, 8421504 \r\n"
              "WINWIDTH, 9500 \r\n"
              "WINHEIGHT, 6570 \r\n"
              "UNDERSCORES, 0 \r\n"
              "SMARTQUOTES, 0 \r\n"
              "AUTOLOADMOSTRECENT,-1 \r\n"
              "LASTUSEDFILE,\r\n"
              "EXTRAPARAGRAPHLINE, 0 \r\n");
    EXPECT_EQ(ReadBytes(rt::DataFolder() + "/BookMarks.ini"), "") << "no book open, no bookmark";
}

TEST_F(ReaderSettingsTest, QuitStoresTheBookmarkAndTheSizeOfTheMode)
{
    // Single-page mode is on, so the window's size at quit goes to SingleWinWidth and
    // SingleWinHeight, while WinWidth keeps the 11111 read at start.
    Read("WINWIDTH,11111\r\nWINHEIGHT,7777\r\nSINGLEPAGEMODE,-1\r\n");
    window.SetCurrentFile("/books/Emma.txt");
    // A bookmark is written only for a book with a page table, here at place 4321.
    window.hasPageTable = true;
    window.pageStart = 4321;
    window.width = 5000;
    window.height = 6000;
    reader::StoreSettings(state, window, store);
    cSHAREDSettings written;
    written.LoadSettings(state.SettingsFile);
    EXPECT_EQ(rt::CLng(written.sGet("WinWidth")), 11111);
    EXPECT_EQ(rt::CLng(written.sGet("SingleWinWidth")), 5000);
    EXPECT_EQ(rt::CLng(written.sGet("SingleWinHeight")), 6000);
    EXPECT_EQ(rt::CStr(written.sGet("LastUsedFile")), "/books/Emma.txt");
    EXPECT_EQ(ReadBytes(rt::DataFolder() + "/BookMarks.ini"), "EMMA.TXT, 4321 \r\n");
}

TEST_F(ReaderSettingsTest, QuitStoresTheReaderOptionsThemselves)
{
    Read("UNDERSCORES,-1\r\n");
    // The values changed after start-up; the menus only show them.
    Options().UnderScores = false;
    Options().SmartQuotes = true;
    Options().ExtraParagraphLine = true;
    state.AutoLoadMostRecent = false;
    reader::StoreSettings(state, window, store);
    cSHAREDSettings written;
    written.LoadSettings(state.SettingsFile);
    EXPECT_EQ(rt::CStr(written.sGet("UnderScores")), " 0 ");
    EXPECT_EQ(rt::CStr(written.sGet("SmartQuotes")), "-1 ");
    EXPECT_EQ(rt::CStr(written.sGet("ExtraParagraphLine")), "-1 ");
    EXPECT_EQ(rt::CStr(written.sGet("AutoLoadMostRecent")), " 0 ");
}

TEST_F(ReaderSettingsTest, TheOnePageHintIsReadAtStartAndKeptAtQuit)
{
    struct Case {
        const char* ini;
        bool given;
    };
    // The given flag tells whether the hint is already marked as given after the read; "-1" and
    // "True" both count as given, and a missing key or 0 does not.
    const Case cases[] = {{"", false},
                          {"WARNEDSINGLEPAGE,-1\r\n", true},
                          {"WARNEDSINGLEPAGE,True\r\n", true},
                          {"WARNEDSINGLEPAGE,0\r\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Sets the opposite of what the case expects, so a pass proves the read set the value.
        window.book.SetSinglePageHintGiven(!c.given);
        Read(c.ini);
        EXPECT_EQ(window.book.SinglePageHintGiven(), c.given);
    }
    window.book.SetSinglePageHintGiven(true); // given since the start
    reader::StoreSettings(state, window, store);
    cSHAREDSettings written;
    written.LoadSettings(state.SettingsFile);
    // The hint is written as "-1", with no trailing space.
    EXPECT_EQ(rt::CStr(written.sGet("WarnedSinglePage")), "-1");
}

TEST_F(ReaderSettingsTest, BookThatWasNeverPaginatedSkipsOnlyTheBookmark)
{
    // The store is loaded without ReadSettings, so the quit writes a book that was never opened or
    // paginated.
    store.LoadSettings(state.SettingsFile);
    window.SetCurrentFile("/books/Missing.txt");
    reader::StoreSettings(state, window, store);
    cSHAREDSettings written;
    written.LoadSettings(state.SettingsFile);
    EXPECT_EQ(rt::CStr(written.sGet("LastUsedFile")), "/books/Missing.txt");
    // The book is still kept as the last used file, but with no page table no bookmark is written.
    EXPECT_EQ(ReadBytes(rt::DataFolder() + "/BookMarks.ini"), "");
}

// A quit whose saves are refused tells the user once for the settings and the
// bookmarks, and writes neither: a read-only data folder with its message,
// another program that keeps saving in the data folder through the whole wait
// with a plain message (no program error window, no second wait for the
// bookmarks).
TEST_F(ReaderSettingsTest, AQuitWhoseSavesAreRefusedTellsTheUserOnce)
{
    using Step = cSHAREDSettings::SaveStep;
    // Both files in the data folder, as the reader keeps them.
    state.SettingsFile = rt::DataFolder() + "/Quirelle.ini";
    // Both files now sit in the shared data folder, not the fixture's folder, so they are removed
    // at the end.
    const std::string bookmarks = rt::DataFolder() + "/BookMarks.ini";
    for (const bool otherSaving : {false, true}) {
        SCOPED_TRACE(otherSaving ? "another program saving" : "a read-only data folder");
        ReadSavedThenChangeFontAndPlace(bookmarks);

        // The lock is held from here until the end of the pass, which covers the whole 50 ms save
        // wait.
        std::optional<HeldLock> other;
        if (otherSaving) {
            other.emplace(rt::DataFolder());
            cSHAREDSettings::SetSaveWaitForTests(std::chrono::milliseconds(50));
        } else {
            // Nothing can be made or made writable there (the tests may run
            // as root, whom a folder's mode does not stop).
            cSHAREDSettings::SetSaveFaultForTests([](Step step) {
                // Only the steps that create a file or make it writable raise the access error,
                // which stands in for a folder that cannot be changed.
                if (step == Step::Create || step == Step::MakeReadWrite) rt::Raise(rt::errPathFileAccess);
            });
        }
        ScriptedInteraction user;
        user.AcknowledgeMessages(true);
        reader::StoreSettings(state, window, store);
        const std::vector<std::string> told{
            otherSaving ? "Your settings and bookmarks could not be saved because another program is saving them."
                        : "Your settings and bookmarks files are read-only and I can't change them. Save cancelled."};
        EXPECT_EQ(user.MessagesSince(0), told);
        EXPECT_EQ(user.Asked().size(), 1u) << "nothing else is shown";
        // Both files still hold what was written before the start: font size 10, and Emma at place
        // 10.
        EXPECT_EQ(ReadBytes(state.SettingsFile), "FONTSIZE, 10 \r\n");
        EXPECT_EQ(ReadBytes(bookmarks), "EMMA.TXT, 10 \r\n");
        // Cleared within the loop so the next pass's quit does not meet this pass's fault or wait.
        cSHAREDSettings::SetSaveFaultForTests(nullptr);
        cSHAREDSettings::SetSaveWaitForTests(std::nullopt);
    }
    for (const std::string& path : {state.SettingsFile, bookmarks}) QFile::remove(QString::fromStdString(path));
}

// A quit on a full data folder asks one Retry/Cancel question naming both
// files it could not save; Retry saves both again, Cancel leaves both as they
// were, and nothing else is shown.
TEST_F(ReaderSettingsTest, AQuitOnAFullDiskAsksOnceNamingEveryFile)
{
    using Step = cSHAREDSettings::SaveStep;
    state.SettingsFile = rt::DataFolder() + "/Quirelle.ini";
    const std::string bookmarks = rt::DataFolder() + "/BookMarks.ini";
    // Both answers run the same quit on a full disk; only the answer to the single question
    // differs.
    for (const int answer : {rt::vbRetry, rt::vbCancel}) {
        SCOPED_TRACE(answer == rt::vbRetry ? "Retry" : "Cancel");
        ReadSavedThenChangeFontAndPlace(bookmarks);

        // Each file's first write meets a full disk; what is tried after the question succeeds.
        int fullWrites = 2;
        // The fault is captured by reference, so the count falls across both files: the first two
        // WriteLine steps fail, and every write after the question succeeds.
        cSHAREDSettings::SetSaveFaultForTests([&](Step step) {
            if (step == Step::WriteLine && fullWrites > 0) {
                --fullWrites;
                rt::Raise(rt::errDiskFull);
            }
        });
        ScriptedInteraction user;
        user.AnswerMsgBox(answer);
        reader::StoreSettings(state, window, store);
        // Removed right after the quit, so the loads that check the files meet no injected fault.
        cSHAREDSettings::SetSaveFaultForTests(nullptr);

        ASSERT_EQ(user.Asked().size(), 1u) << "one question for both files";
        // The question names the drive of each file in turn, joined by "and".
        EXPECT_EQ(user.Asked()[0].text, "You've run out of disk space on drive " + rt::DriveOnly(state.SettingsFile) +
                                            " and " + rt::DriveOnly(bookmarks) +
                                            ":\rPlease clear some space and then click Retry, else click Cancel "
                                            "to abort.");
        EXPECT_EQ(rt::MsgBoxButtons(user.Asked()[0].style), rt::vbRetryCancel);
        const bool saved = answer == rt::vbRetry;
        // Retry writes the values changed since the start (place 4321, font size 14); Cancel
        // leaves the place 10 and font size 10 that were written before the start.
        EXPECT_EQ(ReadBytes(bookmarks), saved ? "EMMA.TXT, 4321 \r\n" : "EMMA.TXT, 10 \r\n");
        cSHAREDSettings written;
        written.LoadSettings(state.SettingsFile);
        EXPECT_EQ(rt::CStr(written.sGet("FontSize")), saved ? " 14 " : " 10 ");
    }
    for (const std::string& path : {state.SettingsFile, bookmarks}) QFile::remove(QString::fromStdString(path));
}
