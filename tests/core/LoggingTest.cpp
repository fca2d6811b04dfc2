// The log file's header and line layout in both library forms, the batched
// trail of the current form and the ring of the older form.
#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "core/cSharedOSInfo.h"
#include "platform/AppPaths.h"
#include "platform/DateValue.h"
#include "platform/LibraryForm.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"
#include "support/UseLocale.h"

namespace {

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.now = rt::MakeDate({2026, 11, 23, 14, 5, 9});
        rt::SetProgramFolder("/opt/quirelle");
        rt::SetProgramName("Quirelle");
        log().ResetForTests();
        log().OverrideLogFilename(logName);
    }
    void TearDown() override
    {
        log().ResetForTests();
        rt::SetLibraryForm(LibraryForm::Current);
        RestoreTestProgramFolder();
        rt::SetProgramName("");
    }
    static cSharedLogging& log() { return cSharedLogging::Instance(); }
    std::string content() const { return ReadBytes(logName); }

    TempDir dir;
    std::string logName = dir.file("log.txt");
    FakeClock clock;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

TEST_F(LoggingTest, StartupWritesTheSixLineHeaderAndTheMessage)
{
    WriteBytes(logName, "previous run\r\n");
    log().LogEvent("Startup", true);
    const std::string version = cSHAREDSubs::Instance().AppVersion();
    const std::string os = cSharedOSInfo::Instance().fOSName();
    EXPECT_EQ(content(), Lines({"1 14:05:09, Log file created ",
                                "1 14:05:09, Operating System: " + os,
                                "1 14:05:09, App: Quirelle",
                                "1 14:05:09, Version: " + version,
                                "1 14:05:09, Curdir: " + rt::CurrentFolder(),
                                "1 14:05:09, App path: /opt/quirelle",
                                "1 14:05:09, Startup"}));
    clock.Advance(61);
    log().LogEvent("Shutdown");
    EXPECT_TRUE(content().ends_with("\r\n1 14:06:10, Shutdown\r\n"));
}

TEST_F(LoggingTest, OlderFormWritesFourHeaderLinesInPrintZones)
{
    rt::SetLibraryForm(LibraryForm::Older);
    UseLocale english("en_GB");
    log().LogEvent("Startup", true);
    const std::string version = cSHAREDSubs::Instance().AppVersion();
    const std::string os = cSharedOSInfo::Instance().fOSName();
    EXPECT_EQ(content(), Lines({"14:05:09 #1   Log file created 23/11/2026 14:05:09",
                                "14:05:09 #1   Operating System: " + os,
                                "14:05:09 #1   App: Quirelle",
                                "14:05:09 #1   Version: " + version,
                                "14:05:09 #1   Startup"}));
}

TEST_F(LoggingTest, TrailIsWrittenAtItsTwentyFirstEntryWithEachEntrysTime)
{
    std::vector<std::string> expected;
    for (int i = 1; i <= 21; ++i) {
        if (i == 21) {
            EXPECT_EQ(ReadBytes(logName), "") << "written before the 21st entry";
        }
        log().AddAction("step " + std::to_string(i));
        char time[16];
        std::snprintf(time, sizeof time, "14:%02d:%02d", 5 + (9 + i - 1) / 60, (9 + i - 1) % 60);
        expected.push_back("1 " + std::string(time) + ", step " + std::to_string(i));
        clock.Advance(1);
    }
    EXPECT_EQ(content(), Lines(expected));
    EXPECT_EQ(log().CurrentAction(), "");
}

TEST_F(LoggingTest, WriteActionsToLogEmptiesTheTrailAtShutdown)
{
    log().AddAction("File not found (53)", "LoadFile", "frmMain");
    log().AddDebug("page 4");
    EXPECT_EQ(log().CurrentAction(), "DBG: page 4");
    log().WriteActionsToLog();
    log().LogEvent("Shutdown");
    EXPECT_EQ(content(), Lines({"1 14:05:09, File not found (53) in LoadFile of module frmMain",
                                "1 14:05:09, DBG: page 4", "1 14:05:09, Shutdown"}));
    EXPECT_EQ(log().CurrentAction(), "");
}

TEST_F(LoggingTest, EntryTextsCarryOnlyTheGivenNames)
{
    struct Case {
        std::string sub, module, text;
    };
    const std::vector<Case> cases = {
        {"", "", "x"},
        {"Sub", "", "x in Sub"},
        {"", "Mod", "x of module Mod"},
        {"Sub", "Mod", "x in Sub of module Mod"},
    };
    for (const Case& c : cases) {
        log().AddAction("x", c.sub, c.module);
        EXPECT_EQ(log().CurrentAction(), c.text);
        log().AddDebug("x", c.sub, c.module);
        EXPECT_EQ(log().CurrentAction(), "DBG: " + c.text);
    }
}

TEST_F(LoggingTest, NoLoggingRecordsAndWritesNothing)
{
    log().AddAction("kept");
    log().NOLOGGING(true);
    log().AddAction("dropped");
    log().LogEvent("dropped", true);
    log().WriteActionsToLog();
    EXPECT_EQ(ReadBytes(logName), "");
    EXPECT_EQ(log().CurrentAction(), "kept");
}

TEST_F(LoggingTest, OverrideKeepsAnExistingFolderElseUsesTheDataFolder)
{
    log().OverrideLogFilename(dir.file("other.txt"));
    EXPECT_EQ(log().CurrentLogFilename(), dir.file("other.txt"));
    log().OverrideLogFilename("/no/such/folder/run.log");
    EXPECT_EQ(log().CurrentLogFilename(), rt::DataFolder() + "/run.log");
    log().OverrideLogFilename("bare.log");
    EXPECT_EQ(log().CurrentLogFilename(), rt::DataFolder() + "/bare.log");
}

TEST_F(LoggingTest, FlushToAnUnwritableLogKeepsTheTrailWithoutEndlessRetries)
{
    // A folder under the log's name: it can be neither found as a file nor created.
    log().OverrideLogFilename(dir.path());
    for (int i = 0; i < 25; ++i)
        log().AddAction("step");
    // The failed flush recorded its failure once; the log then paused and the
    // trail still holds everything.
    log().OverrideLogFilename(logName);
    log().WriteActionsToLog();
    const std::string text = content();
    EXPECT_EQ(Count(text, "in CreateOutputFile of module cFile"), 1u);
    EXPECT_EQ(Count(text, ", step\r\n"), 25u);
}

// A log that cannot be written never stops the program: the line is dropped,
// the log pauses for a minute (or until a fresh start), then tries again.
TEST_F(LoggingTest, UnwritableLogDropsLinesPausesAndResumes)
{
    struct Case {
        const char* name;
        std::string file;
        bool freshStart; // never on /dev/full: a fresh start erases the file first
    };
    for (const Case& c : {Case {"read-only (a folder in the way)", dir.path(), true},
                          Case {"full disk", "/dev/full", false}}) {
        SCOPED_TRACE(c.name);
        log().ResetForTests();
        log().OverrideLogFilename(c.file);
        EXPECT_NO_THROW(log().LogEvent("Startup", c.freshStart));
        EXPECT_NO_THROW(log().LogEvent("Loading"));
        for (int i = 0; i < 30; ++i)
            EXPECT_NO_THROW(log().AddAction("step " + std::to_string(i)));
        EXPECT_NO_THROW(log().WriteActionsToLog());
        EXPECT_NO_THROW(log().LogError(61, "Disk full", "LoadFile", "frmMain"));

        // While paused, nothing is tried, not even on a writable file.
        EXPECT_NO_THROW(log().LogToFile(logName, "dropped", false));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(logName)));
        clock.Advance(61);
        log().LogToFile(logName, "back", false);
        EXPECT_EQ(content(), "1 14:06:10, back\r\n");
        // The trail waited: its entries reach the log once it can be written.
        log().OverrideLogFilename(logName);
        log().WriteActionsToLog();
        EXPECT_NE(content().find(", step 29\r\n"), std::string::npos);
        QFile::remove(QString::fromStdString(logName));
        clock.now = rt::MakeDate({2026, 11, 23, 14, 5, 9});
    }
}

TEST_F(LoggingTest, OlderRingIsListedWhenItWrapsAndAtShutdown)
{
    rt::SetLibraryForm(LibraryForm::Older);
    for (int i = 1; i <= 40; ++i)
        log().AddAction("a" + std::to_string(i));
    EXPECT_EQ(ReadBytes(logName), "") << "nothing written before the ring wraps";
    log().AddAction("a41");
    std::vector<std::string> listing = {"14:05:09 #1   Listing last 40 log events: "};
    for (int i = 1; i <= 40; ++i)
        listing.push_back("14:05:09 #1    >> " + std::to_string(i) + ": a" + std::to_string(i) + " - 14:05:09");
    listing.push_back("14:05:09 #1   End of actions list");
    EXPECT_EQ(content(), Lines(listing));

    // The shutdown listing runs from the oldest kept entry to the newest.
    WriteBytes(logName, "");
    log().WriteActionsToLog();
    const std::string text = content();
    EXPECT_NE(text.find(" >> 1: a2 - "), std::string::npos);
    EXPECT_NE(text.find(" >> 39: a40 - "), std::string::npos);
    EXPECT_NE(text.find(" >> 40: a41 - "), std::string::npos);
}

TEST_F(LoggingTest, OlderRingStartsOverOnADebugEntryWithoutListing)
{
    rt::SetLibraryForm(LibraryForm::Older);
    for (int i = 1; i <= 40; ++i)
        log().AddAction("a" + std::to_string(i));
    log().AddDebug("d");
    EXPECT_EQ(ReadBytes(logName), "");
    EXPECT_EQ(log().CurrentAction(), "DBG: d");
}

} // namespace
