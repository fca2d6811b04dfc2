// The reader's and the stub reader's start-ups compared: one order of
// steps, each program's own form of some of them. A step dropped from one
// program, or run out of its place, shows in the log's step lines and the
// splash's texts.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StubTestSupport.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "core/mSHAREDRegistry.h"
#include "engine/ReaderOptions.h"
#include "platform/AppPaths.h"
#include "platform/LibraryForm.h"
#include "reader/CommandLine.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "stub/EmbeddedBookLoader.h"
#include "stub/frmStubMain.h"
#include "support/LogText.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

namespace {

// A program's window that keeps the splash texts its start-up shows.
template <class Window>
class Recording : public Window {
public:
    std::vector<std::string> statuses;

protected:
    void ShowStartupStatus(const std::string& text) override
    {
        statuses.push_back(text);
        Window::ShowStartupStatus(text);
    }
};

// The log lines that mark start-up steps: whole lines, and the beginnings of
// lines that go on with a path or a name.
const char* const kWholeLines[] = {
    "Startup",          "Showing splash",  "Registering File Extensions", "Loading Textures",   "Checking Command$",
    "Scanning fonts",   "Reading settings", "Drawing blank book",         "Startup complete",
};
const char* const kLineStarts[] = {"Setting temp folder to ", "Contents of Command$: ", "Attempting to load "};

// The text of a log line without its number and time, in either log layout.
std::string Message(const std::string& line)
{
    const size_t hash = line.find(" #");
    if (rt::CurrentLibraryForm() == LibraryForm::Older && hash != std::string::npos) {
        size_t at = line.find(' ', hash + 2);
        while (at < line.size() && line[at] == ' ') ++at;
        return at < line.size() ? line.substr(at) : std::string();
    }
    const size_t comma = line.find(", ");
    return comma == std::string::npos ? std::string() : line.substr(comma + 2);
}

// The log's step lines in order, a line that goes on given by its beginning.
std::vector<std::string> StepLines()
{
    std::vector<std::string> steps;
    const std::string log = LogText();
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        const std::string message = Message(line);
        for (const char* whole : kWholeLines)
            if (message == whole) steps.push_back(whole);
        for (const char* begin : kLineStarts)
            if (message.rfind(begin, 0) == 0) steps.push_back(begin);
    }
    return steps;
}

// The window test's set-up keeps the reader's update timer from starting.
class StartupSteps : public StubWindowTest {};

} // namespace

TEST_F(StartupSteps, EachProgramRunsTheSharedStepsInOrderWithItsOwnFormOfSome)
{
    const std::string book = dir.file("Book.txt");
    WriteBytes(book, Paragraphs(40, "plain"));
    const std::string ebook = WriteProgram(dir.file("Tale"), AppendedBook(Paragraphs(40, "embedded")));

    struct Case {
        const char* name;
        LibraryForm form;
        std::string commandLine;
        // Starts the program's window; its splash texts; its exit caption.
        std::function<bool(std::vector<std::string>& statuses, std::string& exitCaption)> start;
        std::vector<std::string> steps;
        std::vector<std::string> statuses;
    };
    auto run = [](auto& window, std::vector<std::string>& statuses, std::string& exitCaption) {
        const bool started = window.Form_Load();
        statuses = window.statuses;
        exitCaption = window.mnuExit->text().toStdString();
        return started;
    };
    auto reader = [&](std::vector<std::string>& statuses, std::string& exitCaption) {
        Recording<frmMain> window;
        return run(window, statuses, exitCaption);
    };
    auto stubReader = [&](std::vector<std::string>& statuses, std::string& exitCaption) {
        stub::SetOwnProgramFileForTests(ebook);
        Recording<frmStubMain> window;
        return run(window, statuses, exitCaption);
    };
    const std::vector<std::string> readerStatuses = {"Setting up", "Scanning fonts...",
                                                     "Setting up image containers...", "Reading settings"};
    std::vector<std::string> loading = readerStatuses;
    loading.push_back("Loading book");

    const Case cases[] = {
        {"reader, welcome page",
         LibraryForm::Current,
         "",
         reader,
         {"Startup", "Setting temp folder to ", "Showing splash", "Registering File Extensions", "Checking Command$",
          "Scanning fonts", "Reading settings", "Drawing blank book", "Loading Textures", "Startup complete"},
         readerStatuses},
        {"reader, book on the command line",
         LibraryForm::Current,
         "\"" + book + "\"",
         reader,
         {"Startup", "Setting temp folder to ", "Showing splash", "Registering File Extensions", "Checking Command$",
          "Contents of Command$: ", "Scanning fonts", "Reading settings", "Drawing blank book", "Loading Textures",
          "Attempting to load ", "Startup complete"},
         loading},
        // No file types, no command line, and its own book after the welcome page.
        {"stub reader, its embedded book",
         LibraryForm::Older,
         "",
         stubReader,
         {"Startup", "Setting temp folder to ", "Showing splash", "Scanning fonts", "Reading settings",
          "Drawing blank book", "Loading Textures", "Attempting to load ", "Startup complete"},
         loading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::SetLibraryForm(c.form);
        cSharedLogging::Instance().ResetForTests();
        cSHAREDSettings::ResetForTests();
        mSharedBookmarks::ResetForTests();
        ResetReaderOptions();
        for (const char* name : {"Quirelle.ini", "BookMarks.ini", "recent.txt"})
            QFile::remove(QString::fromStdString(rt::DataFolder() + "/" + name));
        reader::SetProgramCommandLine(c.commandLine);

        std::vector<std::string> statuses;
        std::string exitCaption;
        ASSERT_TRUE(c.start(statuses, exitCaption));
        EXPECT_EQ(StepLines(), c.steps);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(exitCaption.rfind(c.form == LibraryForm::Older ? "Quit" : "Exit Quirelle ", 0), 0u) << exitCaption;
        EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());
    }
    EXPECT_EQ(ended, 0);
}
