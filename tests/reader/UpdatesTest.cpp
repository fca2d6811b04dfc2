// The reader's update commands: the one automatic check after start-up (never
// under an open dialog, never without the first-run question), "Check for
// update", the hand-over of a downloaded package, About, the book search, and
// the chooser's "Open URL" against files served on 127.0.0.1.
#include <filesystem>
#include <optional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "core/cSHAREDSettings.h"
#include "online/fSHAREDInternet.h"
#include "online/fSHAREDUpdater.h"
#include "online/frmOpenUrl.h"
#include "support/TestServers.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Variant.h"
#include "reader/clsRecentFiles.h"
#include "reader/frmMain.h"
#include "reader/frmPickFile.h"
#include "support/BookLimits.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ReaderStart.h"

namespace {

class ReaderUpdates : public ReaderWindowTest {
protected:
    void SetUp() override
    {
        ReaderWindowTest::SetUp();
        StartWindow();
        cSHAREDSettings::Instance().sSet("UpdateServer", rt::Variant(server.url("")));
    }
    void TearDown() override
    {
        window.reset();
        frmMain::SetProgramStartForTests(nullptr);
        frmMain::SetAutomaticUpdateCheckForTests(false);
        std::filesystem::remove(rt::NativePath(rt::DataFolder() + "/updater.ini"));
        QDir(QString::fromStdString(frmOpenUrl::DownloadFolder())).removeRecursively();
        ReaderWindowTest::TearDown();
    }
    HttpReply Serve(const HttpRequest& q)
    {
        if (q.target == "/versions/QRL_current.txt")
            return Body("0.0.0\n/pkg/setup@@@.bin\n"); // never newer than the running program
        if (q.target == "/books/tale.txt")
            return Body("A tale told on a winter night.\r\n\r\nThe end.");
        if (q.target == "/books/huge.txt")
            return Body(Pattern(100 * 1024));
        if (q.target == "/books/cut.txt") {
            HttpReply r = Body(Pattern(5000));
            r.closeAfter = 2000;
            return r;
        }
        if (q.target == "/books/stopped.txt") {
            HttpReply r = Body(Pattern(5000));
            r.stallAfter = 1000;
            return r;
        }
        return NotFound();
    }
    size_t VersionRequests() const
    {
        size_t n = 0;
        for (const HttpRequest& r : server.requests)
            n += r.target == "/versions/QRL_current.txt";
        return n;
    }
    std::vector<Question> Questions() const { return user.Asked(QuestionKind::MsgBox); }

    HttpTestServer server{[this](const HttpRequest& q) { return Serve(q); }};
};

TEST_F(ReaderUpdates, TheAutomaticCheckWaitsForAnOpenDialogAndRunsOnce)
{
    // A start-up with the automatic check on.
    frmMain::SetAutomaticUpdateCheckForTests(true);
    window = std::make_unique<frmMain>();
    ASSERT_TRUE(window->Form_Load());
    cSHAREDSettings::Instance().sSet("UpdateServer", rt::Variant(server.url("")));
    ASSERT_NE(window->Timer3, nullptr);
    EXPECT_TRUE(window->Timer3->isActive());
    EXPECT_EQ(window->Timer3->interval(), 5000);

    // The chooser is up when the five seconds pass: nothing is asked, the timer stays on.
    bool activeUnderChooser = false;
    user.AnswerModal([&](QDialog& shown) {
        window->Timer3_Timer();
        activeUnderChooser = window->Timer3->isActive();
        dynamic_cast<frmPickFile&>(shown).cmdCancel_Click();
    });
    window->ChooseFile();
    EXPECT_TRUE(activeUnderChooser);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(VersionRequests(), 0u);

    // The first tick after it closed: the question, then a quiet check.
    user.AnswerMsgBox(rt::vbYes);
    window->Timer3_Timer();
    EXPECT_FALSE(window->Timer3->isActive());
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].text,
              "Do you want to enable an automatic weekly check for new versions of this software? (Recommended)");
    EXPECT_EQ(VersionRequests(), 1u);
    ASSERT_NE(window->UpdateChecker(), nullptr);
    EXPECT_FALSE(window->UpdateChecker()->isVisible()) << "up to date: the quiet check shows nothing";
    EXPECT_EQ(server.requests.back().target, "/versions/QRL_current.txt");
}

TEST_F(ReaderUpdates, NoAutomaticCheckWhenSwitchedOffOrDoneThisWeek)
{
    cSHAREDSettings& settings = cSHAREDSettings::Instance();
    settings.sSet("AskedAboutAutoUpdates", rt::Variant(true));
    settings.sSet("DisableAutoUpdateCheck", rt::Variant(true));
    window->Timer3_Timer();
    EXPECT_FALSE(window->Timer3->isActive());

    settings.sSet("DisableAutoUpdateCheck", rt::Variant(false));
    fSHAREDUpdater(nullptr).SaveLastCheckDate();
    window->StartUpdateTimer();
    window->Timer3_Timer();
    EXPECT_FALSE(window->Timer3->isActive());

    EXPECT_EQ(VersionRequests(), 0u);
    EXPECT_TRUE(Questions().empty());

    // "Check for update" checks whatever the weekly setting says, with its window shown.
    window->mnuCheckUpdate_Click();
    EXPECT_EQ(VersionRequests(), 1u);
    ASSERT_NE(window->UpdateChecker(), nullptr);
    EXPECT_TRUE(window->UpdateChecker()->isVisible());
    EXPECT_EQ(window->UpdateChecker()->lblUpdate->text().toStdString(), "You're up to date!");
}

TEST_F(ReaderUpdates, InstallHandsThePackageToTheUpdaterBesideTheProgram)
{
    TempDir programFolder;
    rt::SetProgramFolder(programFolder.path());
    window->show();

    // No updater beside the program: the folder with the package opens and the reader goes on.
    window->Updater_InstallFile();
    EXPECT_EQ(ReadBytes(rt::DataFolder() + "/updater.ini"), "QuirelleEXE.exe");
    EXPECT_EQ(user.Opened(), std::vector<std::string>{rt::DataFolder()});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ended, 0);

    // With it: started with the caption as its one argument, in the data folder; the reader quits.
    WriteBytes(programFolder.file("Updater"), "#!/bin/sh\n");
    std::vector<std::string> started;
    frmMain::SetProgramStartForTests([&](const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& folder) {
        started = {program, folder};
        started.insert(started.end(), arguments.begin(), arguments.end());
        return true;
    });
    window->SetCaption("Quirelle");
    window->Updater_InstallFile();
    EXPECT_EQ(started, (std::vector<std::string>{programFolder.file("Updater"), rt::DataFolder(), "Quirelle"}));
    EXPECT_EQ(ended, 1);
}

TEST_F(ReaderUpdates, AboutAndBookSearch)
{
    user.AnswerModal([](QDialog&) {});
    window->ShowAbout();
    ASSERT_EQ(user.Asked(QuestionKind::Modal).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::Modal)[0].text, "fSHAREDAbout");

    window->cmdAmazon_Click(); // no book open: nothing
    EXPECT_TRUE(user.Opened().empty());
    window->SetCurrentFile("/books/Tale of Two Cities.txt");
    window->cmdAmazon_Click();
    ASSERT_EQ(user.Opened().size(), 1u);
    EXPECT_NE(user.Opened()[0].find("keywords=Tale%20Cities&tag=lpymcuet-04"), std::string::npos)
        << user.Opened()[0];
}

// ---- the chooser's "Open URL" ----

class ChooserOpenUrl : public ReaderUpdates {
protected:
    // The chooser over one history entry, so that it opens without the file dialog.
    std::unique_ptr<frmPickFile> Chooser()
    {
        WriteBytes(books.file("Old.txt"), "text");
        WriteBytes(rt::DataFolder() + "/recent.txt", books.file("Old.txt") + "\r\n");
        clsRecentFiles::Instance().LoadRecentFilelist();
        return std::make_unique<frmPickFile>(cSHAREDSettings::Instance(), clsRecentFiles::Instance(), ebookPath);
    }
    // Plays the URL dialog: types address and presses Open, or Cancel when address is empty.
    void UrlDialog(const std::string& address)
    {
        user.AnswerModal([address](QDialog& shown) {
            auto& dialog = dynamic_cast<frmOpenUrl&>(shown);
            if (address.empty()) {
                dialog.cmdCancel_Click();
                return;
            }
            dialog.txtURL->setText(QString::fromStdString(address));
            dialog.cmdOpen_Click();
        });
    }
    TempDir books;
    std::string ebookPath;
};

TEST_F(ChooserOpenUrl, ARetrievedFileIsOpenedAsTheBook)
{
    const std::string before = rt::CStr(cSHAREDSettings::Instance().sGet("DefaultBookPath", rt::Variant("unset")));
    WriteBytes(books.file("Old.txt"), "text");
    WriteBytes(rt::DataFolder() + "/recent.txt", books.file("Old.txt") + "\r\n");
    clsRecentFiles::Instance().LoadRecentFilelist();
    bool cancelled = true;
    user.AnswerModal([&](QDialog& shown) {
        QCoreApplication::processEvents();
        auto& chooser = dynamic_cast<frmPickFile&>(shown);
        chooser.cmdOpenUrl_Click();
        cancelled = chooser.Cancelled;
    });
    UrlDialog(server.url("/books/tale.txt"));
    window->ChooseFile();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(window->CurrentFile(), frmOpenUrl::DownloadFolder() + "/tale.txt");
    EXPECT_TRUE(window->BookLoaded());
    EXPECT_EQ(rt::CStr(cSHAREDSettings::Instance().sGet("DefaultBookPath", rt::Variant("unset"))), before);
    EXPECT_TRUE(Questions().empty());
}

// While a modal dialog is up each pump runs the program's own posted work but
// finds no answer of the window system yet (a window manager's round trip):
// all its answers come once the dialogs have gone.
class LateWindowSystemAnswers : public rt::IPump {
public:
    LateWindowSystemAnswers() : real_(rt::Pump()) { rt::SetPump(this); }
    ~LateWindowSystemAnswers() override { rt::SetPump(nullptr); }
    void ProcessEvents() override
    {
        if (QApplication::activeModalWidget())
            QCoreApplication::sendPostedEvents();
        else
            real_.ProcessEvents();
    }
    bool InputWaiting() override { return real_.InputWaiting(); }

private:
    rt::IPump& real_;
};

// The book the chooser opens, from its history or from a web address, has
// the keyboard: the reader window is the active window once it shows the
// book, though the chooser, the address dialog over it and the load's status
// window each held the activation meanwhile. So it is when the window system
// answers an activation late: the chooser then goes before it learns that the
// address dialog handed it the activation, and the load's status window comes
// and goes meanwhile.
TEST_F(ChooserOpenUrl, TheBookOpenedHasTheKeyboard)
{
    WriteBytes(books.file("Old.txt"), "An old tale.\r\n\r\nIt ends here.");
    WriteBytes(rt::DataFolder() + "/recent.txt", books.file("Old.txt") + "\r\n");
    clsRecentFiles::Instance().LoadRecentFilelist();
    struct Way {
        const char* name;
        bool fromAddress;
        bool lateAnswers;
        std::string opened;
    };
    const std::string downloaded = frmOpenUrl::DownloadFolder() + "/tale.txt";
    // The history rows come first: a download becomes the newest entry.
    const Way ways[] = {
        {"the history", false, false, books.file("Old.txt")},
        {"the history, the window system answering late", false, true, books.file("Old.txt")},
        {"a web address", true, false, downloaded},
        {"a web address, the window system answering late", true, true, downloaded},
    };
    window->show();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        window->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window.get());
        user.AnswerModal([&](QDialog& shown) {
            QCoreApplication::processEvents();
            auto& chooser = dynamic_cast<frmPickFile&>(shown);
            if (way.fromAddress) chooser.cmdOpenUrl_Click();
            else chooser.lstFiles_DblClick();
        });
        if (way.fromAddress) UrlDialog(server.url("/books/tale.txt"));
        {
            std::optional<LateWindowSystemAnswers> late;
            if (way.lateAnswers) late.emplace();
            window->ChooseFile();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(window->CurrentFile(), way.opened);
        EXPECT_TRUE(window->BookLoaded());
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());
    }
}

TEST_F(ChooserOpenUrl, AFailedOrCancelledDownloadKeepsTheChooserOpen)
{
    auto chooser = Chooser();
    chooser->show();
    UrlDialog(server.url("/books/cut.txt"));
    chooser->cmdOpenUrl_Click();
    EXPECT_TRUE(chooser->isVisible());
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].text, "Unable to retrieve the file from the specified URL");
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), chooser.get()) << "the chooser has the keyboard again";

    UrlDialog("");
    chooser->cmdOpenUrl_Click();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(Questions().size(), 1u) << "a cancel says nothing";
    EXPECT_FALSE(chooser->Cancelled);

    user.AnswerModal([](QDialog& shown) { shown.close(); }); // the close box
    chooser->cmdOpenUrl_Click();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(Questions().size(), 1u) << "a close is a cancel and says nothing";
}

// A download the server stops sending partway is given up by the stall rule
// (made short here); the chooser says the server stopped sending, not that
// the file could not be retrieved, keeps nothing of it and stays open.
TEST_F(ChooserOpenUrl, AStalledDownloadSaysTheServerStoppedSending)
{
    fSHAREDInternet::SetStallTimeForTests(2);
    const auto restore = qScopeGuard([] { fSHAREDInternet::SetStallTimeForTests(0); });
    auto chooser = Chooser();
    chooser->show();
    UrlDialog(server.url("/books/stopped.txt"));
    chooser->cmdOpenUrl_Click();
    EXPECT_TRUE(chooser->isVisible());
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].text, "The server stopped sending the file.");
    EXPECT_FALSE(chooser->Cancelled);
    EXPECT_TRUE(FilesIn(frmOpenUrl::DownloadFolder()).isEmpty());
}

// A file over the book bound is refused by the URL dialog itself, once; the
// chooser adds no second message and stays open.
TEST_F(ChooserOpenUrl, AFileTooLargeForABookIsSaidOnce)
{
    rt::archive::Limits small = rt::archive::BookLimits();
    small.memberBytes = 64 * 1024;
    const LoweredBookLimits lowered(small);
    auto chooser = Chooser();
    chooser->show();
    user.AnswerModal([&](QDialog& shown) {
        auto& dialog = dynamic_cast<frmOpenUrl&>(shown);
        dialog.txtURL->setText(QString::fromStdString(server.url("/books/huge.txt")));
        dialog.cmdOpen_Click();
        dialog.cmdCancel_Click();
    });
    chooser->cmdOpenUrl_Click();
    EXPECT_TRUE(chooser->isVisible());
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Questions()[0].text,
              "The file at that address is larger than a book may be (64 KB), so it was not opened.");
    EXPECT_TRUE(FilesIn(frmOpenUrl::DownloadFolder()).isEmpty());
}

} // namespace

