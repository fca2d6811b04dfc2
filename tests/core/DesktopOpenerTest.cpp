// The desktop's opener, started and watched: its failure, which it reports
// only once it has tried, reaches the user as a failure at once would, for
// the callers of the shell's open (web and mail links, folders, documents).
#include <gtest/gtest.h>

#include <QUrl>

#include "platform/Shell.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "FakeOpener.h"

namespace {

std::string Handed(const std::string& localPath)
{
    return QUrl::fromLocalFile(QString::fromStdString(localPath)).toEncoded().toStdString();
}

TEST(DesktopOpener, AnAddressTheOpenerCannotOpenIsShownToTheUserToCopy)
{
    FakeOpener opener(4);
    DesktopOpenerInteraction user;
    user.AcknowledgeMessages(true);
    EXPECT_EQ(rt::ShellOpen("https://example.org/search?q=a+b"), rt::ShellResult::Opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.Asked(QuestionKind::MsgBox).size() == 1; }, 10000));
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text,
              "No web browser could be started. To visit the page, copy this address into a web browser:\n\n"
              "https://example.org/search?q=a+b");

    EXPECT_EQ(rt::ShellOpen("mailto:someone@example.org?subject=Hi"), rt::ShellResult::Opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.Asked(QuestionKind::MsgBox).size() == 2; }, 10000));
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[1].text,
              "No e-mail program could be started. To write, send your message to:\n\nsomeone@example.org");
    EXPECT_EQ(opener.Targets(), "https://example.org/search?q=a+b\nmailto:someone@example.org?subject=Hi\n");
}

// A caller's own answer to "nothing opened" comes instead of the address's,
// at once or later: only once, and on the user-interface thread's loop.
TEST(DesktopOpener, TheCallersAnswerComesInsteadOnceTheOpenerHasFailed)
{
    FakeOpener opener(3);
    DesktopOpenerInteraction user;
    int told = 0;
    EXPECT_EQ(rt::ShellOpen("https://example.org/", "", [&] { ++told; }), rt::ShellResult::Opened);
    EXPECT_EQ(told, 0) << "the opener's answer comes later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 1; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());

    // The scripted desktop that refuses at once: the same answer, at once.
    ScriptedInteraction refusing;
    refusing.SetDesktopOpens(false);
    EXPECT_EQ(rt::ShellOpen("https://example.org/", "", [&] { ++told; }), rt::ShellResult::Failed);
    EXPECT_EQ(told, 2);
}

// A folder ("Open Folder") or a document that nothing opens is not an address
// to copy: without an answer of its caller's, nothing is said.
TEST(DesktopOpener, AFolderOrDocumentNothingOpensIsNotShown)
{
    TempDir dir;
    WriteBytes(dir.file("Report.txt"), "text");
    FakeOpener opener(4);
    DesktopOpenerInteraction user; // a message would find no answer and fail the test
    EXPECT_EQ(rt::ShellOpen(dir.path() + "/"), rt::ShellResult::Opened);
    ASSERT_TRUE(opener.WaitForTargets(1)); // one at a time: the two openers would race to note theirs
    EXPECT_EQ(rt::ShellOpen(dir.file("Report.txt")), rt::ShellResult::Opened);
    ASSERT_TRUE(opener.WaitForTargets(2));
    QTest::qWait(300); // the opener's end reaches the event loop
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
    EXPECT_EQ(opener.Targets(), Handed(dir.path() + "/") + "\n" + Handed(dir.file("Report.txt")) + "\n");
}

TEST(DesktopOpener, AnOpenerThatSucceedsSaysNothing)
{
    FakeOpener opener(0);
    DesktopOpenerInteraction user;
    int told = 0;
    EXPECT_EQ(rt::ShellOpen("https://example.org/", "", [&] { ++told; }), rt::ShellResult::Opened);
    ASSERT_TRUE(opener.WaitForTargets(1));
    QTest::qWait(300);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
}

// Refused targets never reach the opener.
TEST(DesktopOpener, RefusedTargetsNeverReachTheOpener)
{
    FakeOpener opener(0);
    DesktopOpenerInteraction user;
    EXPECT_EQ(rt::ShellOpen("javascript:alert(1)"), rt::ShellResult::Refused);
    EXPECT_EQ(rt::ShellOpen("ftp://example.org/x"), rt::ShellResult::Refused);
    QTest::qWait(100);
    EXPECT_EQ(opener.Targets(), "");
    EXPECT_TRUE(user.Opened().empty());
}

} // namespace
