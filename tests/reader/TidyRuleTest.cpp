// The one tidy rule over each kind of file of ours it takes: what no living
// process holds goes, whatever its age; what another living process holds
// (a writer its temporary file, a reader the book it has open) stays. The
// holder is another process, as another reader or writer would be. A file of
// the user's stays, whatever its name: one that looks like a temporary file
// of earlier builds, a book in the temporary folder that we never recorded.
// And the reader's own hold on the archive member of its book, which History
// opens for as long as the recent list names it.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/time.h>

#include <QFile>

#include <functional>
#include <optional>
#include <string>

#include "FakeReaderWindow.h"
#include "engine/ReaderOptions.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/FileSystem.h"
#include "platform/MadeFiles.h"
#include "reader/BookLoader.h"
#include "reader/CommandLine.h"
#include "reader/StaleSaves.h"
#include "reader/clsRecentFiles.h"
#include "support/OtherProcessHolding.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

TEST(TidyRule, WhatNoLivingProcessHoldsGoesAndWhatOneHoldsStays)
{
    TempDir temp, extracted, layouts, books;
    const std::string zip = books.file("other.zip");
    MakeZip(zip, {{"a.txt", "a member"}});
    const auto tidyTemp = [&] { reader::RemoveStaleSaveFiles({}, temp.path()); };
    const auto compile = [&] {
        clsBookDetails job;
        job.RawText = "A compiled book.";
        job.WriteToFile = "True";
        job.BookOutputFile = books.file("out.brn");
        job.UseBRNMode = true;
        clsMakeBook().MakeBookFile(job);
    };
    struct Kind {
        const char* what;
        std::string file;
        int lock; // as its holder holds it
        std::function<void()> tidy; // the code path that tidies its folder
        bool ours = true; // false: a file of the user's, which stays held or not
        bool recorded = false; // recorded as made by us when it was made
    };
    const Kind kinds[] = {
        {"an extraction's temporary file of the old form, in the temporary folder", temp.file(".quirelle-q1W2e3"),
         LOCK_EX, tidyTemp},
        {"an extraction's temporary file in a folder extractions write to", extracted.file(".quirelle-q1W2e3"), LOCK_EX,
         [&] { rt::archive::Extract(zip, extracted.path(), {}); }},
        {"a kept layout's unmarked temporary file of earlier builds", layouts.file("9f3a77c0.layout.Ab3xZ9"), LOCK_EX,
         [&] { rt::KeepNewestFiles(layouts.path(), ".layout", 8, "QRL1"); }, false},
        {"a kept layout's marked temporary file", layouts.file("9f3a77c0.layout.quirelle-Ab3xZ9"), LOCK_EX,
         [&] { rt::KeepNewestFiles(layouts.path(), ".layout", 8, "QRL1"); }},
        {"an archive member the reader recorded in the temporary folder", temp.file("Book.txt"), LOCK_SH, tidyTemp,
         true, true},
        {"a book of the user's in the temporary folder", temp.file("mine.txt"), LOCK_SH, tidyTemp, false},
        {"a page of the user's in the temporary folder", temp.file("page.html"), LOCK_SH, tidyTemp, false},
        {"a save's temporary file of earlier builds in the temporary folder", temp.file("recent.txt.backup"),
         LOCK_EX, tidyTemp, false},
        {"a compiled book's temporary file", books.file("out.brn.quirelle-Ab3xZ9"), LOCK_EX, compile},
        {"a file of the user's beside a compiled book", books.file("out.brn.backup"), LOCK_EX, compile, false},
        {"another file of the user's beside a compiled book", books.file("out.brn.old123"), LOCK_EX, compile, false},
    };
    for (const Kind& kind : kinds) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (held ? ", held" : ", held by nobody"));
            WriteBytes(kind.file, "left by a process");
            if (kind.recorded)
                rt::RecordMadeFile(kind.file, rt::DataFolder());
            std::optional<OtherProcessHolding> holder;
            if (held) {
                holder.emplace(kind.file, kind.lock);
                ASSERT_TRUE(holder->held());
            }
            kind.tidy();
            EXPECT_EQ(Exists(kind.file), held || !kind.ours);
            holder.reset();
            QFile::remove(QString::fromStdString(kind.file));
        }
    }
    EXPECT_EQ(ReadBytes(extracted.file("a.txt")), "a member");
    EXPECT_TRUE(Exists(books.file("out.brn")));
}

// Only the oldest of our own records go beyond the count kept: a file of the
// user's with the same ending, old as it may be, is not a record of ours.
TEST(TidyRule, KeptRecordsGoOldestFirstAndOtherFilesStay)
{
    TempDir layouts;
    const auto make = [&](const std::string& name, const std::string& bytes, int age) {
        WriteBytes(layouts.file(name), bytes);
        const struct timeval when[2] = {{1000000000 - age, 0}, {1000000000 - age, 0}};
        ::utimes(layouts.file(name).c_str(), when);
    };
    make("oldest.layout", "QRL1 a record", 30);
    make("older.layout", "QRL1 a record", 20);
    make("newest.layout", "QRL1 a record", 10);
    make("mine.layout", "the user's own", 40);
    make("short.layout", "QR", 50);
    rt::KeepNewestFiles(layouts.path(), ".layout", 1, "QRL1");
    EXPECT_EQ(FilesIn(layouts.path()), QStringList({"mine.layout", "newest.layout", "short.layout"}));
}

// The member of the book a reader opened from an archive, or from the
// temporary folder through History, is held by that reader: no tidy takes
// it. Once the reader opens another member it lets the first one go; the recent list still names it, so it stays for History,
// and it goes once the list no longer names it. A member of the same name
// from another archive never takes the place of one that is there: it gets a
// free name, while the same member opened again is found where it is.
TEST(TidyRule, TheReaderHoldsTheArchiveMemberOfItsBookAndHistoryKeepsIt)
{
    rt::SetProgramFolder(QUIRELLE_BIN_DIR);
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    TempDir dir, temp;
    ResetReaderOptions();
    Options().TempFolder = temp.path();
    reader::SetProgramCommandLine("");
    reader::ReaderState state;
    FakeReaderWindow window;
    clsRecentFiles& recent = clsRecentFiles::Instance();
    recent.ClearRecentFileList();
    const auto load = [&](const std::string& path) {
        window.currentFile = path;
        reader::LoadFile(state, window, path);
    };
    const auto tidy = [&] { return reader::RemoveStaleSaveFiles({}, temp.path()); };
    MakeZip(dir.file("first.zip"), {{"First.txt", "The first book."}});
    MakeZip(dir.file("second.zip"), {{"Second.txt", "The second book."}});
    MakeZip(dir.file("other.zip"), {{"First.txt", "Another book of that name."}});
    WriteBytes(temp.file("Second.txt"), "the user's own file");

    load(dir.file("first.zip"));
    ASSERT_TRUE(window.bookLoaded);
    EXPECT_EQ(window.currentFile, dir.file("first.zip"));
    EXPECT_EQ(tidy(), 0);
    EXPECT_TRUE(Exists(temp.file("First.txt")));
    EXPECT_FALSE(OtherProcessHolding(temp.file("First.txt"), LOCK_EX).held()) << "no other process removes it";

    load(dir.file("second.zip"));
    EXPECT_EQ(window.currentFile, dir.file("second.zip"));
    EXPECT_NE(window.bookText.find("The second book."), std::string::npos);
    EXPECT_EQ(ReadBytes(temp.file("Second.txt")), "the user's own file");
    EXPECT_EQ(ReadBytes(temp.file("Second (2).txt")), "The second book.");
    EXPECT_EQ(tidy(), 0);
    EXPECT_EQ(ReadBytes(temp.file("First.txt")), "The first book.") << "History still names it";

    // Another archive's member of the same name while the first one is there.
    load(dir.file("other.zip"));
    EXPECT_NE(window.bookText.find("Another book of that name."), std::string::npos);
    EXPECT_EQ(ReadBytes(temp.file("First.txt")), "The first book.");
    EXPECT_EQ(ReadBytes(temp.file("First (2).txt")), "Another book of that name.");
    // The first member once more: the file that holds it is used again.
    load(dir.file("first.zip"));
    EXPECT_NE(window.bookText.find("The first book."), std::string::npos);
    EXPECT_FALSE(Exists(temp.file("First (3).txt")));

    // A member opened again from History is held as an extracted one is,
    // and the one held before is let go.
    load(temp.file("Second (2).txt"));
    EXPECT_NE(window.bookText.find("The second book."), std::string::npos);

    // Once History no longer names them, what nobody holds goes; the user's file stays.
    recent.ClearRecentFileList();
    EXPECT_EQ(tidy(), 2);
    EXPECT_TRUE(Exists(temp.file("Second (2).txt"))) << "held by this reader";
    EXPECT_FALSE(Exists(temp.file("First.txt")));
    EXPECT_FALSE(Exists(temp.file("First (2).txt")));
    EXPECT_EQ(ReadBytes(temp.file("Second.txt")), "the user's own file");
    recent.ClearRecentFileList();
    ResetReaderOptions();
}

} // namespace
