// The compiler window: checks after every edit, the BRN/BFL switch, the two
// file pickers and the settings files (.cfg), driven through the window's
// controls and handlers with a scripted user.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "compiler/frmMain.h"
#include "support/FakeClock.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace pressling;

namespace {

// Each test gets its own window after Form_Load with no argument, and an in.txt holding text. The
// window is declared last, so it is built after the fake clock, scripted user and temporary folder
// and destroyed before them.
class CompilerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The end hook does nothing here; the quit test puts in its own to see the exit code.
        window.EndProgram = [](int) {};
        window.Form_Load("");
        WriteBytes(dir.file("in.txt"), "Once upon a time.");
    }

    // Each setText reruns the checks, so after Fill the status reflects all four boxes together.
    void Fill(const std::string& title, const std::string& author, const std::string& in, const std::string& out)
    {
        window.txtTitle->setText(QString::fromStdString(title));
        window.txtAuthor->setText(QString::fromStdString(author));
        window.txtBookFile->setText(QString::fromStdString(in));
        window.txtOutputFile->setText(QString::fromStdString(out));
    }

    std::string Out() const { return window.txtOutputFile->text().toStdString(); }
    std::string In() const { return window.txtBookFile->text().toStdString(); }

    FakeClock clock;
    ScriptedInteraction user;
    TempDir dir;
    frmMain window;
};

// Before any edit the status is the version line, not a check message, and the make button is off.
TEST_F(CompilerWindowTest, StartsInBrnModeWithTheVersionLineAndADisabledButton)
{
    EXPECT_EQ(window.BookMode(), kModeBRN);
    EXPECT_TRUE(window.chkBRNMode->isChecked());
    EXPECT_EQ(window.cmdMakeBRN->text(), "BRN File");
    EXPECT_FALSE(window.cmdMakeBRN->isEnabled());
    EXPECT_EQ(window.windowTitle(), "Orrindale Software Pressling");
    // rfind from position 0 returns 0 only when the status starts with the text.
    EXPECT_EQ(window.Status().rfind("Pressling version: ", 0), 0u) << window.Status();
    EXPECT_FALSE(window.fraCompiler->isVisible());
}

// The status and the button follow each single edit. An author of one blank passes, so the next
// message is about the input; a missing input is reported only once the output is named, and the
// button turns on only with the OK message.
TEST_F(CompilerWindowTest, EveryEditRunsTheChecks)
{
    window.txtTitle->setText("T");
    EXPECT_EQ(window.Status(), "Please specify the author's name");
    window.txtAuthor->setText(" ");
    EXPECT_EQ(window.Status(), "No input file selected");
    window.txtBookFile->setText(QString::fromStdString(dir.file("missing.txt")));
    EXPECT_EQ(window.Status(), "No output file specified");
    window.txtOutputFile->setText(QString::fromStdString(dir.file("out.brn")));
    EXPECT_EQ(window.Status(), "Cannot find " + dir.file("missing.txt"));
    EXPECT_FALSE(window.cmdMakeBRN->isEnabled());
    window.txtBookFile->setText(QString::fromStdString(dir.file("in.txt")));
    EXPECT_EQ(window.Status(), "Everything looks OK!  You can now compile your book.");
    EXPECT_TRUE(window.cmdMakeBRN->isEnabled());
    window.txtTitle->setText("  ");
    EXPECT_EQ(window.Status(), "Please give your book a title");
    EXPECT_FALSE(window.cmdMakeBRN->isEnabled());
}

// A click flips the mode, the check box, the button caption and the output extension in its own
// case: Story.BRN becomes Story.BFL and then the exact text it had.
TEST_F(CompilerWindowTest, ClickingTheModeBoxSwitchesModeCaptionAndExtensionOnly)
{
    const std::string out = dir.path() + "/My Books/Story.BRN";
    Fill("T", "A", dir.file("in.txt"), out);
    window.chkBRNMode->click();
    EXPECT_EQ(window.BookMode(), kModeBFL);
    EXPECT_FALSE(window.chkBRNMode->isChecked());
    EXPECT_EQ(window.cmdMakeBRN->text(), "BFL File");
    EXPECT_EQ(Out(), dir.path() + "/My Books/Story.BFL");
    EXPECT_EQ(window.Status(), "Everything looks OK!  You can now compile your book.");

    window.chkBRNMode->click();
    EXPECT_EQ(window.BookMode(), kModeBRN);
    EXPECT_TRUE(window.chkBRNMode->isChecked());
    EXPECT_EQ(window.cmdMakeBRN->text(), "BRN File");
    EXPECT_EQ(Out(), out);

    // A name without the extension keeps its text; the checks say what is missing.
    window.txtOutputFile->setText("/Books/story");
    // Calling ToggleBookMode directly has the same effect as a click.
    window.ToggleBookMode();
    EXPECT_EQ(Out(), "/Books/story");
    EXPECT_EQ(window.Status(), "Output file must end in BFL");
}

// A pick that AcceptInputPick refuses, and a cancel, both leave the input box empty; the emptied
// box reruns the checks, which stop at the empty title.
TEST_F(CompilerWindowTest, TheInputPickerTakesOnlyExistingBookFiles)
{
    WriteBytes(dir.file("notes.doc"), "x");
    user.AnswerFiles({dir.file("in.txt")});
    window.cmdBrowse_Click();
    EXPECT_EQ(In(), dir.file("in.txt"));
    ASSERT_EQ(user.Asked(QuestionKind::OpenFile).size(), 1u);
    EXPECT_EQ(user.Asked(QuestionKind::OpenFile)[0].file.initialFile, "*.txt;*.html;*.htm");

    user.AnswerFiles({dir.file("notes.doc")});
    window.cmdBrowse_Click();
    EXPECT_EQ(In(), "");
    EXPECT_EQ(window.Status(), "Please give your book a title");

    window.txtBookFile->setText("something");
    user.CancelFileDialog();
    window.cmdBrowse_Click();
    EXPECT_EQ(In(), "");
}

// The save filter follows the mode, and the picked name gains the mode's extension in capitals
// only when it lacks it; a cancel empties the box.
TEST_F(CompilerWindowTest, TheOutputPickerAddsTheModesExtension)
{
    user.AnswerFiles({"/Books/novel"});
    window.cmdPickBRN_Click();
    EXPECT_EQ(Out(), "/Books/novel.BRN");
    EXPECT_EQ(user.Asked(QuestionKind::SaveFile).back().file.initialFile, "*.brn");

    user.AnswerFiles({"/Books/novel.brn"});
    window.cmdPickBRN_Click();
    EXPECT_EQ(Out(), "/Books/novel.brn");

    window.SetBookMode(kModeBFL);
    user.AnswerFiles({"/Books/novel"});
    window.cmdPickBRN_Click();
    EXPECT_EQ(Out(), "/Books/novel.BFL");
    EXPECT_EQ(user.Asked(QuestionKind::SaveFile).back().file.initialFile, "*.bfl");

    user.CancelFileDialog();
    window.cmdPickBRN_Click();
    EXPECT_EQ(Out(), "");
}

// The settings file is four CRLF-ended lines, author, title, input, output, written without
// quoting, so commas, quotes and leading blanks come back unchanged. Loading sets the mode from
// the output's ending, which is why the BFL set beforehand turns back into BRN.
TEST_F(CompilerWindowTest, SettingsFilesGoRoundTripWithCommasQuotesAndLeadingBlanks)
{
    const std::string cfg = dir.file("book.cfg");
    Fill("  The \"Great\", Gatsby", "Fitzgerald, F. Scott", dir.file("in.txt"), dir.file("out.brn"));
    user.AnswerFiles({cfg});
    window.cmdSave_Click();
    EXPECT_EQ(ReadBytes(cfg), "Fitzgerald, F. Scott\r\n  The \"Great\", Gatsby\r\n" + dir.file("in.txt") + "\r\n" +
                                  dir.file("out.brn") + "\r\n");

    Fill("", "", "", "");
    window.SetBookMode(kModeBFL);
    user.AnswerFiles({cfg});
    window.cmdLoad_Click();
    EXPECT_EQ(window.txtTitle->text().toStdString(), "  The \"Great\", Gatsby");
    EXPECT_EQ(window.txtAuthor->text().toStdString(), "Fitzgerald, F. Scott");
    EXPECT_EQ(In(), dir.file("in.txt"));
    EXPECT_EQ(Out(), dir.file("out.brn"));
    EXPECT_EQ(window.BookMode(), kModeBRN);
    EXPECT_EQ(window.Status(), "Everything looks OK!  You can now compile your book.");

    // Four empty boxes make eight bytes.
    Fill("", "", "", "");
    user.AnswerFiles({dir.file("empty.cfg")});
    window.cmdSave_Click();
    EXPECT_EQ(ReadBytes(dir.file("empty.cfg")), "\r\n\r\n\r\n\r\n");
}

// The rows run in order on one window, and the last two rely on what the LF row left: the
// three-line file keeps /Books/story and BFL, and the empty file keeps every box.
TEST_F(CompilerWindowTest, LoadingShortLongAndEmptyFiles)
{
    struct Case {
        std::string content;
        std::string title, author, in, out;
        short mode;
        std::string status;
    };
    const std::string in = dir.file("in.txt");
    const Case cases[] = {
        // More than four lines: the rest is ignored; a lone LF ends a line too.
        {"A\r\nT\r\n" + in + "\r\n/Books/Story.BRN\r\nextra\r\nlines\r\n", "T", "A", in, "/Books/Story.BRN",
         kModeBRN, "Everything looks OK!  You can now compile your book."},
        {"A\nT\n" + in + "\n/Books/story", "T", "A", in, "/Books/story", kModeBFL, "Output file must end in BFL"},
        // Three lines: the boxes read keep their values, the mode stays.
        {"A2\r\nT2\r\n" + in + "\r\n", "T2", "A2", in, "/Books/story", kModeBFL, "Output file must end in BFL"},
        // An empty file changes nothing.
        {"", "T2", "A2", in, "/Books/story", kModeBFL, "Output file must end in BFL"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.file("load.cfg"), c.content);
        user.AnswerFiles({dir.file("load.cfg")});
        window.cmdLoad_Click();
        EXPECT_EQ(window.txtTitle->text().toStdString(), c.title) << c.content;
        EXPECT_EQ(window.txtAuthor->text().toStdString(), c.author) << c.content;
        EXPECT_EQ(In(), c.in) << c.content;
        EXPECT_EQ(Out(), c.out) << c.content;
        EXPECT_EQ(window.BookMode(), c.mode) << c.content;
        EXPECT_EQ(window.Status(), c.status) << c.content;
    }
}

// Cancelling save writes nothing, so only in.txt remains; cancelling load leaves the boxes as they
// were, unlike a cancelled picker, which empties its box.
TEST_F(CompilerWindowTest, CancelledSettingsDialogsChangeAndWriteNothing)
{
    Fill("T", "A", dir.file("in.txt"), dir.file("out.brn"));
    user.CancelFileDialog();
    window.cmdSave_Click();
    user.CancelFileDialog();
    window.cmdLoad_Click();
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"in.txt"});
    EXPECT_EQ(window.txtTitle->text(), "T");
    EXPECT_EQ(Out(), dir.file("out.brn"));
}

// Saving into a folder that does not exist raises one message box naming the file; one vbOK answer
// is queued for it.
TEST_F(CompilerWindowTest, AFailedSaveIsReportedAndTheWindowGoesOn)
{
    user.AnswerFiles({dir.file("no such folder/book.cfg")});
    user.AnswerMsgBox(rt::vbOK);
    window.cmdSave_Click();
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 1u);
    EXPECT_NE(user.Asked(QuestionKind::MsgBox)[0].text.find("book.cfg"), std::string::npos);
}

// The modal hook receives the dialog the window opens, and its object name identifies the About
// box. The window is shown before quitting, so its being hidden afterwards shows cmdQuit_Click
// closed it with exit code 0.
TEST_F(CompilerWindowTest, AboutShowsTheAboutBoxAndQuitEndsTheProgram)
{
    std::string shown;
    user.AnswerModal([&](QDialog& box) { shown = box.objectName().toStdString(); });
    window.cmdInfo_Click();
    EXPECT_EQ(shown, "fSHAREDAbout");

    int code = -1;
    window.EndProgram = [&](int exitCode) { code = exitCode; };
    window.show();
    window.cmdQuit_Click();
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
