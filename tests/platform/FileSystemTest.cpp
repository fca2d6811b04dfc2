// A file read a piece at a time: its bytes in order, with the stamp of the
// file as it stood, or nothing when the read was stopped, the file changed
// while it was read, or the name leads to no regular file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/FileReadAhead.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/ParallelFor.h"
#include "platform/Processors.h"
#include "platform/RtError.h"
#include "support/HeldRead.h"
#include "support/MemoryMaps.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

// A book of size random bytes (the same for the same seed) and a short
// other file beside it.
struct BookAndOther {
    BookAndOther(size_t size, unsigned seed) : bytes(size, '\0')
    {
        std::mt19937 random(seed);
        for (char& c : bytes)
            c = static_cast<char>(random());
        WriteBytes(path, bytes);
        WriteBytes(other, "other");
    }
    TempDir dir;
    std::string path = dir.file("book.bin");
    std::string other = dir.file("other.bin");
    std::string bytes;
};

// A long file (from two megabytes) is read a piece at a time; the bytes
// must come whole and in place, from any offset, and a file shorter than asked
// gives what it holds.
TEST(FileSystem, ALongFileReadsWholeFromAnyOffset)
{
    TempDir dir;
    const std::string path = dir.file("long.txt");
    std::mt19937 random(7);
    constexpr size_t kMB = 1024 * 1024;
    for (const size_t size : {2 * kMB - 1, 2 * kMB, 3 * kMB + 7, rt::kLongText, rt::kLongText + 3 * kMB + 7,
                              3 * rt::kLongText + 1}) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        WriteBytes(path, bytes);

        const std::optional<rt::StampedBytes> whole = rt::ReadStampedFile(path);
        ASSERT_TRUE(whole) << size;
        EXPECT_TRUE(whole->Bytes == bytes) << size;
        EXPECT_EQ(whole->Stamp, rt::StampOf(path));

        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        for (const long at : {0L, 1L, 4097L}) {
            const std::string tail = rt::ReadRegularFile(fd, at, size - static_cast<size_t>(at), 0);
            EXPECT_TRUE(tail == std::string_view(bytes).substr(static_cast<size_t>(at))) << size << " from " << at;
        }
        // Asked for more than the file holds: what it holds.
        const std::string all = rt::ReadRegularFile(fd, 0, size + 5 * 1024 * 1024, 0);
        EXPECT_TRUE(all == bytes) << size;
        // Stopped: it reads no further.
        const auto stop = [] { return true; };
        EXPECT_TRUE(rt::ReadRegularFile(fd, 0, size, 0, stop).empty()) << size;
        EXPECT_FALSE(rt::ReadStampedFile(path, 0, stop)) << size;
        ::close(fd);
    }
}

// A read stopped after its first piece has written nothing of its text's
// memory behind that piece, so that a stop is not held up by the rest of a
// large file's length: here a file asked for at 64 MB, stopped after 4.
TEST(FileSystem, AStoppedReadWritesNothingBehindItsLastPiece)
{
    const BookAndOther files(8 * 1024 * 1024 + 1, 13);
    const int fd = ::open(files.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    constexpr size_t kMB = 1024 * 1024;
    int asked = 0;
    const std::string read = rt::ReadRegularFile(fd, 0, 64 * kMB, 0, [&] { return ++asked > 1; });
    ::close(fd);
    EXPECT_EQ(read.size(), 4 * kMB);
    EXPECT_TRUE(read == std::string_view(files.bytes).substr(0, read.size()));
    // From a huge page behind the piece read to the end of the length asked for.
    const PagesPresent behind = PagesPresentIn(read.data() + 6 * kMB, 58 * kMB);
    if (behind.present < 0)
        GTEST_SKIP() << "this system does not tell which pages are present";
    EXPECT_EQ(behind.present, 0) << "of " << behind.pages;
}

// A file read ahead is what its loader's whole read of that very file takes,
// once; a read of another file leaves it, a read moved to another owner is
// the same read, a whole read through the file table reads the file itself
// and leaves the read to its owner, and a file changed since, a read that asks
// more capacity behind the bytes, or a read ahead cancelled reads the file
// anew.
TEST(FileSystem, AFileReadAheadIsTakenByTheWholeReadOfThatFileWhileUnchanged)
{
    if (rt::UsableProcessors() < 2)
        GTEST_SKIP() << "nothing is read ahead on one processor";
    const BookAndOther files(3 * 1024 * 1024 + 7, 11);
    const std::string& path = files.path;
    const std::string& other = files.other;
    const std::string& bytes = files.bytes;
    auto readAll = [](const std::string& name, size_t capacity) {
        const int n = rt::FreeFile();
        rt::Open(n, name, rt::OpenMode::Binary);
        std::string read = rt::ReadAll(n, capacity);
        rt::Close(n);
        return read;
    };
    // What a loader reads: the bytes read ahead where they serve, else the file.
    auto load = [&](rt::FileReadAhead ahead) {
        std::optional<std::string> taken = ahead.Take(path, 0);
        return taken ? std::move(*taken) : readAll(path, 0);
    };

    rt::FileReadAhead ahead = rt::FileReadAhead::Start(path, 100);
    EXPECT_EQ(readAll(other, 0), "other");
    EXPECT_FALSE(rt::FileReadAhead::Start(path, 100).Take(other, 0));
    const std::optional<std::string> taken = ahead.Take(path, 100);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(*taken == bytes);
    EXPECT_GE(taken->capacity(), bytes.size() + 100);
    EXPECT_FALSE(ahead.Take(path, 0)) << "taken once";

    ahead = rt::FileReadAhead::Start(path, 100);
    rt::FileReadAhead moved = std::move(ahead);
    EXPECT_FALSE(ahead);
    EXPECT_TRUE(moved.Take(path, 100)) << "the first read ahead, with its capacity, is kept";

    // The file table's whole read reads the file; the read ahead stays its owner's.
    ahead = rt::FileReadAhead::Start(path, 0);
    EXPECT_TRUE(readAll(path, 0) == bytes);
    const std::optional<std::string> kept = ahead.Take(path, 0);
    EXPECT_TRUE(kept && *kept == bytes);

    // More capacity asked than read with: read anew.
    ahead = rt::FileReadAhead::Start(path, 0);
    EXPECT_FALSE(ahead.Take(path, 50));

    // Changed since: read anew.
    ahead = rt::FileReadAhead::Start(path, 0);
    const std::string changed = bytes + "!";
    WriteBytes(path, changed);
    EXPECT_TRUE(load(std::move(ahead)) == changed);

    ahead = rt::FileReadAhead::Start(path, 0);
    ahead.Cancel();
    EXPECT_FALSE(ahead.Take(path, 0));
    EXPECT_TRUE(load(std::move(ahead)) == changed);
}

// A read ahead stops at its next piece once it is cancelled, whatever ends
// it: a cancel, its owner's end, another read moved over it, or a take that
// asks more capacity than it was started with.
TEST(FileSystem, AReadAheadEndsAtItsNextPieceOnceCancelled)
{
    if (rt::UsableProcessors() < 2)
        GTEST_SKIP() << "nothing is read ahead on one processor";
    const BookAndOther files(8 * 1024 * 1024 + 1, 12);
    const struct {
        const char* what;
        std::function<void(rt::FileReadAhead&)> end;
    } cases[] = {
        {"a cancel", [](rt::FileReadAhead& read) { read.Cancel(); }},
        {"its owner's end", [](rt::FileReadAhead& read) { rt::FileReadAhead owner = std::move(read); }},
        {"another read moved over it", [](rt::FileReadAhead& read) { read = rt::FileReadAhead(); }},
        {"a take asking more capacity", [&](rt::FileReadAhead& read) { EXPECT_FALSE(read.Take(files.path, 1)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldRead held(files.path);
        c.end(held.read);
        EXPECT_FALSE(held.read);
        EXPECT_TRUE(held.future.isCanceled());
        EXPECT_EQ(held.Finish(), 2) << "the third piece was never begun";
    }
}

// A file the program can make again is replaced whole, and nothing of the
// write stays beside it; where it cannot be written the old one stays as it
// was and the failure is raised.
TEST(FileSystem, ARemakeableFileIsReplacedWholeOrNotAtAll)
{
    // A kept record in a folder of the data folder, where records are kept.
    DataDir data;
    const std::string folder = data.file("Layouts");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const auto in = [&](const std::string& name) { return folder + "/" + name; };
    // A kept record's name: a hash, then its ending.
    const std::string recordName = "0123456789abcdef0123456789abcdef.layout";
    const std::string path = in(recordName);
    WriteBytes(path, "old record");
    const std::string record(300000, 'r');
    rt::ReplaceRemakeableFile(path, record);
    EXPECT_TRUE(ReadBytes(path) == record);
    EXPECT_EQ(FilesIn(folder), QStringList{QString::fromStdString(recordName)});

    struct Case {
        const char* what;
        std::string name;
    } const cases[] = {
        {"a folder that is not there", in("gone/" + recordName)},
        {"a folder in the file's place", in("fedcba9876543210fedcba9876543210.layout")},
    };
    ASSERT_EQ(::mkdir(in("fedcba9876543210fedcba9876543210.layout").c_str(), 0755), 0);
    for (const Case& c : cases) {
        int raised = 0;
        try {
            rt::ReplaceRemakeableFile(c.name, "new");
        } catch (const rt::RtError& e) {
            raised = e.number();
        }
        EXPECT_EQ(raised, rt::errPathFileAccess) << c.what;
    }
    EXPECT_TRUE(ReadBytes(path) == record);
    EXPECT_EQ(FilesIn(folder), QStringList{QString::fromStdString(recordName)});
}

} // namespace
