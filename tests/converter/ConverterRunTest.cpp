// Folder runs over a temporary tree: which files are taken, where their text
// files go, line breaks, deleting sources (into a trash in a temporary data
// folder), empty folders, a corrupt PalmDOC file, two sources that would
// write the same text file, text files that were there before the run, and
// the sources a run keeps for a reason.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "converter/ConversionRules.h"
#include "converter/frmMain.h"
#include "platform/FileSystem.h"
#include "platform/LibraryForm.h"
#include "support/EnvSetting.h"
#include "support/HeldLock.h"
#include "support/LogText.h"
#include "support/OtherProcessHolding.h"
#include "support/PdbTestWriter.h"
#include "support/RefusedCallsRun.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"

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
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(xdg.file("home"))));
        rt::SetLibraryForm(LibraryForm::Older);
        window.EndProgram = [this] { ended = true; };
        window.Form_Load();
        window.OnFile = [this](const std::string& entry) { seen.push_back(entry); };
    }
    void TearDown() override { rt::SetLibraryForm(LibraryForm::Current); }

    std::string Path(const std::string& name) const { return dir.file(name); }
    bool Exists(const std::string& name) const { return QFileInfo::exists(QString::fromStdString(Path(name))); }
    bool InTrash(const std::string& name) const
    {
        return QFileInfo::exists(QString::fromStdString(xdg.file("data/Trash/files/" + name)));
    }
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
    // Deleted sources go to a trash in a data folder of the test's own; the
    // home folder is a temporary one on the same volume as the sources, so no
    // trash of the volume itself is used either.
    TempDir xdg;
    EnvSetting dataHome{"XDG_DATA_HOME", xdg.file("data")};
    EnvSetting home{"HOME", xdg.file("home")};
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
    // Into the desktop's trash, where the user can take them back.
    EXPECT_TRUE(InTrash("a.htm"));
    EXPECT_TRUE(InTrash("b.qrrtf"));
    EXPECT_NE(LogText().find("Moved to the trash: " + Path("a.htm")), std::string::npos) << LogText();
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
    user.AnswerMsgBox(rt::vbOK); // the summary names the file kept
    Go(false, true);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).at(0).text,
              "These files were not converted and are kept:\r\nbad.pdb: it could not be read as a PalmDOC book"
              "\r\n\r\nThe log has the details.");
    EXPECT_NE(LogText().find("Kept " + Path("bad.pdb") + ": it could not be read as a PalmDOC book"), std::string::npos)
        << LogText();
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
    user.AnswerMsgBox(rt::vbOK);
    Go(false, true);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).at(0).text,
              "These files were not converted and are kept:\r\na.html: a.txt already holds the text of another file"
              "\r\na.rtf: a.txt already holds the text of another file\r\n\r\nThe log has the details.");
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

// A disk that has no room for a text file (its flush is refused in another
// process, as such a disk answers it): the source stays, and the message
// names the full disk as the cause.
TEST_F(ConverterRunTest, ATextFileThatFindsNoRoomOnTheDiskSaysSo)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    Put("a.htm", "<i>A</i>");
    const std::optional<std::string> said = TextWithCallsRefused({{__NR_fsync, ENOSPC}}, [&] {
        user.AnswerMsgBox(rt::vbOK);
        Go(false, true);
        const std::vector<Question> asked = user.Asked(QuestionKind::MsgBox);
        return asked.empty() ? std::string() : asked[0].text;
    });
    EXPECT_EQ(said, "These files were not converted and are kept:\r\na.htm: its text file could not be written: there is "
                    "no space left on the disk\r\n\r\nThe log has the details.");
    EXPECT_TRUE(Exists("a.htm"));
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(ConverterRunTest, ASourceStaysWhenItsTextFileCannotBeWrittenWhole)
{
    Put("a.htm", "<i>A</i>");
    Put("b.htm", "<i>B</i>");
    Put("c.htm", "<i>Cut short</i>");
    Put("d.htm", "<i>D</i>");
    // A folder takes its name as a file does: the text goes to the next free name.
    QDir().mkpath(QString::fromStdString(Path("d.txt")));
    // A write that fails, and one that leaves a text cut short.
    window.WriteNewFile = [](const std::string& folder, const std::string& name, const std::string& bytes) {
        if (name == "a.txt")
            return std::string();
        return rt::WriteNewFile(folder, name, name == "c.txt" ? bytes.substr(0, 3) : bytes);
    };
    user.AnswerMsgBox(rt::vbOK);
    Go(false, true);
    EXPECT_TRUE(Exists("a.htm"));
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_TRUE(Exists("c.htm"));
    EXPECT_EQ(ReadBytes(Path("c.txt")), "Cut");
    EXPECT_FALSE(Exists("b.htm"));
    EXPECT_EQ(ReadBytes(Path("b.txt")), "B");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("d.txt"))).isDir());
    EXPECT_EQ(ReadBytes(Path("d (2).txt")), "D");
    EXPECT_FALSE(Exists("d.htm"));
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).at(0).text,
              "These files were not converted and are kept:\r\na.htm: its text file could not be written"
              "\r\nc.htm: its text file does not hold the whole text\r\n\r\nThe log has the details.");
    const std::string log = LogText();
    EXPECT_NE(log.find("Kept " + Path("a.htm") + ": its text file could not be written (" + Path("a.txt") + ")"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("Kept " + Path("c.htm") + ": its text file does not hold the whole text (" + Path("c.txt") + ")"),
        std::string::npos)
        << log;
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

namespace {


// The same book in every form an old word processor or PalmDOC writer leaves:
// each text file holds the whole text, the same as the plain file's, and the
// sources go to the trash.
TEST_F(ConverterRunTest, UnicodeAndNulSourcesAreConvertedWholeBeforeTheyGo)
{
    const std::string first = "<html><head><title>Title</title></head><body><p>First paragraph.</p>";
    const std::string second = "<p>Second paragraph, caf\xE9 \x97 &amp; more.</p></body></html>";
    const std::u16string units = u"<html><head><title>Title</title></head><body><p>First paragraph.</p>"
                                 u"<p>Second paragraph, caf\u00E9 \u2014 &amp; more.</p></body></html>";
    Put("plain.htm", first + second);
    const struct {
        const char* name;
        std::string bytes;
    } sources[] = {
        {"utf16le.htm", Utf16Bytes(units, false)},
        {"utf16be.html", Utf16Bytes(units, true)},
        {"utf8bom.htm",
         "\xEF\xBB\xBF" + first + "<p>Second paragraph, caf\xC3\xA9 \xE2\x80\x94 &amp; more.</p></body></html>"},
        {"nul.htm", first + std::string(1, '\0') + second},
    };
    for (const auto& source : sources)
        Put(source.name, source.bytes);
    // PalmDOC, compressed (every byte here a literal) and stored, with a NUL in the text.
    const std::string palm = std::string("<p>First paragraph.</p>\0<p>Second paragraph.</p>", 49);
    Put("packed.pdb", pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(2, palm.size()), palm}));
    Put("stored.prc", pdbtest::Database("TEXtREAd", {pdbtest::DocHeader(1, palm.size()), palm}));

    Go(false, true);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty()) << user.Asked(QuestionKind::MsgBox).at(0).text;
    const std::string whole = ReadBytes(Path("plain.txt"));
    EXPECT_NE(whole.find("First paragraph."), std::string::npos) << whole;
    EXPECT_NE(whole.find("Second paragraph, caf\xE9 \x97 & more."), std::string::npos) << whole;
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        EXPECT_EQ(ReadBytes(Path(TextFileFor(source.name))), whole);
        EXPECT_FALSE(Exists(source.name));
        EXPECT_TRUE(InTrash(source.name));
    }
    for (const char* name : {"packed", "stored"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadBytes(Path(std::string(name) + ".txt")), "First paragraph.\r\nSecond paragraph.\r\n");
    }
    EXPECT_TRUE(InTrash("packed.pdb"));
    EXPECT_TRUE(InTrash("stored.prc"));
}

// A text far shorter than what a reader sees in the source (here a comment
// written with entities, which the conversion takes for a real one) is not
// written, and its source stays, in the log and in the summary.
TEST_F(ConverterRunTest, AFarShorterTextKeepsItsSource)
{
    Put("shown.htm", "<p>Intro.</p><p>&lt;!-- A whole chapter that a browser shows as text. --&gt;</p>");
    Put("fine.htm", "<p>Intro.</p><!-- a real comment, shown by nobody --><p>&nbsp;&nbsp;Body&nbsp;text.</p>");
    user.AnswerMsgBox(rt::vbOK);
    Go(false, true);
    EXPECT_TRUE(Exists("shown.htm"));
    EXPECT_FALSE(Exists("shown.txt"));
    EXPECT_FALSE(Exists("fine.htm"));
    EXPECT_NE(ReadBytes(Path("fine.txt")).find("Body text."), std::string::npos);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).at(0).text,
              "These files were not converted and are kept:\r\nshown.htm: its text came out far shorter than the "
              "file\r\n\r\nThe log has the details.");
    EXPECT_NE(LogText().find("Kept " + Path("shown.htm") +
                             ": its text came out far shorter than the file (6 of 50 characters)"),
              std::string::npos)
        << LogText();
}

// Text files that were there before the run are the user's: the conversion
// takes the next free name, and a second run the one after that.
TEST_F(ConverterRunTest, TextFilesThatWereThereStayAndTheTextTakesTheNextFreeName)
{
    Put("x.htm", "<p>From x.htm</p>");
    Put("x.txt", "the user's own notes");
    Put("x (2).txt", "and more of them");
    Put("bad.pdb", "far too short to be a Palm database");
    Put("bad_FAILED.txt", "the user's own as well");
    user.AnswerMsgBox(rt::vbOK);
    Go(false, false);
    EXPECT_EQ(ReadBytes(Path("x.txt")), "the user's own notes");
    EXPECT_EQ(ReadBytes(Path("x (2).txt")), "and more of them");
    EXPECT_EQ(ReadBytes(Path("x (3).txt")), "From x.htm\r\n");
    EXPECT_EQ(ReadBytes(Path("bad_FAILED.txt")), "the user's own as well");
    EXPECT_TRUE(Exists("bad_FAILED (2).txt"));
    EXPECT_NE(LogText().find("Wrote " + Path("x (3).txt") + ": " + Path("x.txt") + " already exists"),
              std::string::npos)
        << LogText();
    // The summary, then the reminder.
    ASSERT_EQ(user.Asked(QuestionKind::MsgBox).size(), 2u);
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox)[1].text, kReminder);

    // The second run finds its texts there already: nothing is written
    // twice, and the source may go.
    const QStringList before = FilesIn(dir.path());
    user.AnswerMsgBox(rt::vbOK);
    Go(false, true);
    EXPECT_FALSE(Exists("x.htm"));
    EXPECT_TRUE(InTrash("x.htm"));
    QStringList after = FilesIn(dir.path());
    after.append("x.htm");
    after.sort();
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadBytes(Path("x.txt")), "the user's own notes");
    EXPECT_EQ(ReadBytes(Path("x (3).txt")), "From x.htm\r\n");
    EXPECT_NE(LogText().find("Not written again: " + Path("x (3).txt") + " already holds the text of " + Path("x.htm")),
              std::string::npos)
        << LogText();
}

// What a run that was ended in the middle left: the temporary files of its
// writes go at the next run in their folders (a write still running keeps
// its own, and nothing else of a like name goes), and the text files it
// finished are not written a second time.
TEST_F(ConverterRunTest, ARunAfterOneThatWasEndedTidiesUpAndWritesNothingTwice)
{
    Put("story.htm", "<p>Story</p>");
    Put("story.txt", "Story\r\n");
    Put("sub/inner.htm", "<p>Inner</p>");
    Put("quiet/notes.doc", "no book here");
    const std::string dead[] = {".quirelle-tmp-Ab3xZ9", "sub/.quirelle-tmp-000000"};
    for (const std::string& name : dead)
        Put(name, "half a text");
    const std::string kept[] = {".quirelle-tmp-Ab3xZ", "quirelle-tmp-Ab3xZ9", ".quirelle-tmp-Ab3xZ9.txt",
                                "quiet/.quirelle-tmp-q1W2e3", "notes.txt"};
    for (const std::string& name : kept)
        Put(name, "the user's");
    const std::string held = ".quirelle-tmp-H0ld3r";
    Put(held, "being written right now");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(".quirelle-tmp-F0ld3r"))));
    ASSERT_EQ(::symlink(Path("notes.txt").c_str(), Path(".quirelle-tmp-L1nk3d").c_str()), 0);

    {
        const HeldLock lock(Path(held));
        Go(true, true);
    }
    for (const std::string& name : dead)
        EXPECT_FALSE(Exists(name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(ReadBytes(Path(name)), "the user's") << name;
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path(".quirelle-tmp-L1nk3d"))).isSymLink());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path(".quirelle-tmp-F0ld3r"))).isDir());
    EXPECT_EQ(ReadBytes(Path("story.txt")), "Story\r\n");
    EXPECT_FALSE(Exists("story (2).txt"));
    EXPECT_TRUE(InTrash("story.htm"));
    EXPECT_EQ(ReadBytes(Path("sub/inner.txt")), "Inner\r\n");
    EXPECT_TRUE(InTrash("inner.htm"));
    EXPECT_NE(LogText().find("Removed temporary files that an ended run left in " + Path("sub/") + ": 1"),
              std::string::npos)
        << LogText();
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
}

// The tidy of a converted folder takes every file of ours that no living
// process holds, whichever write of ours left it (one beside its file, an
// extraction's, a new file's): one another process holds stays, and so does
// every file of the user's, whatever its name looks like ("x.quirelle-backup").
TEST_F(ConverterRunTest, TheTidyTakesEveryUnheldFileOfOursAndNothingElse)
{
    Put("x.htm", "<p>X</p>");
    const std::string dead[] = {".quirelle-tmp-ab12CD", ".x.txt.quirelle-tmp-ab12CD", ".notes.txt.quirelle-tmp-000000"};
    for (const std::string& name : dead)
        Put(name, "left by a process that died");
    // A person's names, and the forms earlier builds left, which a person may
    // have typed as well.
    const std::string users[] = {"x.txt.backup",          "x.txt.Ab3xZ9",         "x.txt.quirelle-backup",
                                 "draft.quirelle-copy01", "y.quirelle-backup",    "Quirelle.ini.quirelle-backup",
                                 "quirelle-tmp-ab12CD",   ".x.txt.quirelle-tmp-ab12CD.old",
                                 ".quirelle-ab12CD",      "x.txt.quirelle-ab12CD", ".quirelle-new-ab12CD"};
    for (const std::string& name : users)
        Put(name, "the user's");
    const std::string held = ".notes.txt.quirelle-tmp-H0ld3r";
    Put(held, "being written right now");
    {
        const OtherProcessHolding writer(Path(held), LOCK_EX);
        ASSERT_TRUE(writer.held());
        Go(false, false);
    }
    for (const std::string& name : dead)
        EXPECT_FALSE(Exists(name)) << name;
    for (const std::string& name : users)
        EXPECT_EQ(ReadBytes(Path(name)), "the user's") << name;
    EXPECT_EQ(ReadBytes(Path(held)), "being written right now");
    EXPECT_EQ(ReadBytes(Path("x.txt")), "X\r\n");
    EXPECT_NE(LogText().find("Removed temporary files that an ended run left in " + Path("") + ": 3"),
              std::string::npos)
        << LogText();
}

// A source's bytes are decoded as the reader decodes books: an RTF
// document's letters that the code page lacks as the reader shows them (a
// letter and its combining accent as one letter, a letter the code page has
// no place for as its base letter). A code-page HTML file's lone style
// bytes are its characters, which the text file holds as they are.
TEST_F(ConverterRunTest, SourcesAreDecodedAsTheReaderDecodesBooks)
{
    Put("accents.rtf", Rtf("Cafe\\u769? in Gda\\u324?sk, \\u321?\\u243?d\\u378? \\u8217?til\\u8217? noon"));
    Put("euro.htm", "<p>Price \x80 5, \x84quoted\x93</p>");
    Go(false, false);
    EXPECT_EQ(ReadBytes(Path("accents.txt")), "Caf\xE9 in Gdansk, ?\xF3" "dz \x92til\x92 noon");
    EXPECT_EQ(ReadBytes(Path("euro.txt")), "Price \x80 5, \x84quoted\x93\r\n");
}

// The characters that book text keeps its style-code bytes from (the euro
// sign, the low quotes, the daggers ...) reach the text file as themselves,
// in the code page, from every kind of source and however the source writes
// them, and the sources go only once their text files hold them: a text file
// is no book, and is all that is left of its source.
TEST_F(ConverterRunTest, CharactersOnStyleCodeBytesAreWrittenAsThemselves)
{
    // Windows-1252: the euro sign, e acute, the dagger, the low and the left
    // double quote, the double dagger, the f with hook, the low single quote
    // and the modifier circumflex. A paragraph may hold a dagger alone.
    const std::string body = "<p>Price \x80 5, caf\xE9</p><p>\x86</p><p>\x84quoted\x93 \x87 \x83 \x82 \x88</p>";
    const std::string html = "<html><head><title>\x80</title></head><body>" + body + "</body></html>";
    const std::string text = "Price \x80 5, caf\xE9\r\n\x86\r\n\x84quoted\x93 \x87 \x83 \x82 \x88\r\n";
    const std::string utf8 = "<html><head><title>\xE2\x82\xAC</title></head><body><p>Price \xE2\x82\xAC 5, "
                             "caf\xC3\xA9</p><p>\xE2\x80\xA0</p><p>\xE2\x80\x9Equoted\xE2\x80\x9C \xE2\x80\xA1 "
                             "\xC6\x92 \xE2\x80\x9A \xCB\x86</p></body></html>";
    const std::u16string units = u"<p>Price \u20AC 5, caf\u00E9</p><p>\u2020</p>"
                                 u"<p>\u201Equoted\u201C \u2021 \u0192 \u201A \u02C6</p>";
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"cp1252.htm", html, text},
        {"utf8bom.html", "\xEF\xBB\xBF" + utf8, text},
        {"utf8.htm", utf8, text},
        {"utf16.qrhtm", Utf16Bytes(units, false), text},
        {"named.htm",
         "<p>Price &euro; 5, caf&eacute;</p><p>&dagger;</p><p>&bdquo;quoted&ldquo; &Dagger; &fnof; &sbquo; &circ;</p>",
         text},
        // &#128; is the code page's byte 128, as the entity conversion takes it.
        {"numbers.qrhtml",
         "<p>Price &#8364; 5, caf&#233;</p><p>&#x2020;</p><p>&#X201e;quoted&ldquo; &#8225; &#402; &#x0201A; "
         "&#128;</p>",
         "Price \x80 5, caf\xE9\r\n\x86\r\n\x84quoted\x93 \x87 \x83 \x82 \x80\r\n"},
        {"palm.pdb", PalmBook(body), text},
        {"ansi.rtf",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}}\\f0 Price \\'80 5, caf\\'e9\\par \\u8224?\\par "
         "\\'84quoted\\'93 \\'87 \\u402? \\'82 \\'88}",
         "Price \x80 5, caf\xE9\r\n\x86\r\n\x84quoted\x93 \x87 \x83 \x82 \x88"},
    };
    for (const auto& c : cases)
        Put(c.name, c.bytes);
    Go(false, true);
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty()) << user.Asked(QuestionKind::MsgBox).at(0).text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadBytes(Path(TextFileFor(c.name))), c.text);
        EXPECT_FALSE(Exists(c.name));
        EXPECT_TRUE(InTrash(c.name));
    }
}

// A source the user made read-only is converted but not deleted, and is not
// made writable.
TEST_F(ConverterRunTest, AReadOnlySourceIsKeptAsItIs)
{
    Put("locked.htm", "<p>Locked</p>");
    Put("open.htm", "<p>Open</p>");
    QFile::setPermissions(QString::fromStdString(Path("locked.htm")), QFile::ReadOwner | QFile::ReadGroup);
    user.AnswerMsgBox(rt::vbOK);
    Go(false, true);
    EXPECT_EQ(ReadBytes(Path("locked.txt")), "Locked\r\n");
    EXPECT_TRUE(Exists("locked.htm"));
    EXPECT_FALSE(QFile::permissions(QString::fromStdString(Path("locked.htm"))) & QFile::WriteOwner);
    EXPECT_FALSE(Exists("open.htm"));
    EXPECT_EQ(user.Asked(QuestionKind::MsgBox).at(0).text,
              "These files were converted but not deleted:\r\nlocked.htm: it is read-only\r\n\r\nThe log has the "
              "details.");
    EXPECT_NE(LogText().find("Kept " + Path("locked.htm") + ": it is read-only"), std::string::npos) << LogText();
}

// Where the desktop has no trash to take a source, it is removed; nothing
// lands below the current folder.
TEST_F(ConverterRunTest, WithoutATrashTheSourceIsRemoved)
{
    WriteBytes(xdg.file("not-a-folder"), "");
    EnvSetting noTrash("XDG_DATA_HOME", xdg.file("not-a-folder/data"));
    TempDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.path())));
    Put("a.htm", "<p>A</p>");
    Go(false, true);
    QDir::setCurrent(before);
    EXPECT_FALSE(Exists("a.htm"));
    EXPECT_EQ(ReadBytes(Path("a.txt")), "A\r\n");
    EXPECT_TRUE(FilesIn(work.path()).isEmpty());
    EXPECT_TRUE(QDir(QString::fromStdString(work.path())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_NE(LogText().find("Deleted: " + Path("a.htm")), std::string::npos) << LogText();
}

TEST(ConversionRulesTest, ReadableCharactersAreWhatAReaderSees)
{
    const struct {
        std::string html;
        size_t readable;
    } cases[] = {
        {"<html><head><title>Not counted</title></head><body><p>Two words</p></body></html>", 8},
        {"a<!-- hidden -->b<style type=\"text/css\">p { x }</style>c", 3},
        {"&eacute;&amp;&#233;&#xE9;&nbsp;&#160;x", 5},
        {"a < b, c <d", 7},        // no tag: "<" and the letters count
        {"&unknown and ;", 12},    // no reference without its ";" next
        {std::string("tab\tline\r\nnul\0end", 17), 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableCharacters(c.html), c.readable) << c.html;
    EXPECT_FALSE(FarShorter(5, 10));
    EXPECT_TRUE(FarShorter(4, 9));
    EXPECT_TRUE(FarShorter(0, 1));
    EXPECT_FALSE(FarShorter(0, 0));
}

TEST(ConversionRulesTest, TheSummaryListsAtMostTwentyFilesOfEachKind)
{
    EXPECT_EQ(RunSummary({}, {}), "");
    std::vector<KeptSource> many;
    for (int i = 1; i <= 22; ++i)
        many.push_back({"f" + std::to_string(i) + ".htm", "why"});
    const std::string text = RunSummary(many, {{"r.htm", "it is read-only"}});
    EXPECT_NE(text.find("\r\nf20.htm: why\r\n... and 2 more\r\n\r\nThese files were converted but not deleted:\r\n"
                        "r.htm: it is read-only\r\n\r\nThe log has the details."),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("f21.htm"), std::string::npos);
}

} // namespace
