// The one tidy rule over each kind of file of ours it takes: what no living
// process holds goes, whatever its age; what another living process holds
// (a writer its temporary file, a reader the book it has open) stays. The
// holder is another process, as another reader or writer would be. A file of
// the user's stays, whatever its name: one that looks like a temporary file
// of earlier builds or a user's backup, a book directly in the temporary
// folder. And the reader's own hold on the folder of the archive member of
// its book, which History opens for as long as the recent list names it.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <QDir>
#include <QFile>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakeReaderWindow.h"
#include "engine/ReaderOptions.h"
#include "formats/clsBookDetails.h"
#include "formats/clsMakeBook.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "reader/BookLoader.h"
#include "reader/CommandLine.h"
#include "reader/StaleSaves.h"
#include "reader/clsRecentFiles.h"
#include "support/FakeClock.h"
#include "support/HeldLock.h"
#include "support/OtherProcess.h"
#include "support/OtherProcessHolding.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "support/UserNamed.h"
#include "support/ZipWriter.h"

namespace {

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// Sets the last change of the file or folder at path to days ago.
void AgeBy(const std::string& path, double days)
{
    const struct timeval then[2] = {{time(nullptr) - static_cast<time_t>(days * 86400), 0},
                                    {time(nullptr) - static_cast<time_t>(days * 86400), 0}};
    ASSERT_EQ(::utimes(path.c_str(), then), 0) << path;
}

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
        job.NamedOutput = UserNamed(job.BookOutputFile); // as the compiler's output box names it
        job.UseBRNMode = true;
        clsMakeBook().MakeBookFile(job);
    };
    struct Kind {
        const char* what;
        std::string file;
        int lock; // as its holder holds it
        std::function<void()> tidy; // the code path that tidies its folder
        bool ours = true; // false: a file of the user's, which stays held or not
    };
    const Kind kinds[] = {
        {"an extraction's temporary file in the temporary folder", temp.file(".quirelle-tmp-q1W2e3"), LOCK_EX,
         tidyTemp},
        {"an extraction's temporary file of an earlier build in the temporary folder", temp.file(".quirelle-q1W2e3"),
         LOCK_EX, tidyTemp, false},
        {"an extraction's temporary file in a folder extractions write to", extracted.file(".quirelle-tmp-q1W2e3"),
         LOCK_EX, [&] { rt::archive::Extract(zip, extracted.path(), {}); }},
        {"a kept layout's unmarked temporary file of earlier builds", layouts.file("9f3a77c0.layout.Ab3xZ9"), LOCK_EX,
         [&] { rt::KeepNewestFiles(layouts.path(), ".layout", 8, "QRL1"); }, false},
        {"a kept layout's marked temporary file of earlier builds", layouts.file("9f3a77c0.layout.quirelle-Ab3xZ9"),
         LOCK_EX, [&] { rt::KeepNewestFiles(layouts.path(), ".layout", 8, "QRL1"); }, false},
        {"a kept layout's marked temporary file", layouts.file(".9f3a77c0.layout.quirelle-tmp-Ab3xZ9"), LOCK_EX,
         [&] { rt::KeepNewestFiles(layouts.path(), ".layout", 8, "QRL1"); }},
        {"a book of the user's in the temporary folder", temp.file("mine.txt"), LOCK_SH, tidyTemp, false},
        {"a page of the user's in the temporary folder", temp.file("page.html"), LOCK_SH, tidyTemp, false},
        {"a save's temporary file of earlier builds in the temporary folder", temp.file("recent.txt.backup"),
         LOCK_EX, tidyTemp, false},
        {"a user's backup that looks like ours in the temporary folder", temp.file("Quirelle.ini.quirelle-backup"),
         LOCK_EX, tidyTemp, false},
        {"a compiled book's temporary file", books.file(".out.brn.quirelle-tmp-Ab3xZ9"), LOCK_EX, compile},
        {"a file of the user's beside a compiled book", books.file("out.brn.backup"), LOCK_EX, compile, false},
        {"another file of the user's beside a compiled book", books.file("out.brn.quirelle-copy1"), LOCK_EX, compile,
         false},
    };
    for (const Kind& kind : kinds) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (held ? ", held" : ", held by nobody"));
            WriteBytes(kind.file, "left by a process");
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

// The newest entry of the recent list.
std::string NewestInHistory()
{
    clsRecentFiles list;
    list.LoadRecentFilelist();
    std::string newest;
    for (const std::string& entry : list.RecentFiles())
        newest = entry;
    return newest;
}

// The folder a file is in, and its name.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The member of the book a reader opened from an archive goes alone into a
// new folder of ours in the temporary folder, under its own name (History
// and the title bar show it), held by that reader, as is the one it opened
// again from History: no tidy takes it. Once let go it stays while the recent
// list names it, and goes with its folder once the list no longer does. A
// file of the user's of the member's name in the temporary folder stays, and
// so does a folder of ours that the user put a file of his own into.
TEST(TidyRule, TheReaderHoldsTheFolderOfTheArchiveMemberOfItsBookAndHistoryKeepsIt)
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
    // Loads the book at path; answers the file the recent list took for it.
    const auto load = [&](const std::string& path) {
        window.currentFile = path;
        reader::LoadFile(state, window, path);
        return NewestInHistory();
    };
    const auto tidy = [&] { return reader::RemoveStaleSaveFiles({}, temp.path()); };
    MakeZip(dir.file("first.zip"), {{"First.txt", "The first book."}});
    MakeZip(dir.file("second.zip"), {{"Second.txt", "The second book."}});
    MakeZip(dir.file("other.zip"), {{"First.txt", "Another book of that name."}});
    WriteBytes(temp.file("First.txt"), "the user's own file");
    const std::string usersFolder = temp.file(".quirelle-tmp-Us3rs1");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(usersFolder)));
    WriteBytes(usersFolder + "/Old.txt", "a member an ended reader left");
    WriteBytes(usersFolder + "/notes.txt", "the user's notes");

    const std::string first = load(dir.file("first.zip"));
    ASSERT_TRUE(window.bookLoaded);
    EXPECT_EQ(window.currentFile, dir.file("first.zip"));
    EXPECT_EQ(NameOf(first), "First.txt");
    EXPECT_EQ(FolderOf(FolderOf(first)), temp.path());
    EXPECT_TRUE(rt::IsQuirelleTemporary(NameOf(FolderOf(first)))) << first;
    EXPECT_EQ(window.caption.rfind("First.txt (", 0), 0u) << window.caption;
    EXPECT_EQ(ReadBytes(first), "The first book.");
    EXPECT_EQ(tidy(), 0);
    EXPECT_FALSE(OtherProcessHolding(FolderOf(first), LOCK_EX).held()) << "no other process removes it";

    // Another archive's member of the same name: a folder of its own.
    const std::string other = load(dir.file("other.zip"));
    EXPECT_EQ(NameOf(other), "First.txt");
    EXPECT_NE(FolderOf(other), FolderOf(first));
    EXPECT_EQ(ReadBytes(other), "Another book of that name.");
    EXPECT_EQ(tidy(), 0);
    EXPECT_EQ(ReadBytes(first), "The first book.") << "History still names it";
    const std::string second = load(dir.file("second.zip"));
    EXPECT_EQ(ReadBytes(second), "The second book.");

    // A member opened again from History is held as an extracted one is,
    // and the one held before is let go.
    load(first);
    EXPECT_NE(window.bookText.find("The first book."), std::string::npos);

    // Once History no longer names them, the folders nobody holds go.
    recent.ClearRecentFileList();
    EXPECT_EQ(tidy(), 2);
    EXPECT_EQ(ReadBytes(first), "The first book.") << "held by this reader";
    EXPECT_FALSE(Exists(FolderOf(other)));
    EXPECT_FALSE(Exists(FolderOf(second)));
    reader::ReleaseHeldMember();
    EXPECT_EQ(tidy(), 1);
    EXPECT_FALSE(Exists(FolderOf(first)));
    EXPECT_EQ(ReadBytes(temp.file("First.txt")), "the user's own file");
    EXPECT_EQ(FilesIn(usersFolder), QStringList({"notes.txt", "Old.txt"}));
    recent.ClearRecentFileList();
    ResetReaderOptions();
}

// Two readers (two processes) that open members of one name from two
// archives at once each get a folder of their own: neither meets the other's
// file, and neither's tidy takes the other's folder while the other lives.
TEST(TidyRule, TwoReadersOpeningMembersOfOneNameNeverMeet)
{
    rt::SetProgramFolder(QUIRELLE_BIN_DIR);
    ScriptedInteraction user;
    user.AcknowledgeMessages(true);
    TempDir dir, temp;
    ResetReaderOptions();
    Options().TempFolder = temp.path();
    reader::SetProgramCommandLine("");
    clsRecentFiles::Instance().ClearRecentFileList();
    MakeZip(dir.file("one.zip"), {{"book.txt", "The first reader's book."}});
    MakeZip(dir.file("two.zip"), {{"book.txt", "The second reader's book."}});
    const auto tidy = [&] { return reader::RemoveStaleSaveFiles({}, temp.path()); };

    OtherProcess second([&](OtherProcess& self) {
        FakeReaderWindow window;
        rt::ReadingHold held;
        const std::string path = reader::ArchiveMember(dir.file("two.zip"), window, held);
        self.Tell();
        self.AwaitGo();
        return NameOf(path) == "book.txt" && ReadBytes(path) == "The second reader's book.";
    });
    ASSERT_TRUE(second.AwaitTold());
    FakeReaderWindow window;
    rt::ReadingHold held;
    const std::string mine = reader::ArchiveMember(dir.file("one.zip"), window, held);
    EXPECT_EQ(NameOf(mine), "book.txt");
    EXPECT_EQ(ReadBytes(mine), "The first reader's book.");
    EXPECT_EQ(tidy(), 0) << "each reader holds its own";
    second.Go();
    EXPECT_TRUE(second.Succeeded()) << "the second reader's book was its own to the end";
    EXPECT_EQ(tidy(), 1) << "the ended reader's folder goes";
    EXPECT_EQ(ReadBytes(mine), "The first reader's book.");
    held.Release();
    EXPECT_EQ(tidy(), 1);
    EXPECT_FALSE(Exists(FolderOf(mine)));
    ResetReaderOptions();
}

// The folders of ours in the temporary folder.
QStringList FoldersIn(const std::string& parent)
{
    return QDir(QString::fromStdString(parent)).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The entries of the recent list.
std::vector<std::string> History()
{
    clsRecentFiles list;
    list.LoadRecentFilelist();
    std::vector<std::string> entries;
    for (const std::string& entry : list.RecentFiles())
        entries.push_back(entry);
    return entries;
}

// A reader with its temporary folder, loading books as the window's code
// paths do (the current file set first).
struct ArchiveReader {
    ArchiveReader()
    {
        rt::SetProgramFolder(QUIRELLE_BIN_DIR);
        user.AcknowledgeMessages(true);
        ResetReaderOptions();
        Options().TempFolder = temp.path();
        reader::SetProgramCommandLine("");
        clsRecentFiles::Instance().ClearRecentFileList();
    }
    ~ArchiveReader()
    {
        reader::ReleaseHeldMember();
        clsRecentFiles::Instance().ClearRecentFileList();
        ResetReaderOptions();
    }
    // Loads the book at path; answers the file the recent list took for it.
    std::string Load(const std::string& path)
    {
        window.currentFile = path;
        reader::LoadFile(state, window, path);
        return NewestInHistory();
    }
    int Tidy() { return reader::RemoveStaleSaveFiles({}, temp.path()); }

    ScriptedInteraction user;
    TempDir dir, temp;
    reader::ReaderState state;
    FakeReaderWindow window;
};

// Opening the same member of the same archive again, by any code path (the
// archive again, at the next start, from History), finds the one folder made
// for it: the same path and one History entry, with the copy in it replaced
// by the member as the archive holds it now.
TEST(TidyRule, AMemberOpenedAgainKeepsItsOneFolderAndOneHistoryEntry)
{
    ArchiveReader reader;
    const std::string zip = reader.dir.file("novel.zip");
    MakeZip(zip, {{"novel.txt", "The first edition."}});
    const std::string first = reader.Load(zip);
    ASSERT_TRUE(reader.window.bookLoaded);
    EXPECT_EQ(NameOf(first), "novel.txt");
    // The reader ends and starts again on its last book.
    reader::ReleaseHeldMember();
    EXPECT_EQ(reader.Tidy(), 0) << "History names it";
    EXPECT_EQ(reader.Load(zip), first);
    EXPECT_EQ(reader.Load(first), first) << "from History";
    MakeZip(zip, {{"novel.txt", "The second edition."}});
    EXPECT_EQ(reader.Load(zip), first);
    EXPECT_EQ(ReadBytes(first), "The second edition.");
    EXPECT_NE(reader.window.bookText.find("The second edition."), std::string::npos);
    EXPECT_EQ(History(), std::vector<std::string>{first});
    EXPECT_EQ(FoldersIn(reader.temp.path()), QStringList{QString::fromStdString(NameOf(FolderOf(first)))});
    EXPECT_EQ(FilesIn(FolderOf(first)), QStringList({".quirelle-folder", "novel.txt"}))
        << "its record and its copy, nothing else";
}

// A member whose book is refused opens nothing: the open book keeps its
// folder and the reader's hold on it, and no tidy of the refused load takes
// it, even when History no longer names it.
TEST(TidyRule, ARefusedMemberLeavesTheOpenBooksFolderHeld)
{
    ArchiveReader reader;
    MakeZip(reader.dir.file("a.zip"), {{"book.txt", "The open book."}});
    MakeZip(reader.dir.file("bad.zip"), {{"empty.htm", "<html></html>"}});
    const std::string open = reader.Load(reader.dir.file("a.zip"));
    ASSERT_EQ(ReadBytes(open), "The open book.");
    clsRecentFiles::Instance().ClearRecentFileList();
    reader.Load(reader.dir.file("bad.zip"));
    EXPECT_EQ(reader.user.MessagesSince(0), std::vector<std::string>{"empty.htm has no text to show."});
    EXPECT_NE(reader.window.bookText.find("The open book."), std::string::npos);
    EXPECT_EQ(ReadBytes(open), "The open book.");
    EXPECT_FALSE(OtherProcessHolding(FolderOf(open), LOCK_EX).held()) << "the reader still holds it";
    reader.Tidy();
    EXPECT_EQ(ReadBytes(open), "The open book.");
}

// A book whose History entry another program's lock kept out of the file
// is in History all the same: the tidy after the next book keeps its folder,
// and the entry written then opens its copy.
TEST(TidyRule, AMemberKeptOutOfTheFileByAnotherProgramsLockKeepsItsFolder)
{
    ArchiveReader reader;
    MakeZip(reader.dir.file("a.zip"), {{"a.txt", "The first book."}});
    MakeZip(reader.dir.file("b.zip"), {{"b.txt", "The second book."}});
    MakeZip(reader.dir.file("c.zip"), {{"c.txt", "The third book."}});
    reader.Load(reader.dir.file("a.zip"));
    std::string kept;
    {
        FakeClock clock; // the wait for the lock takes no time
        HeldLock other(rt::DataFolder());
        reader.Load(reader.dir.file("b.zip"));
    }
    // This reader's list shows the book kept back as its newest entry.
    clsRecentFiles& own = clsRecentFiles::Instance();
    ASSERT_TRUE(own.KeepsBooksBack());
    own.LoadRecentFilelist();
    for (const std::string& entry : own.RecentFiles())
        kept = entry;
    ASSERT_EQ(ReadBytes(kept), "The second book.");
    const std::string third = reader.Load(reader.dir.file("c.zip"));
    EXPECT_EQ(NameOf(third), "c.txt");
    const std::vector<std::string> history = History();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[1], kept);
    EXPECT_EQ(ReadBytes(kept), "The second book.");
}

// The temporary folder may serve the readers of several data folders: a
// folder of ours goes only once the data folder its record names neither
// lists it in History nor opens it as its last book, whichever data folder's
// reader tidies.
TEST(TidyRule, AFolderOfAnotherDataFolderGoesOnlyWhenThatFolderNoLongerOpensIt)
{
    TempDir temp, otherHome;
    const auto make = [&](const std::string& home, const std::string& member) {
        rt::ReadingHold hold;
        const std::string folder =
            rt::HeldFolderFor(temp.path(), {home, "/books/" + member + ".zip", member}, hold);
        WriteBytes(folder + "/" + member, "a copy");
        return folder + "/" + member;
    };
    const std::string inHistory = make(otherHome.path(), "history.txt");
    const std::string last = make(otherHome.path(), "last.txt");
    const std::string forgotten = make(otherHome.path(), "forgotten.txt");
    const std::string ofNoFolder = make(otherHome.path() + "/gone", "gone.txt");
    // A data folder gone for good: its copy has waited past the limit.
    AgeBy(FolderOf(ofNoFolder), reader::kUnreachableDataFolderKeepDays + 1);
    WriteBytes(otherHome.file("recent.txt"), inHistory + "\r\n");
    WriteBytes(otherHome.file("Quirelle.ini"), "LASTUSEDFILE," + last + "\r\n");
    ASSERT_NE(rt::DataFolder(), otherHome.path());
    EXPECT_EQ(reader::RemoveStaleSaveFiles({}, temp.path()), 2);
    EXPECT_TRUE(Exists(inHistory));
    EXPECT_TRUE(Exists(last));
    EXPECT_FALSE(Exists(FolderOf(forgotten)));
    EXPECT_FALSE(Exists(FolderOf(ofNoFolder)));
    WriteBytes(otherHome.file("recent.txt"), "");
    EXPECT_EQ(reader::RemoveStaleSaveFiles({}, temp.path()), 1);
    EXPECT_FALSE(Exists(FolderOf(inHistory)));
    EXPECT_TRUE(Exists(last));
}

} // namespace

namespace {


// A data folder that cannot be reached (a portable copy on a disk that is not
// mounted) cannot say whether its History names a copy: its copies stay
// while they are younger than the days the tidy names, and go after; a data
// folder that is there and names nothing takes its copies at once.
TEST(TidyRule, TheCopiesOfADataFolderOutOfReachWaitForItForALimitedTime)
{
    TempDir temp, otherHome;
    const std::string unmounted = otherHome.path() + "/unmounted disk/Quirelle";
    struct Row {
        const char* what;
        std::string dataFolder;
        double ageDays;
        bool stays;
    } rows[] = {
        {"out of reach, used lately", unmounted, 3, true},
        {"out of reach, used just inside the limit", unmounted, reader::kUnreachableDataFolderKeepDays - 1, true},
        {"out of reach, unused past the limit", unmounted, reader::kUnreachableDataFolderKeepDays + 1, false},
        {"there, naming nothing", otherHome.path(), 0, false},
    };
    std::vector<std::string> copies;
    int member = 0;
    for (const Row& row : rows) {
        const std::string name = "book" + std::to_string(++member) + ".txt";
        rt::ReadingHold hold;
        const std::string folder = rt::HeldFolderFor(temp.path(), {row.dataFolder, "/books/b.zip", name}, hold);
        ASSERT_FALSE(folder.empty());
        WriteBytes(folder + "/" + name, "a copy");
        AgeBy(folder, row.ageDays);
        copies.push_back(folder + "/" + name);
    }
    reader::RemoveStaleSaveFiles({}, temp.path());
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(Exists(copies[i]), rows[i].stays) << rows[i].what;
}

// Opening a member's copy again, from History, marks its folder used now, so
// a reader that cannot reach this data folder counts its time from there.
TEST(TidyRule, OpeningAMembersCopyMarksItsFolderUsed)
{
    ArchiveReader reader;
    const std::string zip = reader.dir.file("novel.zip");
    MakeZip(zip, {{"novel.txt", "A book read now and then."}});
    const std::string copy = reader.Load(zip);
    ASSERT_TRUE(reader.window.bookLoaded);
    reader::ReleaseHeldMember();
    AgeBy(FolderOf(copy), reader::kUnreachableDataFolderKeepDays + 5);
    EXPECT_EQ(reader.Load(copy), copy) << "from History";
    struct stat st {};
    ASSERT_EQ(::stat(FolderOf(copy).c_str(), &st), 0);
    EXPECT_LT(time(nullptr) - st.st_mtime, 3600);
}

} // namespace
