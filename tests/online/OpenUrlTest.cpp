// "Read file from URL": the name a download is saved under, and the dialog's
// Open and Cancel against files served on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/PictureBox.h"
#include "core/cSHAREDSettings.h"
#include "online/frmOpenUrl.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "support/BookLimits.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "TransferFixture.h"

namespace {

TEST(OpenUrlName, APlainFileNameInsideDownloads)
{
    struct Case {
        std::string address;
        std::string name;
    } cases[] = {
        {"http://host/books/alice.txt", "alice.txt"},
        {"http://host/books/ALICE.TXT", "ALICE.TXT"},
        {"  http://host/alice.txt  ", "alice.txt"},
        {"http://www.example.com/page", "page.htm"},       // the extension "com/page" is no book type
        {"localhost/page", "page"},                          // no "." at all: kept as it is
        {"http://host/notes.t", "notes.t"},                   // a piece of the list counts
        {"http://host/notes.ml", "notes.ml"},
        {"http://host/index.php", "index.php.htm"},
        {"http://host/a.txt?x=1#top", "a.txt"},               // query and fragment dropped
        {"http://host/index.php?file=../../etc/passwd", "index.php.htm"},
        {"http://host/books/", "download.htm"},
        {"http://host/.", "download.htm"},
        {"http://host/..", "download.htm"},
        {"http://host/%2E%2E", "download.htm"},
        {"http://host/a%2F..%2F..%2Fb.txt", "b.txt"},         // a decoded "/" cuts again
        {"http://host/a%5C..%5Cb.txt", "b.txt"},
        {"http://host/My%20Book.txt", "My Book.txt"},
        {"http://host/caf%C3%A9.txt", "caf\xE9.txt"},         // UTF-8 into the code page
        {"http://host/x%00y%0A.txt", "xy.txt"},               // control characters dropped
        {"ftp://host/pub/book.zip", "book.zip"},
        {"http://host/" + std::string(300, 'a') + ".txt", std::string(196, 'a') + ".txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmOpenUrl::DownloadName(c.address), c.name) << c.address;
}

class OpenUrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        cSHAREDSettings::ResetForTests();
        QDir(QString::fromStdString(frmOpenUrl::DownloadFolder())).removeRecursively();
    }
    void TearDown() override { QDir(QString::fromStdString(frmOpenUrl::DownloadFolder())).removeRecursively(); }

    static HttpReply Serve(const HttpRequest& q)
    {
        if (q.target == "/alice.txt")
            return Body("Alice was beginning to get very tired.");
        if (q.target == "/cut.txt") {
            HttpReply r = Body(Pattern(5000));
            r.closeAfter = 2000;
            return r;
        }
        if (q.target == "/big.txt")
            return Body(Pattern(100 * 1024));
        if (q.target == "/big-unannounced.txt") {
            HttpReply r = Body(Pattern(100 * 1024));
            r.chunked = true;
            return r;
        }
        if (q.target == "/trickle.txt")
            return Trickle(600);
        if (q.target == "/slow.txt" || q.target == "/stalled/book.txt") {
            HttpReply r = Body(Pattern(5000));
            r.stallAfter = 1000;
            return r;
        }
        if (q.target == "/new/book.txt")
            return Body("The new book.");
        if (q.target == "/cut/book.txt") {
            HttpReply r = Body(Pattern(5000));
            r.closeAfter = 2000;
            return r;
        }
        if (q.target == "/short404/book.txt") {
            HttpReply r = Body("File not found");
            r.status = 404;
            r.reason = "Not Found";
            return r;
        }
        if (q.target == "/broken/book.txt") {
            HttpReply r = Body("<html>Internal Server Error</html>");
            r.status = 500;
            r.reason = "Internal Server Error";
            return r;
        }
        return NotFound();
    }
    // Shows the dialog with the user's part played by play.
    void Show(frmOpenUrl& dialog, std::function<void(frmOpenUrl&)> play)
    {
        user.AnswerModal([&dialog, play](QDialog&) { play(dialog); });
        rt::Interaction().ShowModal(dialog);
    }

    ScriptedInteraction user;
    HttpTestServer server{Serve};
};

TEST_F(OpenUrl, OpenRetrievesIntoDownloads)
{
    struct Case {
        std::string address;
        std::string retrieved; // "" = nothing
        std::string content;
    } cases[] = {
        {server.url("/alice.txt"), "alice.txt", "Alice was beginning to get very tired."},
        {server.url("/missing"), "", ""}, // the server's page for a missing file is none
        {server.url("/cut.txt"), "", ""},
    };
    for (const Case& c : cases) {
        frmOpenUrl dialog;
        Show(dialog, [&](frmOpenUrl& d) {
            d.txtURL->setText(QString::fromStdString(c.address));
            d.cmdOpen_Click();
        });
        EXPECT_FALSE(dialog.isVisible()) << c.address;
        EXPECT_FALSE(dialog.Cancelled) << c.address;
        EXPECT_FALSE(dialog.Stalled) << c.address << ": a hang-up is no stall";
        if (c.retrieved.empty()) {
            EXPECT_EQ(dialog.RetrievedFile, "") << c.address;
        } else {
            EXPECT_EQ(dialog.RetrievedFile, frmOpenUrl::DownloadFolder() + "/" + c.retrieved);
            EXPECT_EQ(ReadBytes(dialog.RetrievedFile), c.content);
        }
    }
    EXPECT_EQ(FilesIn(frmOpenUrl::DownloadFolder()), QStringList{"alice.txt"});
}

// A download replaces the file of its name in Downloads only once it arrived
// whole: a refused connection, the server's page for an error, a hang-up, and
// a transfer the user cancels or closes partway leave the user's book.txt and
// book.txt.part as they were, with nothing of the download beside them.
TEST_F(OpenUrl, OnlyAWholeDownloadReplacesTheFileOfItsName)
{
    enum class User { Waits, Cancels, ClosesTheDialog };
    struct Case {
        const char* name;
        std::string address;
        User user;
        bool replaced;
    } cases[] = {
        {"connection refused", "http://127.0.0.1:9/book.txt", User::Waits, false},
        {"not found", server.url("/missing/book.txt"), User::Waits, false},
        {"not found in 14 bytes", server.url("/short404/book.txt"), User::Waits, false},
        {"server error", server.url("/broken/book.txt"), User::Waits, false},
        {"the server hangs up", server.url("/cut/book.txt"), User::Waits, false},
        {"stalled and cancelled", server.url("/stalled/book.txt"), User::Cancels, false},
        {"stalled and closed", server.url("/stalled/book.txt"), User::ClosesTheDialog, false},
        {"arrives whole", server.url("/new/book.txt"), User::Waits, true},
    };
    const std::string folder = frmOpenUrl::DownloadFolder();
    const std::string book = folder + "/book.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QString::fromStdString(folder));
        WriteBytes(book, "The user's book.");
        WriteBytes(book + ".part", "The user's own notes.");
        frmOpenUrl dialog;
        bool sawTemporary = false;
        Show(dialog, [&](frmOpenUrl& d) {
            d.txtURL->setText(QString::fromStdString(c.address));
            // Once the download is being written, the user gives up.
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (MarkedIn(folder).empty())
                    return;
                poll.stop();
                sawTemporary = true;
                if (c.user == User::Cancels)
                    d.cmdCancel_Click();
                else
                    d.close();
            });
            if (c.user != User::Waits)
                poll.start();
            d.cmdOpen_Click();
        });
        server.ResumeStalled();
        EXPECT_EQ(sawTemporary, c.user != User::Waits);
        EXPECT_EQ(dialog.Cancelled, c.user != User::Waits);
        EXPECT_EQ(dialog.RetrievedFile, c.replaced ? book : "");
        EXPECT_EQ(ReadBytes(book), c.replaced ? "The new book." : "The user's book.");
        EXPECT_EQ(ReadBytes(book + ".part"), "The user's own notes.");
        EXPECT_EQ(FilesIn(folder), (QStringList{"book.txt", "book.txt.part"}));
    }
}

// A file larger than a book may be is refused, whether its length is
// announced or only counted as it comes: a message says so, nothing of it
// stays in Downloads, and the dialog stays open for another address.
TEST_F(OpenUrl, AFileLargerThanABookIsRefusedAndNotKept)
{
    rt::archive::Limits small = rt::archive::BookLimits();
    small.memberBytes = 64 * 1024;
    const LoweredBookLimits lowered(small);
    for (const std::string path : {"/big.txt", "/big-unannounced.txt"}) {
        SCOPED_TRACE(path);
        ScriptedInteraction answers;
        answers.AcknowledgeMessages(true);
        frmOpenUrl dialog;
        bool stillOpen = false;
        bool barEmpty = false;
        answers.AnswerModal([&](QDialog&) {
            dialog.txtURL->setText(QString::fromStdString(server.url(path)));
            dialog.cmdOpen_Click();
            stillOpen = dialog.isVisible();
            const QImage& bar = dialog.picProgress->picture();
            barEmpty = true;
            for (int y = 0; y < bar.height() && barEmpty; ++y)
                for (int x = 0; x < bar.width() && barEmpty; ++x)
                    barEmpty = bar.pixel(x, y) == bar.pixel(0, 0);
            dialog.cmdCancel_Click();
        });
        rt::Interaction().ShowModal(dialog);
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(barEmpty) << "no count of the refused file is left on the bar";
        ASSERT_EQ(answers.Asked(QuestionKind::MsgBox).size(), 1u);
        EXPECT_EQ(answers.Asked(QuestionKind::MsgBox)[0].text,
                  "The file at that address is larger than a book may be (64 KB), so it was not opened.");
        EXPECT_EQ(dialog.RetrievedFile, "");
        EXPECT_TRUE(FilesIn(frmOpenUrl::DownloadFolder()).isEmpty())
            << FilesIn(frmOpenUrl::DownloadFolder()).join(", ").toStdString();
    }
}

// An answer that comes a byte a second once ran on under an empty bar until
// the user cancelled, and one the server stops sending partway once waited
// without end: each is given up as stalled, as a failed download that the
// dialog marks Stalled (the chooser then says the server stopped sending),
// and nothing is kept.
TEST_F(OpenUrl, ATrickleOrAStopIsGivenUpAsStalled)
{
    const ShortStall stall(2);
    for (const char* path : {"/trickle.txt", "/slow.txt"}) {
        SCOPED_TRACE(path);
        frmOpenUrl dialog;
        QElapsedTimer clock;
        Show(dialog, [&](frmOpenUrl& d) {
            d.txtURL->setText(QString::fromStdString(server.url(path)));
            clock.start();
            d.cmdOpen_Click();
        });
        EXPECT_GE(clock.elapsed(), 2000);
        EXPECT_LT(clock.elapsed(), 60000) << "the answer would take ten minutes, or never end";
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.Cancelled);
        EXPECT_TRUE(dialog.Stalled);
        EXPECT_EQ(dialog.RetrievedFile, "");
        EXPECT_TRUE(dialog.cmdOpen->isEnabled());
        EXPECT_TRUE(FilesIn(frmOpenUrl::DownloadFolder()).isEmpty())
            << FilesIn(frmOpenUrl::DownloadFolder()).join(", ").toStdString();
        EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
    }
}

TEST_F(OpenUrl, ABlankAddressIsAskedFor)
{
    frmOpenUrl dialog;
    bool stillOpen = false;
    user.AcknowledgeMessages(true);
    Show(dialog, [&](frmOpenUrl& d) {
        d.txtURL->setText("   ");
        d.cmdOpen_Click();
        stillOpen = d.isVisible();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text, "Please specify a URL to retrieve");
    EXPECT_TRUE(server.requests.empty());
}

TEST_F(OpenUrl, OpenIsOffWhileATransferRunsAndCancelStopsIt)
{
    frmOpenUrl dialog;
    bool openWhileRunning = true;
    Show(dialog, [&](frmOpenUrl& d) {
        d.txtURL->setText(QString::fromStdString(server.url("/slow.txt")));
        // Once the server has the request, the user gives up.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!d.Transferring() || server.requests.empty())
                return;
            poll.stop();
            openWhileRunning = d.cmdOpen->isEnabled();
            d.cmdCancel_Click();
        });
        poll.start();
        d.cmdOpen_Click();
    });
    EXPECT_FALSE(openWhileRunning);
    EXPECT_TRUE(dialog.Cancelled);
    EXPECT_EQ(dialog.RetrievedFile, "");
    EXPECT_FALSE(rt::FileExists(frmOpenUrl::DownloadFolder() + "/slow.txt"));
    EXPECT_TRUE(dialog.cmdOpen->isEnabled());
}

} // namespace
