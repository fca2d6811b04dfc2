// The help entry point: the index page under the program folder, found without
// regard to case, opens in the browser; otherwise the user is told.
#include <gtest/gtest.h>

#include <QUrl>

#include <filesystem>

#include "core/cSharedHelp.h"
#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/Interaction.h"
#include "support/TestProgram.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "FakeOpener.h"

namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::SetProgramFolder(program.path());
        cSharedLogging::Instance().ResetForTests();
    }
    void TearDown() override { RestoreTestProgramFolder(); }

    void MakePage(const std::string& folder, const std::string& file)
    {
        std::filesystem::create_directories(program.file(folder));
        WriteBytes(program.file(folder + "/" + file), "<html></html>");
    }

    TempDir program;
    ScriptedInteraction user;
};

TEST_F(HelpTest, IndexPageOpensWhateverTheLetterCaseAndTopic)
{
    struct Case {
        const char* folder;
        const char* file;
    } cases[] = {{"Help", "Index.htm"}, {"help", "INDEX.HTM"}, {"HELP", "index.htm"}};
    for (const Case& c : cases) {
        ScriptedInteraction inner;
        TempDir fresh;
        rt::SetProgramFolder(fresh.path());
        std::filesystem::create_directories(fresh.file(c.folder));
        WriteBytes(fresh.file(std::string(c.folder) + "/" + c.file), "<html></html>");
        cSharedHelp::Instance().ShowHelp(nullptr, "");
        cSharedHelp::Instance().ShowHelp(nullptr, "Proxy settings");
        const std::string page = fresh.file(std::string(c.folder) + "/" + c.file);
        EXPECT_EQ(inner.Opened(), (std::vector<std::string>{page, page})) << c.folder << "/" << c.file;
        EXPECT_TRUE(inner.Asked(QuestionKind::MsgBox).empty());
    }
}

// With nothing on the desktop to open the page, F1 says so as a web link
// does, naming the page's path, in every program's form of the command.
TEST_F(HelpTest, AnIndexNothingOpensIsToldWithItsPath)
{
    MakePage("help", "index.htm");
    user.SetDesktopOpens(false);
    user.AcknowledgeMessages(true);
    cSharedHelp::Instance().ShowHelp(nullptr, "");
    showhelp(nullptr, "");
    const std::string said = "No web browser could be started. To visit the page, copy this address into a web "
                             "browser:\n\n" + program.file("help/index.htm");
    const std::vector<Question> asked = user.Asked(QuestionKind::MsgBox);
    ASSERT_EQ(asked.size(), 2u);
    for (const Question& q : asked) {
        EXPECT_EQ(q.text, said);
        EXPECT_EQ(q.style, rt::vbOKOnly | rt::vbExclamation);
        EXPECT_EQ(q.title, rt::ProgramName());
    }
}

// The desktop's opener starts, and only then finds nothing to show the page
// with ("xdg-open" ends with 3 or 4): F1 still says so, with the page's path,
// in every program's form of the command.
TEST_F(HelpTest, AnIndexTheOpenerReportsNothingOpenedIsToldWithItsPath)
{
    MakePage("help", "index.htm");
    const std::string page = program.file("help/index.htm");
    const std::string said = "No web browser could be started. To visit the page, copy this address into a web "
                             "browser:\n\n" + page;
    const std::string handed = QUrl::fromLocalFile(QString::fromStdString(page)).toEncoded().toStdString();
    for (const int status : {3, 4}) {
        SCOPED_TRACE(status);
        FakeOpener opener(status);
        DesktopOpenerInteraction inner;
        inner.AcknowledgeMessages(true);
        cSharedHelp::Instance().ShowHelp(nullptr, "");
        showhelp(nullptr, "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return inner.Asked(QuestionKind::MsgBox).size() >= 2; }, 10000));
        EXPECT_EQ(opener.Targets(), handed + "\n" + handed + "\n");
        EXPECT_EQ(inner.Opened(), (std::vector<std::string>{page, page}));
        const std::vector<Question> asked = inner.Asked(QuestionKind::MsgBox);
        ASSERT_EQ(asked.size(), 2u);
        for (const Question& q : asked) {
            EXPECT_EQ(q.text, said);
            EXPECT_EQ(q.style, rt::vbOKOnly | rt::vbExclamation);
            EXPECT_EQ(q.title, rt::ProgramName());
        }
    }
}

TEST_F(HelpTest, AnIndexTheOpenerShowsSaysNothing)
{
    MakePage("Help", "Index.htm");
    FakeOpener opener(0);
    DesktopOpenerInteraction inner; // a message would find no answer and fail the test
    cSharedHelp::Instance().ShowHelp(nullptr, "");
    ASSERT_TRUE(opener.WaitForTargets(1));
    QTest::qWait(300); // the opener's end reaches the event loop
    EXPECT_TRUE(inner.Asked(QuestionKind::MsgBox).empty());
    EXPECT_EQ(inner.Opened(), (std::vector<std::string>{program.file("Help/Index.htm")}));
}

TEST_F(HelpTest, MissingIndexIsReportedWithItsFullPathAndNothingLogged)
{
    MakePage("Help", "Contents.htm"); // a help folder without the entry page
    MakePage("Other", "Index.htm");
    user.AnswerMsgBox(rt::vbOK);
    cSharedHelp::Instance().ShowHelp(nullptr, "");
    ASSERT_EQ(user.Asked().size(), 1u);
    const Question& q = user.Asked()[0];
    EXPECT_EQ(q.kind, QuestionKind::MsgBox);
    EXPECT_EQ(q.text, "Cannot find help file " + program.path() + "/Help/Index.htm");
    EXPECT_EQ(q.title, "");
    EXPECT_EQ(rt::MsgBoxButtons(q.style), rt::vbOKOnly);
    EXPECT_EQ(cSharedLogging::Instance().CurrentAction(), "");
}

TEST_F(HelpTest, IndexThatIsAFolderCountsAsMissing)
{
    std::filesystem::create_directories(program.file("Help/Index.htm"));
    user.AnswerMsgBox(rt::vbOK);
    showhelp(nullptr, "");
    EXPECT_TRUE(user.Opened().empty());
}

TEST_F(HelpTest, NamedHelpFileOpensOrIsReported)
{
    MakePage("Docs", "Guide.htm");
    cSharedHelp::Instance().ShowHelpFile(program.file("Docs/Guide.htm"));
    EXPECT_EQ(user.Opened(), (std::vector<std::string>{program.file("Docs/Guide.htm")}));

    user.AnswerMsgBox(rt::vbOK);
    cSharedHelp::Instance().ShowHelpFile(program.file("Docs/Missing.htm"));
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text, "Cannot find help file " + program.file("Docs/Missing.htm"));
}

} // namespace
