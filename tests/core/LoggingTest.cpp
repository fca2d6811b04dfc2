// The log file's header and line layout in both library forms, the batched
// trail of the current form and the ring of the older form.
#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <utime.h>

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
        // Each expected line in these tests is timed 14:05:09 unless the clock is advanced.
        clock.now = rt::MakeDate({2026, 11, 23, 14, 5, 9});
        rt::SetProgramFolder("/opt/quirelle");
        rt::SetProgramName("Quirelle");
        log().ResetForTests();
        // Writes go to a file inside the temporary folder, not to the data folder.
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
    // Each search restarts one byte after the last match, so overlapping occurrences are counted.
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

std::string Lines(const std::vector<std::string>& lines)
{
    // Every line, including the last, ends in CR LF, as the log writes them.
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

TEST_F(LoggingTest, StartupWritesTheSixLineHeaderAndTheMessage)
{
    // The previous run's file begins with the log's own header, so a start replaces it instead of
    // appending.
    WriteBytes(logName, "1 09:00:00, Log file created \r\n1 09:00:00, Startup\r\n"); // the previous run's
    log().LogEvent("Startup", true);
    const std::string version = cSHAREDSubs::Instance().AppVersion();
    const std::string os = cSharedOSInfo::Instance().fOSName();
    // Six header lines are written, each prefixed with "1" and the time, followed by the message
    // itself.
    EXPECT_EQ(content(), Lines({"1 14:05:09, Log file created ",
                                "1 14:05:09, Operating System: " + os,
                                "1 14:05:09, App: Quirelle",
                                "1 14:05:09, Version: " + version,
                                "1 14:05:09, Curdir: " + rt::CurrentFolder(),
                                "1 14:05:09, App path: /opt/quirelle",
                                "1 14:05:09, Startup"}));
    // 61 seconds later it is 14:06:10, and a non-start event is appended after the header.
    clock.Advance(61);
    log().LogEvent("Shutdown");
    EXPECT_TRUE(content().ends_with("\r\n1 14:06:10, Shutdown\r\n"));
}

// Compared as a whole, so an equal state shows the bytes, permissions and time were all left
// alone.
struct FileState {
    std::string bytes;
    mode_t mode = 0;
    time_t mtime = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The 07777 mask keeps the permission and special bits and drops the file-type bits.
    return {ReadBytes(path), st.st_mode & 07777, st.st_mtime};
}

// A start empties the log only when it is ours: a file of the log's name that
// begins otherwise (a user's notes where an e-book program keeps its data)
// stays byte for byte, with its mode and time, even when read-only, and the
// log goes to its other name beside it, which the error report then shows.
TEST_F(LoggingTest, AStartEmptiesOnlyALogOfOursAndLeavesAnyOtherFileAsItIs)
{
    // The other name puts the lower-cased program name before the extension: log.txt becomes
    // log.quirelle.txt.
    EXPECT_EQ(cSharedLogging::OtherLogFilename(logName), dir.file("log.quirelle.txt"));
    struct Case {
        const char* bytes;
        bool ours;
    };
    // A file counts as ours only if it starts with the exact header line of either form. An empty
    // file, a missing prefix, extra words, a one-digit hour, a missing time, or a missing line end
    // make it someone else's.
    const Case cases[] = {
        {"1 09:00:00, Log file created \r\n1 09:00:00, Startup\r\n", true},
        {"12 23:59:59, Log file created \r\n", true},
        {"09:00:00 #1   Log file created 22/11/2026 09:00:00\r\n09:00:00 #1   Startup\r\n", true},
        {"my own notes\r\n", false},
        {"", false},
        {"Log file created \r\n", false},
        {"1 09:00:00, Log file created by hand\r\n", false},
        {"1 9:00:00, Log file created \r\n", false},
        {"09:00:00 #1 Log file created 22/11/2026\r\n", false},
        {"09:00:00 #1   Log file created 22/11/2026", false},
    };
    for (const LibraryForm form : {LibraryForm::Current, LibraryForm::Older}) {
        rt::SetLibraryForm(form);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form == LibraryForm::Older ? "older: " : "current: ") + c.bytes);
            const TempDir data;
            const std::string name = data.file("log.txt");
            const std::string other = data.file("log.quirelle.txt");
            WriteBytes(name, c.bytes);
            ::chmod(name.c_str(), 0444);
            const struct utimbuf old {1000000000, 1000000000};
            ::utime(name.c_str(), &old);
            const FileState before = StateOf(name);
            log().ResetForTests(); // a new process
            log().OverrideLogFilename(name);
            log().LogEvent("Startup", true);
            log().AddAction("step");
            log().WriteActionsToLog();
            log().LogEvent("Shutdown");
            const std::string used = c.ours ? name : other;
            EXPECT_EQ(log().CurrentLogFilename(), used);
            const std::string text = ReadBytes(used);
            // A single header shows the log was started afresh, not appended to.
            EXPECT_EQ(Count(text, "Log file created "), 1u) << text;
            // The header must sit at offset 0, in the layout of the form in use.
            EXPECT_EQ(text.find(form == LibraryForm::Older ? "14:05:09 #1   Log file created "
                                                           : "1 14:05:09, Log file created \r\n"),
                      0u)
                << text;
            EXPECT_NE(text.find("Shutdown"), std::string::npos) << text;
            if (c.ours) {
                // Ours: started afresh, made writable first.
                EXPECT_TRUE(StateOf(name).mode & S_IWUSR);
                EXPECT_FALSE(QFile::exists(QString::fromStdString(other)));
            } else {
                // A file that is not ours keeps its bytes, mode and modification time exactly.
                EXPECT_EQ(StateOf(name), before);
            }
        }
    }
    // The other name is itself started afresh at the next start, and kept
    // apart from a user's file there too.
    rt::SetLibraryForm(LibraryForm::Current);
    const TempDir data;
    const std::string name = data.file("log.txt");
    const std::string other = data.file("log.quirelle.txt");
    WriteBytes(name, "my own notes\r\n");
    // On the second start, the other file is ours and is emptied again, so only one header
    // remains.
    for (int start = 0; start < 2; ++start) {
        log().ResetForTests();
        log().OverrideLogFilename(name);
        log().LogEvent("Startup", true);
    }
    EXPECT_EQ(Count(ReadBytes(other), "Log file created "), 1u);
    const TempDir another;
    WriteBytes(another.file("log.txt"), "my own notes\r\n");
    // With both names taken by the user's files, logging stops, and neither file is touched.
    WriteBytes(another.file("log.quirelle.txt"), "more notes\r\n");
    log().ResetForTests();
    log().OverrideLogFilename(another.file("log.txt"));
    log().LogEvent("Startup", true);
    log().LogEvent("Shutdown");
    EXPECT_EQ(ReadBytes(another.file("log.txt")), "my own notes\r\n");
    EXPECT_EQ(ReadBytes(another.file("log.quirelle.txt")), "more notes\r\n");
    EXPECT_EQ(log().CurrentLogFilename(), "");
}

TEST_F(LoggingTest, OlderFormWritesFourHeaderLinesInPrintZones)
{
    rt::SetLibraryForm(LibraryForm::Older);
    // The older form writes the date in the locale's order, day first under en_GB.
    UseLocale english("en_GB");
    log().LogEvent("Startup", true);
    const std::string version = cSHAREDSubs::Instance().AppVersion();
    const std::string os = cSharedOSInfo::Instance().fOSName();
    // Four header lines plus the message, each prefixed with the time and "#1".
    EXPECT_EQ(content(), Lines({"14:05:09 #1   Log file created 23/11/2026 14:05:09",
                                "14:05:09 #1   Operating System: " + os,
                                "14:05:09 #1   App: Quirelle",
                                "14:05:09 #1   Version: " + version,
                                "14:05:09 #1   Startup"}));
}

TEST_F(LoggingTest, TrailIsWrittenAtItsTwentyFirstEntryWithEachEntrysTime)
{
    std::vector<std::string> expected;
    // Entry i is stamped 14:05:(8+i), since the clock moves one second after each. Nothing reaches
    // the file until the 21st entry, which flushes all 21 together.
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
    // A flush empties the trail, so no current action remains.
    EXPECT_EQ(log().CurrentAction(), "");
}

TEST_F(LoggingTest, WriteActionsToLogEmptiesTheTrailAtShutdown)
{
    // The sub and module names are appended as "in LoadFile of module frmMain".
    log().AddAction("File not found (53)", "LoadFile", "frmMain");
    log().AddDebug("page 4");
    // A debug entry becomes the current action, prefixed with "DBG: ".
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
    // After NOLOGGING(true), later entries and events are dropped, the earlier entry stays
    // current, and nothing is written.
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
    // An override whose folder is missing keeps only the file name and places it in the data
    // folder, as a bare name is.
    log().OverrideLogFilename("/no/such/folder/run.log");
    EXPECT_EQ(log().CurrentLogFilename(), rt::DataFolder() + "/run.log");
    log().OverrideLogFilename("bare.log");
    EXPECT_EQ(log().CurrentLogFilename(), rt::DataFolder() + "/bare.log");
}

TEST_F(LoggingTest, FlushToAnUnwritableLogKeepsTheTrailWithoutEndlessRetries)
{
    // A folder under the log's name: it can be neither found as a file nor created.
    log().OverrideLogFilename(dir.path());
    // Twenty-five entries pass the 21-entry batch, so a flush is attempted and fails.
    for (int i = 0; i < 25; ++i)
        log().AddAction("step");
    // The failed flush recorded its failure once; the log then paused and the
    // trail still holds everything.
    log().OverrideLogFilename(logName);
    // The flush then writes one failure line from CreateOutputFile and all 25 entries, none of
    // them lost.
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
        // Every call below must swallow the write failure and never throw.
        EXPECT_NO_THROW(log().LogEvent("Startup", c.freshStart));
        EXPECT_NO_THROW(log().LogEvent("Loading"));
        for (int i = 0; i < 30; ++i)
            EXPECT_NO_THROW(log().AddAction("step " + std::to_string(i)));
        EXPECT_NO_THROW(log().WriteActionsToLog());
        EXPECT_NO_THROW(log().LogError(61, "Disk full", "LoadFile", "frmMain"));

        // While paused, nothing is tried, not even on a writable file.
        EXPECT_NO_THROW(log().LogToFile(logName, "dropped", false));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(logName)));
        // Once 61 seconds have passed, the pause is over, and the next write is tried.
        clock.Advance(61);
        log().LogToFile(logName, "back", false);
        // LogToFile writes to the file it is given, stamped with the advanced time.
        EXPECT_EQ(content(), "1 14:06:10, back\r\n");
        // The trail waited: its entries reach the log once it can be written.
        log().OverrideLogFilename(logName);
        log().WriteActionsToLog();
        EXPECT_NE(content().find(", step 29\r\n"), std::string::npos);
        QFile::remove(QString::fromStdString(logName));
        // The clock is reset so the next case starts from the same time.
        clock.now = rt::MakeDate({2026, 11, 23, 14, 5, 9});
    }
}

TEST_F(LoggingTest, OlderRingIsListedWhenItWrapsAndAtShutdown)
{
    rt::SetLibraryForm(LibraryForm::Older);
    // The older form keeps a ring of 40 entries and writes nothing while it fills.
    for (int i = 1; i <= 40; ++i)
        log().AddAction("a" + std::to_string(i));
    EXPECT_EQ(ReadBytes(logName), "") << "nothing written before the ring wraps";
    // The 41st entry lists the 40 kept entries, numbered from 1 with their times, before it takes
    // a place.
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
    // After the wrap the ring holds a2 to a41, listed oldest first.
    EXPECT_NE(text.find(" >> 1: a2 - "), std::string::npos);
    EXPECT_NE(text.find(" >> 39: a40 - "), std::string::npos);
    EXPECT_NE(text.find(" >> 40: a41 - "), std::string::npos);
}

TEST_F(LoggingTest, OlderRingStartsOverOnADebugEntryWithoutListing)
{
    rt::SetLibraryForm(LibraryForm::Older);
    for (int i = 1; i <= 40; ++i)
        log().AddAction("a" + std::to_string(i));
    // A debug entry on a full ring clears it without writing a listing and becomes the current
    // action.
    log().AddDebug("d");
    EXPECT_EQ(ReadBytes(logName), "");
    EXPECT_EQ(log().CurrentAction(), "DBG: d");
}

} // namespace
