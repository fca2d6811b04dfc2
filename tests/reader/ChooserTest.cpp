/*
 * Tests the book chooser (frmPickFile) against a recent-files list kept in a scratch data folder.
 * The fixture writes stub books and recent.txt, loads the list, and builds a chooser on the shared
 * settings and list. It then shows the chooser modally with a scripted user whose modal callbacks,
 * message-box replies and file-dialog picks are queued before the show. The tests read back the
 * listed entries, the chosen file name, the Cancelled flag and the DefaultBookPath setting.
 * History must run before Chooser, since a chooser lists the entries as soon as it is built.
 */
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "core/cSHAREDSettings.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "reader/BookPattern.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmDefaultPath.h"
#include "reader/frmPickFile.h"
#include "support/QtLists.h"
#include "support/ScriptedInteraction.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

// Each test gets a fresh data folder, settings, recent list and scripted user, and the recent list
// reads recent.txt from that folder.
class ChooserTest : public ::testing::Test {
protected:
    // Books on disk and in recent.txt, oldest first.
    void History(const std::vector<std::string>& names)
    {
        std::string lines;
        for (const std::string& name : names) {
            // A book's folder, such as "a/" for "a/Oldest.txt", is made before its stub text is
            // written.
            QDir().mkpath(QString::fromStdString(cSharedFileSubs::Instance().PathOnly(dir.file(name))));
            WriteBytes(dir.file(name), "text");
            // One full path per line with a CRLF end, in the order given, so the last name is the
            // newest.
            lines += dir.file(name) + "\r\n";
        }
        WriteBytes(dir.file("recent.txt"), lines);
        // Reloads the list from the file just written.
        recent.LoadRecentFilelist();
    }
    std::unique_ptr<frmPickFile> Chooser()
    {
        // ebookPath is passed as left by the fixture, which is empty.
        auto chooser = std::make_unique<frmPickFile>(settings, recent, ebookPath);
        chooser->setWindowTitle("Choose a file to read");
        return chooser;
    }
    // Shows the chooser modally with the user's part played by `play`; the
    // answers to what the chooser asks on the way are queued by `later`.
    void Show(frmPickFile& chooser, std::function<void(frmPickFile&)> play, std::function<void()> later = {})
    {
        // The play is queued before any answers from later, so the first modal shown, the chooser
        // itself, takes it; dialogs the chooser opens take the answers that later queues.
        user.AnswerModal([play](QDialog& shown) {
            // Let the window system's activation arrive.
            QCoreApplication::processEvents();
            play(static_cast<frmPickFile&>(shown));
        });
        if (later)
            later();
        // Returns once the chooser closes; the tests inspect its state afterwards.
        rt::Interaction().ShowModal(chooser);
    }

    DataDir dir;
    cSHAREDSettings settings;
    clsRecentFiles recent{dir.path()};
    std::string ebookPath;
    ScriptedInteraction user;
};

TEST_F(ChooserTest, HistoryIsNewestFirstWithoutMissingBooks)
{
    History({"a/Oldest.txt", "b/Middle.txt", "c/Newest.txt"});
    // The middle book leaves the disk only after recent.txt lists it, so the chooser must skip it
    // on its own.
    std::remove(dir.file("b/Middle.txt").c_str());
    auto chooser = Chooser();
    EXPECT_EQ(Entries(chooser->lstFiles), (std::vector<std::string>{"Newest.txt", "Oldest.txt"}));
    // Row 0 is the newest book, and it also fills the box.
    EXPECT_EQ(chooser->lstFiles->currentRow(), 0);
    EXPECT_EQ(chooser->Filename(), dir.file("c/Newest.txt"));
    EXPECT_EQ(recent.RecentFiles().Count(), 3) << "the missing book stays in the list file";

    chooser->lstFiles->setCurrentRow(1);
    // The click copies the selected row's full path, not its shown name, into the box.
    chooser->lstFiles_Click();
    EXPECT_EQ(chooser->Filename(), dir.file("a/Oldest.txt"));
}

TEST_F(ChooserTest, SameNameInTwoFoldersOpensEachOwnPath)
{
    History({"one/Book.txt", "two/Book.txt"});
    auto chooser = Chooser();
    // Both rows show only the file name; row 1 is the older entry, "one/Book.txt".
    EXPECT_EQ(Entries(chooser->lstFiles), (std::vector<std::string>{"Book.txt", "Book.txt"}));
    Show(*chooser, [](frmPickFile& c) {
        c.lstFiles->setCurrentRow(1);
        c.lstFiles_DblClick();
    });
    EXPECT_FALSE(chooser->Cancelled);
    EXPECT_EQ(chooser->Filename(), dir.file("one/Book.txt"));
    // The stored folder is the opened book's folder with a trailing separator.
    EXPECT_EQ(rt::CStr(settings.sGet("DefaultBookPath")), dir.file("one/"));
}

TEST_F(ChooserTest, OkAcceptsTheBoxNotTheHighlightedEntry)
{
    History({"Emma.txt", "Persuasion.txt"});
    auto chooser = Chooser();
    // The box holds a path that differs from highlighted row 0, so OK must take the box.
    chooser->Filename(dir.file("Open Book.txt"));
    EXPECT_EQ(chooser->lstFiles->currentRow(), 0);
    Show(*chooser, [](frmPickFile& c) { c.cmdOK->click(); });
    EXPECT_FALSE(chooser->Cancelled);
    EXPECT_EQ(chooser->Filename(), dir.file("Open Book.txt"));
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile).size(), 0u);
}

TEST_F(ChooserTest, NoHistoryOpensTheFileDialogAtOnce)
{
    settings.sSet("DefaultBookPath", dir.path() + "/");
    auto chooser = Chooser();
    // With no history, the file dialog is answered without the chooser ever being shown to the
    // user.
    Show(*chooser, [](frmPickFile&) {}, [&] { user.AnswerFiles({dir.file("new/Chosen.txt")}); });
    ASSERT_EQ(user.Asked(QuestionKind::OpenFile).size(), 1u);
    const Question asked = user.Asked(QuestionKind::OpenFile)[0];
    EXPECT_EQ(asked.file.initialFolder, dir.path() + "/");
    // The book pattern under a name of its own, as the dialog shows filters.
    EXPECT_EQ(asked.file.filter, std::string("Books (*.txt *.brn *.bfl *.htm *.html *.rtf *.text *.qrtxt *.qrhtm "
                                             "*.qrrtf *.pdb *.prc *.zip *.qrzip *.qrrar *.rar)|") +
                                     reader::kBookPattern);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_FALSE(chooser->Cancelled);
    EXPECT_EQ(chooser->Filename(), dir.file("new/Chosen.txt"));
    EXPECT_EQ(rt::CStr(settings.sGet("DefaultBookPath")), dir.file("new/"));

    // A cancelled dialog closes the chooser with nothing to open, remembering "./".
    auto again = Chooser();
    // A cancelled file dialog leaves Cancelled false and an empty name, unlike a cancelled
    // chooser.
    Show(*again, [](frmPickFile&) {}, [&] { user.CancelFileDialog(); });
    EXPECT_FALSE(again->Cancelled);
    EXPECT_EQ(again->Filename(), "");
    EXPECT_EQ(rt::CStr(settings.sGet("DefaultBookPath")), "./");

    // With no folder stored the dialog starts in the default book folder.
    settings.DeleteAllSettings();
    auto fresh = Chooser();
    Show(*fresh, [](frmPickFile&) {}, [&] { user.CancelFileDialog(); });
    // With DefaultBookPath deleted, the dialog starts in modSubs::DefaultBookFolder().
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile).back().file.initialFolder, modSubs::DefaultBookFolder());
}

// Cancel, the title bar's close and Escape each leave the chooser cancelled:
// nothing is opened, not even the current file the box was preset to.
TEST_F(ChooserTest, CancelEscapeAndTitleBarCloseKeepTheFolder)
{
    History({"Emma.txt"});
    settings.sSet("DefaultBookPath", "/books/");
    const std::pair<const char*, std::function<void(frmPickFile&)>> ways[] = {
        {"Cancel", [](frmPickFile& c) { c.cmdCancel->click(); }},
        {"the title bar", [](frmPickFile& c) { c.close(); }},
        {"Escape", [](frmPickFile& c) { QTest::keyClick(&c, Qt::Key_Escape); }},
    };
    for (const auto& [way, play] : ways) {
        // Each way gets a new chooser preset to a listed book, so the test can see that a cancel
        // drops even that name.
        auto chooser = Chooser();
        chooser->Filename(dir.file("Emma.txt"));
        Show(*chooser, play);
        EXPECT_TRUE(chooser->Cancelled) << way;
        EXPECT_EQ(rt::CStr(settings.sGet("DefaultBookPath")), "/books/");
    }
}

TEST_F(ChooserTest, ClearHistoryAsksThenTheFileDialogOpensOnReturn)
{
    History({"Emma.txt", "Persuasion.txt"});
    auto chooser = Chooser();
    chooser->Filename("typed.txt");
    // Answers are taken in order: No for the first Clear, Yes for the second, Cancel for the
    // Settings dialog opened by cmdSetPath, then the file pick.
    auto answers = [&] {
        user.AnswerMsgBox(rt::vbNo);
        user.AnswerMsgBox(rt::vbYes);
        // The "Settings" dialog, left with Cancel; back in the chooser the file dialog opens by itself.
        user.AnswerModal([](QDialog& shown) { static_cast<frmDefaultPath&>(shown).cmdCancel->click(); });
        user.AnswerFiles({dir.file("Emma.txt")});
    };
    Show(*chooser, [&](frmPickFile& c) {
        c.cmdClear->click();
        EXPECT_EQ(c.lstFiles->count(), 2);
        EXPECT_TRUE(cSharedFileSubs::Instance().FileExists(dir.file("recent.txt")));
        c.cmdClear->click();
        EXPECT_EQ(c.lstFiles->count(), 0);
        EXPECT_FALSE(cSharedFileSubs::Instance().FileExists(dir.file("recent.txt")));
        EXPECT_EQ(c.Filename(), "typed.txt") << "the box keeps its text";
        EXPECT_EQ(user.Asked(QuestionKind::OpenFile).size(), 0u);
        c.cmdSetPath->click();
        // Lets the file dialog that follows the closed Settings dialog run before play returns.
        QCoreApplication::processEvents();
    }, answers);
    const auto asked = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "This will clear your file history. Are you sure?");
    EXPECT_EQ(rt::MsgBoxButtons(asked[0].style), rt::vbYesNo);
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile).size(), 1u);
    EXPECT_EQ(chooser->Filename(), dir.file("Emma.txt"));
}

} // namespace
