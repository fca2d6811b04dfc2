// Compiling: in the window with its messages, and unattended as a program
// started with a settings file, whose book must be byte for byte what the
// book writer makes of the same input, and whose exit code tells the outcome.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "compiler/frmMain.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "formats/BookLoaders.h"
#include "formats/clsStripCR.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "support/FakeClock.h"
#include "support/LogText.h"
#include "support/OtherProcess.h"
#include "support/RefusedCallsRun.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

using namespace pressling;

namespace {

const char* kHtmlBook =
    "<html><head><title>T</title></head><body><h1>Chapter 1</h1>\r\n"
    "<p>It was a <b>bright</b> cold day in <i>April</i> &amp; the clocks&nbsp;struck thirteen.</p>\r\n"
    "<p>Caf\xE9 \x93quoted\x94 text<br>next line</p></body></html>\r\n";

// What the book writer makes of an input file, as the compiler prepares it:
// the reader's own load of it.
std::string WriterBook(const std::string& input)
{
    clsBookDetails details;
    details.UseBRNMode = true;
    details.RawText = RawTextOfBookText(bookloaders::LoadBookFile(input).Text);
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

// A book written in UTF-8, as most editors save HTML now: curly quotes and
// an apostrophe (whose second byte is the book text's bold code), a bold and
// an italic word, a short letter whose lines end with <br>, a heading.
const char* kUtf8Book =
    "<html><head><meta charset=\"utf-8\"><title>T</title></head><body>\n"
    "<h1>Chapter One</h1>\n"
    "<p>\xE2\x80\x9C" "Don\xE2\x80\x99t go,\xE2\x80\x9D she said. It was a <b>bright</b> day\n"
    "in <i>April</i> at the caf\xC3\xA9.</p>\n"
    "<p>Dear Sir,<br>We shall be glad to see you<br>on Monday.</p>\n"
    "<p>Yours faithfully</p>\n"
    "<p>A. Smith</p></body></html>\n";

bool g_smartQuotes = false;
ReformatOptions ReformatWithSmartQuotes()
{
    ReformatOptions options;
    options.SmartQuotes = g_smartQuotes;
    return options;
}

// The compiled book, read back as the reader reads a .brn, holds the book
// text the reader makes of the source itself: the same letters, quotes,
// bold and italics, paragraphs and lines, with smart quotes off and on.
TEST_F(CompileRunTest, TheCompiledBookReadsAsTheReaderShowsItsSource)
{
    WriteBytes(dir.file("utf8.html"), kUtf8Book);
    clsStripCR::SetProgramDefaults(&ReformatWithSmartQuotes);
    struct Restore {
        ~Restore() { clsStripCR::SetProgramDefaults(nullptr); }
    } restore;
    for (const bool smart : {false, true}) {
        SCOPED_TRACE(smart ? "smart quotes" : "straight quotes");
        g_smartQuotes = smart;
        const std::string out = dir.file(smart ? "smart.brn" : "straight.brn");
        Fill(out);
        window.txtBookFile->setText(QString::fromStdString(dir.file("utf8.html")));
        user.AnswerMsgBox(rt::vbOK);
        ASSERT_TRUE(window.CompileFromForm());

        const std::string compiled = bookloaders::LoadBRN(out).Text;
        const bookloaders::LoadedBook source = bookloaders::LoadHTML(dir.file("utf8.html"));
        std::string shown = source.Text;
        bookloaders::InsertChapterBreaks(source.Format, shown);
        // The reformatting that every compiled book goes through when it is
        // read leaves no two blanks next to each other; the source's own text may
        // keep a second blank behind a line end.
        while (shown.find("  ") != std::string::npos)
            shown.replace(shown.find("  "), 2, " ");
        EXPECT_EQ(compiled, shown);

        const std::string open = smart ? "\x93" : "\"";
        const std::string close = smart ? "\x94" : "\"";
        EXPECT_NE(compiled.find(open + "Don't go," + close + " she said."), std::string::npos) << compiled;
        EXPECT_NE(compiled.find("a \x80" "bright\x81 day in \x82" "April\x83 at the caf\xE9."), std::string::npos)
            << compiled;
        // Bold is switched on twice only: the heading and the word.
        EXPECT_EQ(std::count(compiled.begin(), compiled.end(), '\x80'), 2) << compiled;
        EXPECT_NE(compiled.find("Dear Sir, \n We shall be glad to see you \n on Monday."), std::string::npos)
            << compiled;
        EXPECT_NE(compiled.find("Yours faithfully \n A. Smith"), std::string::npos) << compiled;
    }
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

TEST_F(CompileRunTest, TheWindowNeverWritesTheBookOverItsInput)
{
    const std::string in = dir.file("in.html");
    const std::string link = dir.file("link.brn");
    // The link is there at the edit, or appears between the edit and the compile.
    for (const bool linkedBeforeTheEdit : {true, false}) {
        SCOPED_TRACE(linkedBeforeTheEdit ? "linked before the edit" : "linked after the edit");
        QFile::remove(QString::fromStdString(link));
        window.txtOutputFile->clear();
        if (linkedBeforeTheEdit) {
            ASSERT_EQ(::symlink(in.c_str(), link.c_str()), 0);
        }
        Fill(link);
        if (!linkedBeforeTheEdit) {
            EXPECT_TRUE(window.cmdMakeBRN->isEnabled());
            ASSERT_EQ(::symlink(in.c_str(), link.c_str()), 0);
        }
        EXPECT_FALSE(window.CompileFromForm());
        EXPECT_EQ(window.Status(), "Output file must not be the input file");
        EXPECT_FALSE(window.cmdMakeBRN->isEnabled());
        EXPECT_FALSE(window.Compiling());
        EXPECT_EQ(ReadBytes(in), kHtmlBook);
    }
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
    EXPECT_TRUE(user.Asked(QuestionKind::Modal).empty());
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

// A disk without room for the book (its flush refused in another process,
// as such a disk answers it) is the user's to clear: the window says so in a
// plain message, in the words the command line prints, and opens no error
// report to send. No book is left.
TEST_F(CompileRunTest, ADiskWithoutRoomIsSaidPlainlyAsTheCommandLineSaysIt)
{
    if (!SystemCallFilterAvailable())
        GTEST_SKIP() << "no system call filter written for this processor";
    const std::string said = "Disk full in MakeBookFile";
    user.AcknowledgeMessages(true);
    for (const int full : {ENOSPC, EDQUOT}) {
        SCOPED_TRACE(std::strerror(full));
        TempDir run;
        const std::string out = run.file("out.brn");
        // The command line: Pressling itself, run with the flush refused.
        WriteBytes(run.file("book.cfg"), "A\r\nT\r\n" + dir.file("in.html") + "\r\n" + out + "\r\n");
        const std::string program = std::string(QUIRELLE_BIN_DIR) + "/Pressling";
        const std::string settings = run.file("book.cfg");
        const std::string errors = run.file("errors");
        {
            OtherProcess pressling([&](OtherProcess&) {
                const int told = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (told < 0 || ::dup2(told, STDERR_FILENO) < 0 || !RefuseSystemCalls({{__NR_fdatasync, full}}))
                    return false;
                ::execl(program.c_str(), program.c_str(), settings.c_str(), static_cast<char*>(nullptr));
                return false;
            });
            EXPECT_FALSE(pressling.Succeeded()) << "a failed compile ends with a non-zero exit code";
        }
        EXPECT_NE(ReadBytes(errors).find(said), std::string::npos) << ReadBytes(errors);
        // The window.
        const std::optional<std::string> shown = TextWithCallsRefused({{__NR_fdatasync, full}}, [&] {
            Fill(out);
            const size_t asked = user.Asked().size();
            std::string text = window.CompileFromForm() ? "written\n" : "";
            for (size_t i = asked; i < user.Asked().size(); ++i) {
                const Question& q = user.Asked()[i];
                text += std::string(QuestionKindName(q.kind)) + " \"" + q.title + "\": " + q.text + "\n";
            }
            return text;
        });
        EXPECT_EQ(shown, std::string(QuestionKindName(QuestionKind::MsgBox)) + " \"Pressling\": " + said + "\n");
        EXPECT_EQ(FilesIn(run.path()), (QStringList{"book.cfg", "errors"}));
    }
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

// The output the user typed names a file that is there: the book replaces
// it whole, by exactly the writer's bytes, with nothing left beside it.
TEST_F(CompileRunTest, TheBookReplacesTheFileTheOutputBoxNames)
{
    const std::string out = dir.file("book.brn");
    WriteBytes(out, std::string(5000, 'o'));
    Fill(out);
    user.AnswerMsgBox(rt::vbOK);
    ASSERT_TRUE(window.CompileFromForm());
    EXPECT_EQ(ReadBytes(out), WriterBook(dir.file("in.html")));
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"book.brn", "in.html"}));
}

// The compiler program, started as a person's script would start it.
struct ProgramRun {
    int exitCode = -1;
    std::string errors;
};

// home, when given, is the program's data folder (and so where its log goes)
// in place of the tests' own, so that several programs can run at once;
// fileSizeLimit > 0 caps every file the program writes at that many bytes.
void StartPressling(QProcess& process, const std::string& settingsFile, const std::string& home = {},
                    rlim_t fileSizeLimit = 0)
{
    if (!home.empty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUIRELLE_HOME", QString::fromStdString(home));
        process.setProcessEnvironment(environment);
    }
    if (fileSizeLimit > 0)
        process.setChildProcessModifier([fileSizeLimit] {
            // A write past the cap fails instead of ending the program.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    process.start(QString(QUIRELLE_BIN_DIR) + "/Pressling", {QString::fromStdString(settingsFile)});
}

ProgramRun FinishPressling(QProcess& process)
{
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError().toStdString()};
}

ProgramRun RunPressling(const std::string& settingsFile, rlim_t fileSizeLimit = 0)
{
    QProcess process;
    StartPressling(process, settingsFile, {}, fileSizeLimit);
    return FinishPressling(process);
}

std::string PresslingLog(const std::string& home = std::getenv("QUIRELLE_HOME"))
{
    return ReadBytes(home + "/Pressling_log.txt");
}

TEST(UnattendedCompileTest, WritesTheWritersBookAndEndsWithExitCodeZero)
{
    TempDir dir;
    WriteBytes(dir.file("in.html"), kHtmlBook);
    // A BFL book in a folder named like a BRN book: only the name's ending counts.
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

TEST(UnattendedCompileTest, RefusesAnOutputThatIsTheInputOrNoBookAndLeavesTheInput)
{
    enum class Made { ByName, SymbolicLink, HardLink };
    struct Case {
        const char* what;
        const char* input;
        const char* output;
        Made made;
        std::string message;
    };
    const std::string same = "Output file must not be the input file";
    const std::string notBfl = "Output file must end in BFL";
    const Case cases[] = {
        {"the same path", "book.txt", "book.txt", Made::ByName, notBfl},
        {"the same path, named as a book", "book.bfl", "book.bfl", Made::ByName, same},
        {"another spelling of the path", "book.bfl", "sub/.././book.bfl", Made::ByName, same},
        {"a symbolic link to the input", "book.txt", "link.bfl", Made::SymbolicLink, same},
        {"a hard link to the input", "book.txt", "hard.brn", Made::HardLink, same},
        {"a .txt output", "book.txt", "other.txt", Made::ByName, notBfl},
        {"an output without extension", "book.txt", "book", Made::ByName, notBfl},
    };
    const std::string text = "Plain text book.\r\nWith a second line.\r\n";
    // Every case runs at once, each with its own folders.
    struct Run {
        TempDir dir, home;
        std::string in;
        QStringList before;
        QProcess process;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const Case& c : cases) {
        auto& run = *runs.emplace_back(std::make_unique<Run>());
        run.in = run.dir.file(c.input);
        const std::string out = run.dir.file(c.output);
        WriteBytes(run.in, text);
        QDir().mkpath(QString::fromStdString(run.dir.file("sub")));
        if (c.made == Made::SymbolicLink) {
            ASSERT_EQ(::symlink(run.in.c_str(), out.c_str()), 0) << c.what;
        }
        if (c.made == Made::HardLink) {
            ASSERT_EQ(::link(run.in.c_str(), out.c_str()), 0) << c.what;
        }
        WriteBytes(run.dir.file("book.cfg"), "A\r\nT\r\n" + run.in + "\r\n" + out + "\r\n");
        run.before = FilesIn(run.dir.path());
        StartPressling(run.process, run.dir.file("book.cfg"), run.home.path());
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        Run& run = *runs[i];
        SCOPED_TRACE(c.what);
        const ProgramRun result = FinishPressling(run.process);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find("has been saved"), std::string::npos) << result.errors;
        const std::string log = PresslingLog(run.home.path());
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(ReadBytes(run.in), text);
        EXPECT_EQ(FilesIn(run.dir.path()), run.before);
    }
}

// A source its loader cannot read is reported and compiled to nothing: no
// empty book is written.
TEST(UnattendedCompileTest, ASourceItsLoaderCannotReadIsReportedAndNotCompiled)
{
    const struct {
        const char* input;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"deep.rtf", "{\\rtf1 " + std::string(5000, '{') + "}", "deep.rtf could not be read as an RTF document."},
        {"notpalm.pdb", std::string(100, '\x01'), "Sorry, I don't recognise PDB format ????????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        WriteBytes(dir.file(c.input), c.bytes);
        WriteBytes(dir.file("book.cfg"), "A\r\nT\r\n" + dir.file(c.input) + "\r\n" + dir.file("out.brn") + "\r\n");
        const ProgramRun run = RunPressling(dir.file("book.cfg"));
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("out.brn"))));
    }
}

TEST(UnattendedCompileTest, ABookThatCannotBeWrittenWholeLeavesTheOldBook)
{
    TempDir dir;
    // The compiled book is larger than any file the program may write.
    std::string text;
    for (int i = 0; text.size() < 256 * 1024; ++i)
        text += "Line " + std::to_string(i) + " of a book that does not fit.\r\n";
    WriteBytes(dir.file("in.txt"), text);
    WriteBytes(dir.file("out.brn"), "the old book");
    WriteBytes(dir.file("book.cfg"), "A\r\nT\r\n" + dir.file("in.txt") + "\r\n" + dir.file("out.brn") + "\r\n");
    const QStringList before = FilesIn(dir.path());

    const ProgramRun run = RunPressling(dir.file("book.cfg"), 64 * 1024);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("in MakeBookFile"), std::string::npos) << run.errors;
    const std::string kept = ReadBytes(dir.file("out.brn"));
    EXPECT_TRUE(kept == "the old book") << "the book holds " << kept.size() << " bytes";
    EXPECT_EQ(FilesIn(dir.path()), before);
}

TEST(UnattendedCompileTest, ASettingsFileThatCannotBeReadFailsWithoutWaiting)
{
    TempDir dir;
    const ProgramRun run = RunPressling(dir.file("missing.cfg"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.errors.empty());
}

} // namespace
