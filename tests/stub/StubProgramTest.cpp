// E-book programs started as programs: the one the reader's "Create ebook"
// command makes from its open book, and programs with random tails.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <random>

#include "StubTestSupport.h"
#include "core/cSHAREDSettings.h"
#include "core/mSHAREDRegistry.h"
#include "engine/ReaderOptions.h"
#include "view/frmEbook.h"
#include "platform/AppPaths.h"
#include "reader/CommandLine.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"
#include "support/EnvSetting.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

namespace {

// A started e-book program, with its own data folder, on the offscreen platform.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUIRELLE_HOME", QString::fromStdString(home_.path()));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home_.path()));
        env.remove("QUIRELLE_DEVELOPER");
        process_.setProcessEnvironment(env);
        // Started from another folder than its own: it still finds its own file.
        process_.setWorkingDirectory(QString::fromStdString(home_.path()));
        process_.start(QString::fromStdString(program), {});
        process_.waitForStarted(10000);
    }
    ~RunningProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Waits until the log holds the line (or the program ended); its log.
    std::string WaitForLog(const std::string& line)
    {
        QElapsedTimer clock;
        clock.start();
        std::string log;
        while (clock.elapsed() < 60000) {
            log = ReadBytes(home_.file("log.txt"));
            if (log.find(line) != std::string::npos || process_.state() == QProcess::NotRunning) break;
            QThread::msleep(50);
        }
        return log;
    }
    bool Running() { return process_.state() == QProcess::Running; }

private:
    TempDir home_;
    QProcess process_;
};

// The reader's automatic update check off while it lives.
class NoAutomaticUpdateCheck {
public:
    NoAutomaticUpdateCheck() { frmMain::SetAutomaticUpdateCheckForTests(false); }
    ~NoAutomaticUpdateCheck() { frmMain::SetAutomaticUpdateCheckForTests(true); }
    NoAutomaticUpdateCheck(const NoAutomaticUpdateCheck&) = delete;
    NoAutomaticUpdateCheck& operator=(const NoAutomaticUpdateCheck&) = delete;
};

} // namespace

// The reader, in developer mode, builds an e-book from its open book; the
// e-book started as a program shows that book.
TEST(StubProgram, ReadersCreateEbookMakesAProgramThatShowsTheBook)
{
    TempDir xdg;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(xdg.path()));
    registry::SetRefreshDatabases(false);
    EnvSetting developer("QUIRELLE_DEVELOPER", std::string("1"));
    TempDir program;
    CopyTextLibrary(program.path());
    WriteProgram(program.file("Quirelle_Stub"), "");
    rt::SetProgramFolder(program.path());
    TempDir books;
    WriteBytes(books.file("Tale.txt"), Paragraphs(120, "created"));
    reader::SetProgramCommandLine(books.file("Tale.txt"));
    cSHAREDSettings::ResetForTests();
    ResetReaderOptions();
    mSharedBookmarks::ResetForTests();
    // The reader's start starts its 5-second update timer; its first tick in
    // any pump of the events after that (the builder's, the window's end)
    // would ask the first-run question of the weekly update check, because
    // this settings store has never held its answer. Whether a pump comes 5 s
    // after the start depends on the machine's speed: the timer is not started.
    NoAutomaticUpdateCheck noUpdateCheck;
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    {
        frmMain reader;
        ASSERT_TRUE(reader.Form_Load());
        ASSERT_TRUE(reader.Timer3);
        EXPECT_FALSE(reader.Timer3->isActive());
        ASSERT_TRUE(reader.BookLoaded());
        EXPECT_TRUE(reader.mnuEbook->isVisible());
        EXPECT_TRUE(reader.mnuEbook->isEnabled());
        user.AnswerModal([](QDialog& dialog) {
            auto& builder = dynamic_cast<frmEbook&>(dialog);
            builder.txtTitle->setText("Tale");
            builder.txtAuthor->setText("A. Writer");
            builder.cmdCreate_Click();
            builder.cmdExit_Click();
        });
        reader.mnuEbook->trigger();
    }
    reader::SetProgramCommandLine("");
    cSHAREDSettings::ResetForTests();
    ResetReaderOptions();
    RestoreTestProgramFolder();
    EXPECT_TRUE(user.Asked(QuestionKind::MsgBox).empty());

    const std::string ebook = program.file("NewBook");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(ebook)));
    EXPECT_EQ(ReadBytes(ebook).compare(0, StubProgram().size(), StubProgram()), 0);

    RunningProgram started(ebook);
    const std::string log = started.WaitForLog("Startup complete");
    EXPECT_NE(log.find("Loading from: " + ebook), std::string::npos) << log;
    EXPECT_NE(log.find("Reindexing file"), std::string::npos) << log;
    EXPECT_NE(log.find("Startup complete"), std::string::npos) << log;
    EXPECT_TRUE(started.Running());
}

// The builder is a developer's command, and it needs an open book.
TEST(StubProgram, ReadersCreateEbookIsOfferedOnlyInDeveloperMode)
{
    TempDir xdg;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(xdg.path()));
    registry::SetRefreshDatabases(false);
    for (const bool developerMode : {false, true}) {
        EnvSetting developer("QUIRELLE_DEVELOPER", developerMode ? std::optional<std::string>("1") : std::nullopt);
        frmMain reader;
        EXPECT_EQ(reader.mnuEbook->isVisible(), developerMode);
        EXPECT_FALSE(reader.mnuEbook->isEnabled());
    }
}

// Programs whose tails are random bytes start, show what they can and run on.
TEST(StubProgram, FuzzedTailsNeverCrashTheStartedProgram)
{
    TempDir program;
    CopyTextLibrary(program.path());
    const std::string compiled = Compiled(Paragraphs(40, "fuzzed"));
    std::mt19937 random(1212);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::string tail = HeaderMarker();
        if (round % 2 == 0) tail += BookMarker();
        for (size_t n = random() % 2000; n > 0; --n) tail.push_back(static_cast<char>(random() & 0xFF));
        if (round % 3 == 2) tail += BookMarker() + compiled.substr(0, random() % compiled.size());
        const std::string path = WriteProgram(program.file("Fuzzed" + std::to_string(round)), tail);
        RunningProgram started(path);
        const std::string log = started.WaitForLog("Startup complete");
        EXPECT_NE(log.find("Startup complete"), std::string::npos) << log;
        EXPECT_TRUE(started.Running());
    }
}
