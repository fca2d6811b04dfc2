// The blocking wrapper: GetFile answers whether the file arrived, and when it
// did not, a file already there under its name stays; cancelling, a missing transfer library, the progress
// window and a GetFile started from inside another.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "online/InetControl.h"
#include "online/cSHAREDInternet.h"
#include "online/fSHAREDInternet.h"
#include "platform/FileSystem.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "support/UserNamed.h"
#include "TransferFixture.h"

namespace {

HttpReply Reply(const HttpRequest& q)
{
    if (q.target == "/book.txt")
        return Body(Pattern(2500));
    if (q.target == "/cut.txt") {
        HttpReply r = Body(Pattern(5000));
        r.closeAfter = 3000;
        return r;
    }
    if (q.target == "/slow.txt") {
        HttpReply r = Body(Pattern(5000));
        r.stallAfter = 1500; // until the test ends
        return r;
    }
    return NotFound();
}

class BlockingTransfer : public ::testing::Test {
protected:
    void SetUp() override { cSHAREDSettings::ResetForTests(); }

    TempDir dir;
    ScriptedInteraction user;
    HttpTestServer server{Reply};
};

TEST_F(BlockingTransfer, AnswersWhetherTheFileArrived)
{
    struct Case {
        std::string address;
        bool arrives;
        std::string content;
        std::string reason; // how FailureReason begins
    } cases[] = {
        {server.url("/book.txt"), true, Pattern(2500), ""},
        // The server's page about an error is no file.
        {server.url("/gone.txt"), false, "", "The server answered with status 404"},
        {server.url("/cut.txt"), false, "", "transfer closed"},
        {"ftp:///no/host.txt", false, "", "No address specified"},
        {"", false, "", "No address specified"},
    };
    cSHAREDInternet inet;
    const std::string file = dir.file("target.txt");
    inet.Replacing(rt::ReplaceReason::UserNamedTarget(UserNamed(file)));
    int progress = 0;
    inet.Progress = [&](float, const std::string&) { ++progress; };
    for (const Case& c : cases) {
        WriteBytes(file, "an older copy");
        EXPECT_EQ(inet.GetFile(c.address, file, true, false, false, false), c.arrives) << c.address;
        EXPECT_EQ(ReadBytes(file), c.arrives ? c.content : "an older copy") << c.address;
        EXPECT_EQ(inet.FailureReason().rfind(c.reason, 0), 0u) << c.address << ": " << inet.FailureReason();
        EXPECT_EQ(inet.FailureReason().empty(), c.reason.empty()) << c.address;
        EXPECT_TRUE(MarkedIn(dir.path()).empty()) << c.address;
    }
    EXPECT_GT(progress, 0);
    EXPECT_EQ(inet.ExpectedFilesize(), 0); // the last one never got a response
}

TEST_F(BlockingTransfer, CancelDuringTheWaitAnswersFalse)
{
    cSHAREDInternet inet;
    int cancelled = 0;
    inet.DownloadCancelled = [&] { ++cancelled; };
    inet.Status = [&](const std::string& text) {
        if (text == "Downloading")
            inet.Cancel();
    };
    const std::string file = dir.file("slow.txt");
    EXPECT_FALSE(inet.GetFile(server.url("/slow.txt"), file, true, false, false, false));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(rt::FileExists(file));
    EXPECT_TRUE(MarkedIn(dir.path()).empty());
    EXPECT_FALSE(inet.Connected());
}

// A program told to end (a termination signal) while a transfer waits: the
// wait ends, the transfer is cancelled and the program's loop can return,
// instead of the wait spinning on loops that refuse to run.
TEST_F(BlockingTransfer, TheProgramEndingDuringTheWaitEndsIt)
{
    for (const bool wholeFile : {true, false}) {
        SCOPED_TRACE(wholeFile ? "GetFile" : "OpenURL");
        cSHAREDInternet inet;
        const std::string file = dir.file("slow.txt");
        bool returned = false;
        std::string text = "unchanged";
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(100, [] { QCoreApplication::exit(0); }); // the stalled body never ends
            if (wholeFile)
                EXPECT_FALSE(inet.GetFile(server.url("/slow.txt"), file, true, false, false, false));
            else
                text = inet.OpenURL(server.url("/slow.txt"), false);
            returned = true;
        });
        QCoreApplication::exec(); // ends when the wait has returned
        EXPECT_TRUE(returned);
        EXPECT_FALSE(rt::FileExists(file));
        if (!wholeFile) {
            EXPECT_EQ(text, "");
        }
        EXPECT_FALSE(inet.Connected());
    }
}

TEST_F(BlockingTransfer, AMissingTransferLibraryAnswersFalse)
{
    InetControl::SetUnavailableForTests(true);
    {
        cSHAREDInternet inet;
        int noInternet = 0;
        inet.NoInternet = [&] { ++noInternet; };
        const std::string file = dir.file("x.txt");
        WriteBytes(file, "old");
        EXPECT_FALSE(inet.GetFile(server.url("/book.txt"), file, true, false, false, false));
        EXPECT_EQ(ReadBytes(file), "old");
        EXPECT_EQ(inet.OpenURL(server.url("/book.txt"), false), "");
        EXPECT_EQ(noInternet, 2);
    }
    InetControl::SetUnavailableForTests(false);
}

TEST_F(BlockingTransfer, AGetFileFromAnotherOnesEventCancelsThatOne)
{
    cSHAREDInternet inet;
    const std::string outerFile = dir.file("outer.txt");
    const std::string innerFile = dir.file("inner.txt");
    int cancelled = 0;
    bool inner = false;
    bool innerResult = false;
    inet.DownloadCancelled = [&] { ++cancelled; };
    inet.Receiving = [&] {
        if (inner)
            return;
        inner = true;
        innerResult = inet.GetFile(server.url("/book.txt"), innerFile, true, false, false, false);
    };
    EXPECT_FALSE(inet.GetFile(server.url("/slow.txt"), outerFile, true, false, false, false));
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(rt::FileExists(outerFile));
    EXPECT_TRUE(MarkedIn(dir.path()).empty());
    EXPECT_EQ(ReadBytes(innerFile), Pattern(2500));

    // The same inside a waiting OpenURL: its wait ends with the new transfer.
    inner = false;
    inet.Receiving = [&] {
        if (inner)
            return;
        inner = true;
        innerResult = inet.GetFile(server.url("/book.txt"), innerFile, true, false, false, false);
    };
    innerResult = false;
    EXPECT_EQ(inet.OpenURL(server.url("/slow.txt"), false), "");
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(cancelled, 2);
}

TEST_F(BlockingTransfer, TheProgressWindowsStopButtonEndsTheWait)
{
    cSHAREDInternet inet;
    bool receiving = false;
    inet.Receiving = [&] { receiving = true; };
    user.AnswerModal([&](QDialog& window) {
        EXPECT_EQ(window.objectName().toStdString(), "fSHAREDInternet");
        EXPECT_EQ(window.windowTitle().toStdString(), "Internet");
        ASSERT_TRUE(WaitFor([&] { return receiving; }));
        window.findChild<QPushButton*>("cmdStop")->click();
    });
    const std::string file = dir.file("stopped.txt");
    EXPECT_FALSE(inet.GetFile(server.url("/slow.txt"), file, true, false, false, true));
    EXPECT_FALSE(rt::FileExists(file));
    EXPECT_EQ(inet.Window().lblFile->text().toStdString(), file);

    // A transfer that ended before the window would show gets no window.
    EXPECT_FALSE(inet.GetFile("ftp:///x", file, true, false, false, true));
    EXPECT_EQ(user.Asked(QuestionKind::Modal).size(), 1u);
}

} // namespace
