// Folder runs over a temporary tree: which files are taken, where their text
// files go, line breaks, deleting sources, empty folders, a corrupt PalmDOC
// file and two sources that would write the same text file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "converter/ConversionRules.h"
#include "converter/frmMain.h"
#include "platform/LibraryForm.h"
#include "support/LogText.h"
#include "support/PdbTestWriter.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace recaster;

namespace {

const std::string kReminder = "Remember to delete the source files ( htm html rtf qrhtm qrhtml qrrtf pdb prc)";

// A stored (uncompressed) PalmDOC book holding text.
std::string PalmBook(const std::string& text)
{
    return pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, static_cast<uint32_t>(text.size())), text});
}

std::string Rtf(const std::string& body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 " + body + "}"; }

class ConverterRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::SetLibraryForm(LibraryForm::Older);
        window.EndProgram = [this] { ended = true; };
        window.Form_Load();
        window.OnFile = [this](const std::string& entry) { seen.push_back(entry); };
    }
    void TearDown() override { rt::SetLibraryForm(LibraryForm::Current); }

    std::string Path(const std::string& name) const { return dir.file(name); }
    bool Exists(const std::string& name) const { return QFileInfo::exists(QString::fromStdString(Path(name))); }
    void Put(const std::string& name, const std::string& bytes)
    {
        QDir().mkpath(QFileInfo(QString::fromStdString(Path(name))).path());
        WriteBytes(Path(name), bytes);
    }

    // One run over the tree; the reminder is answered when it comes.
    void Go(bool recurse, bool deleteSources)
    {
        window.txtPath->setText(QString::fromStdString("  " + dir.path() + "  "));
        window.chkRecurse->setChecked(recurse);
        window.chkDelete->setChecked(deleteSources);
        if (!deleteSources)
            user.AnswerMsgBox(rt::vbOK);
        window.cmdGo_Click();
    }

    ScriptedInteraction user;
    TempDir dir;
    frmMain window;
    std::vector<std::string> seen;
    bool ended = false;
};

TEST_F(ConverterRunTest, StartsWithTheDescriptionAndTheProgramFolder)
{
    EXPECT_EQ(window.windowTitle(), "Recaster");
    EXPECT_EQ(window.Label2->text(), "Converts htm html rtf qrhtm qrhtml qrrtf pdb prc files into .txt");
    EXPECT_TRUE(window.txtPath->text().endsWith('/'));
}

TEST_F(ConverterRunTest, RecursionResultsBesideSourcesAndOnlyTheChosenKinds)
{
    Put("top.htm", "<i>Top</i>");
    Put("Book.HTM", "<i>Upper</i>");
    Put("sub/inner.html", "<html><head><title>x</title></head><body>Inner &amp; more</body></html>");
    Put("sub/deeper/story.rtf", Rtf("Angle <brackets> stay\\par Second"));
    Put("sub/palm.pdb", PalmBook("Palm <b>text</b>"));
    for (const char* other : {"readme.txt", "story.doc", "notes.t", "main.c", "x.h"})
        Put(other, "<i>not a book</i>");

    Go(false, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Book.HTM", "top.htm"}));
    EXPECT_EQ(ReadBytes(Path("top.txt")), "Top");
    EXPECT_FALSE(Exists("sub/inner.txt"));
    for (const char* other : {"notes.txt", "main.txt", "x.txt", "story.txt"})
        EXPECT_FALSE(Exists(other)) << other;
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[0].text, kReminder);

    seen.clear();
    Go(true, false);
    // Sub-folders before their parents; each text file beside its source.
    EXPECT_EQ(seen, (std::vector<std::string>{"sub/deeper/story.rtf", "sub/inner.html", "sub/palm.pdb", "Book.HTM",
                                              "top.htm"}));
    EXPECT_EQ(ReadBytes(Path("sub/inner.txt")), "Inner & more\r\n"); // the body ends a paragraph
    EXPECT_EQ(ReadBytes(Path("sub/deeper/story.txt")), "Angle <brackets> stay\r\nSecond");
    EXPECT_EQ(ReadBytes(Path("sub/palm.txt")), "Palm text");
    EXPECT_EQ(ReadBytes(Path("Book.txt")), "Upper");
    // The progress line keeps the last entry; the path box the trimmed folder.
    EXPECT_EQ(window.lblProgress->text(), "top.htm");
    EXPECT_EQ(window.txtPath->text().toStdString(), dir.path() + "/");
    EXPECT_TRUE(window.cmdGo->isEnabled());
    EXPECT_FALSE(window.Running());
}

TEST_F(ConverterRunTest, RunsOfLineBreaksBecomeOne)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a\r\n\r\n\r\n\r\nb", "a\r\nb"},
        {"a\r\rb\n\n\nc", "a\rb\nc"},
        {"a\r\n\r\nb\r\n", "a\r\nb\r\n"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        CollapseLineBreaks(text);
        EXPECT_EQ(text, c.out);
    }
    Put("gaps.htm", "First line<br><br><br>Second line<p></p><p></p><p>Third");
    Go(false, false);
    const std::string text = ReadBytes(Path("gaps.txt"));
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Second line\r\nThird"), std::string::npos) << text;
}

TEST_F(ConverterRunTest, DeletingRemovesOnlyConvertedSourcesOfTheChosenKinds)
{
    Put("a.htm", "<i>A</i>");
    Put("b.qrrtf", Rtf("B"));
    Put("empty.html", "");
    for (const char* other : {"main.c", "x.h", "notes.t", "readme.txt", "c.PRC.bak"})
        Put(other, "keep me");

    Go(false, true);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty()); // no reminder when deleting
    EXPECT_EQ(ReadBytes(Path("a.txt")), "A");
    EXPECT_EQ(ReadBytes(Path("b.txt")), "B");
    EXPECT_FALSE(Exists("a.htm"));
    EXPECT_FALSE(Exists("b.qrrtf"));
    // A source whose text came out empty stays, with no text file.
    EXPECT_TRUE(Exists("empty.html"));
    EXPECT_FALSE(Exists("empty.txt"));
    for (const char* other : {"main.c", "x.h", "notes.t", "readme.txt", "c.PRC.bak"})
        EXPECT_EQ(ReadBytes(Path(other)), "keep me") << other;

    Put("d.htm", "<i>D</i>");
    Go(false, false);
    EXPECT_TRUE(Exists("d.htm"));
    EXPECT_EQ(ReadBytes(Path("d.txt")), "D");
}

TEST_F(ConverterRunTest, AnEmptyFolderEndsAtOnceWithTheReminder)
{
    Go(true, false);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(FilesIn(dir.path()).isEmpty());
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
}

TEST_F(ConverterRunTest, ACorruptPalmDocBecomesFailedTextAndTheRunGoesOn)
{
    Put("bad.pdb", "BOOKMOBI but far too short to be a Palm database");
    Put("good.prc", PalmBook("Good book"));
    Put("later.htm", "<i>Later</i>");
    Go(false, true);
    EXPECT_TRUE(Exists("bad_FAILED.txt"));
    EXPECT_TRUE(Exists("bad.pdb"));
    EXPECT_FALSE(Exists("bad.txt"));
    EXPECT_EQ(ReadBytes(Path("good.txt")), "Good book");
    EXPECT_FALSE(Exists("good.prc"));
    EXPECT_EQ(ReadBytes(Path("later.txt")), "Later");
}

TEST_F(ConverterRunTest, TheSecondOfTwoSourcesForOneTextFileIsSkippedAndKept)
{
    Put("a.htm", "<i>From htm</i>");
    Put("a.html", "<i>From html</i>");
    Put("a.rtf", Rtf("From rtf"));
    Go(false, true);
    EXPECT_EQ(ReadBytes(Path("a.txt")), "From htm");
    EXPECT_FALSE(Exists("a.htm"));
    EXPECT_TRUE(Exists("a.html"));
    EXPECT_TRUE(Exists("a.rtf"));
    const std::string log = LogText();
    EXPECT_NE(log.find("Program startup"), std::string::npos) << log;
    EXPECT_NE(log.find("Skipped " + Path("a.html")), std::string::npos) << log;
    EXPECT_NE(log.find("Skipped " + Path("a.rtf")), std::string::npos) << log;
}

TEST_F(ConverterRunTest, RefusedFoldersLeaveTheWindowReady)
{
    window.txtPath->setText("   ");
    user.AnswerMsgBox(rt::vbOK);
    window.cmdGo_Click();
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text, "Please specify a source path");
    window.txtPath->setText(QString::fromStdString(dir.file("missing")));
    user.AnswerMsgBox(rt::vbOK);
    window.cmdGo_Click();
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).back().text, "Source folder does not exist");
    EXPECT_TRUE(window.cmdGo->isEnabled());
    EXPECT_TRUE(window.cmdExit->isEnabled());
    EXPECT_TRUE(window.txtPath->isEnabled());
}

TEST_F(ConverterRunTest, ExitAndGoDoNothingDuringARun)
{
    Put("a.htm", "<i>A</i>");
    Put("b.htm", "<i>B</i>");
    int nested = 0;
    window.OnFile = [&](const std::string&) {
        EXPECT_TRUE(window.Running());
        EXPECT_FALSE(window.cmdGo->isEnabled());
        window.cmdGo_Click();
        window.cmdExit_Click();
        ++nested;
    };
    Go(false, false);
    EXPECT_EQ(nested, 2);
    EXPECT_FALSE(ended);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    window.cmdExit_Click();
    EXPECT_TRUE(ended);
}

} // namespace

namespace {

TEST_F(ConverterRunTest, ASourceStaysWhenItsTextFileCannotBeWritten)
{
    Put("a.htm", "<i>A</i>");
    Put("b.htm", "<i>B</i>");
    // A folder where the text file would go: the write fails, the run goes on.
    QDir().mkpath(QString::fromStdString(Path("a.txt")));
    Go(false, true);
    EXPECT_TRUE(Exists("a.htm"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("a.txt"))).isDir());
    EXPECT_FALSE(Exists("b.htm"));
    EXPECT_EQ(ReadBytes(Path("b.txt")), "B");
    EXPECT_NE(LogText().find("writing " + Path("a.txt")), std::string::npos) << LogText();
}

TEST_F(ConverterRunTest, TheFolderPickerSetsThePathAndACancelKeepsIt)
{
    // The folder is picked in an open dialog that names a placeholder file in it.
    user.AnswerFiles({dir.path() + "/Select path then click OPEN"});
    window.cmdPickSource_Click();
    EXPECT_EQ(window.txtPath->text().toStdString().rfind(dir.path(), 0), 0u) << window.txtPath->text().toStdString();
    const QString chosen = window.txtPath->text();
    user.CancelFileDialog();
    window.cmdPickSource_Click();
    EXPECT_EQ(window.txtPath->text(), chosen);
}

} // namespace
