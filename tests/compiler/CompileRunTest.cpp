// Compiling: in the window with its messages, and unattended as a program
// started with a settings file, whose book must be byte for byte what the
// book writer makes of the same input, and whose exit code tells the outcome.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <cstdlib>
#include <vector>

#include "compiler/frmMain.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "files/cSharedFileSubs.h"
#include "formats/cSharedHTML.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "support/FakeClock.h"
#include "support/LogText.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace pressling;

namespace {

const char* kHtmlBook =
    "<html><head><title>T</title></head><body><h1>Chapter 1</h1>\r\n"
    "<p>It was a <b>bright</b> cold day in <i>April</i> &amp; the clocks&nbsp;struck thirteen.</p>\r\n"
    "<p>Caf\xE9 \x93quoted\x94 text<br>next line</p></body></html>\r\n";

// What the book writer makes of an input file, as the compiler prepares it.
std::string WriterBook(const std::string& input)
{
    std::string text;
    cSharedFileSubs::Instance().LoadTextFile(input, text);
    cSharedHTML::Instance().HtmlToQUIRELLEText(text);
    clsBookDetails details;
    details.UseBRNMode = true;
    details.RawText = text;
    details.WriteToFile = "False";
    clsMakeBook writer;
    writer.MakeBookFile(details);
    return details.CompiledText;
}

class CompileRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.EndProgram = [](int) {};
        window.Form_Load("");
        WriteBytes(dir.file("in.html"), kHtmlBook);
    }

    void Fill(const std::string& out)
    {
        window.txtTitle->setText("T");
        window.txtAuthor->setText("A");
        window.txtBookFile->setText(QString::fromStdString(dir.file("in.html")));
        window.txtOutputFile->setText(QString::fromStdString(out));
    }

    FakeClock clock;
    ScriptedInteraction user;
    TempDir dir;
    frmMain window;
};

TEST_F(CompileRunTest, ACompileWritesTheBookAndSaysWhichReaderItNeeds)
{
    const std::string out = dir.file("out.brn");
    Fill(out);
    user.AnswerMsgBox(rt::vbOK);
    EXPECT_TRUE(window.CompileFromForm());
    EXPECT_EQ(ReadBytes(out), WriterBook(dir.file("in.html")));
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    const Question q = user.Asked(QuestionKind::MsgBox)[0];
    EXPECT_EQ(q.title, "Pressling");
    EXPECT_EQ(q.text, "Your new book has been saved to '" + out + "'\rYou'll need Quirelle 1.0.0 or later to read it.");
    EXPECT_EQ(window.Status(), "Version of Quirelle required to read file: 1.0.0 or later");
    EXPECT_TRUE(window.cmdMakeBRN->isEnabled());
    EXPECT_FALSE(window.fraCompiler->isVisible());
    EXPECT_FALSE(window.Compiling());
}

// The three numbers of a version text, to compare versions.
std::vector<int> VersionNumbers(const std::string& version)
{
    std::vector<int> numbers;
    for (const QString& part : QString::fromStdString(version).split('.'))
        numbers.push_back(part.toInt());
    return numbers;
}

TEST(CompiledBookTest, TheReaderVersionNamedIsOneThisSuiteHasReached)
{
    EXPECT_LE(VersionNumbers(kFirstReadingVersion), VersionNumbers(cSHAREDSubs::Instance().AppVersion()))
        << kFirstReadingVersion << " against " << cSHAREDSubs::Instance().AppVersion();
}

TEST_F(CompileRunTest, AFailedCompileShowsTheErrorWindowAndRefusesASecondCompileMeanwhile)
{
    const std::string out = dir.file("missing folder/out.brn");
    Fill(out);
    const std::string statusBefore = window.Status();
    bool second = true;
    std::string shown;
    user.AnswerModal([&](QDialog& errorWindow) {
        for (QObject* child : errorWindow.findChildren<QObject*>())
            if (child->objectName() == "txtError")
                shown = child->property("plainText").toString().toStdString();
        // The window is still compiling while the error is shown.
        EXPECT_TRUE(window.Compiling());
        second = window.CompileFromForm();
    });
    EXPECT_FALSE(window.CompileFromForm());
    EXPECT_FALSE(second);
    EXPECT_EQ(shown, "Path/File access error in MakeBookFile");
    EXPECT_EQ(user.Asked(QuestionKind::Modal).size(), 1u);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
    EXPECT_EQ(window.Status(), statusBefore);
    EXPECT_FALSE(window.fraCompiler->isVisible());
    EXPECT_FALSE(window.Compiling());
}

TEST_F(CompileRunTest, TheCompileWritesTheOutputPathExactlyAsTyped)
{
    const std::string out = dir.file("Mixed Case.BRN");
    Fill(out);
    user.AnswerMsgBox(rt::vbOK);
    ASSERT_TRUE(window.CompileFromForm());
    const QStringList files = FilesIn(dir.path());
    EXPECT_EQ(files.size(), 2);
    EXPECT_TRUE(files.contains("Mixed Case.BRN")) << files.join(", ").toStdString();
}

// The compiler program, started as a person's script would start it.
struct ProgramRun {
    int exitCode = -1;
    std::string errors;
};

ProgramRun RunPressling(const std::string& settingsFile)
{
    QProcess process;
    process.start(QString(QUIRELLE_BIN_DIR) + "/Pressling", {QString::fromStdString(settingsFile)});
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError().toStdString()};
}

std::string PresslingLog() { return ReadBytes(std::string(std::getenv("QUIRELLE_HOME")) + "/Pressling_log.txt"); }

TEST(UnattendedCompileTest, WritesTheWritersBookAndEndsWithExitCodeZero)
{
    TempDir dir;
    WriteBytes(dir.file("in.html"), kHtmlBook);
    // The output box is not checked: a BFL book named in a BRN-looking folder.
    const std::string out = dir.path() + "/Books.BRN";
    QDir().mkpath(QString::fromStdString(out));
    WriteBytes(dir.file("book.cfg"), "Ann Author\r\nA Title, with commas\r\n" + dir.file("in.html") + "\r\n" + out +
                                         "/Story.bfl\r\n");
    const ProgramRun run = RunPressling(dir.file("book.cfg"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ReadBytes(out + "/Story.bfl"), WriterBook(dir.file("in.html")));
    EXPECT_NE(run.errors.find("Your new book has been saved to '" + out + "/Story.bfl'"), std::string::npos)
        << run.errors;
    const std::string log = PresslingLog();
    EXPECT_NE(log.find("Startup"), std::string::npos);
    EXPECT_NE(log.find("You'll need Quirelle 1.0.0 or later to read it."), std::string::npos) << log;
}

TEST(UnattendedCompileTest, AnUnwritableOutputEndsWithANonZeroExitCodeAndTheMessageInTheLog)
{
    TempDir dir;
    WriteBytes(dir.file("in.txt"), "Plain text book.");
    WriteBytes(dir.file("book.cfg"), "A\r\nT\r\n" + dir.file("in.txt") + "\r\n" + dir.file("no folder/out.brn") + "\r\n");
    const ProgramRun run = RunPressling(dir.file("book.cfg"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(PresslingLog().find("Path/File access error in MakeBookFile"), std::string::npos) << PresslingLog();
    EXPECT_NE(run.errors.find("Path/File access error in MakeBookFile"), std::string::npos) << run.errors;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("no folder"))));
}

TEST(UnattendedCompileTest, ASettingsFileThatCannotBeReadFailsWithoutWaiting)
{
    TempDir dir;
    const ProgramRun run = RunPressling(dir.file("missing.cfg"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.errors.empty());
}

} // namespace
