// A file read a piece at a time: its bytes in order, with the stamp of the
// file as it stood, or nothing when the read was stopped, the file changed
// while it was read, or the name leads to no regular file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include <atomic>
#include "platform/RtError.h"
#include "platform/WorkAhead.h"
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

// A long file (from two megabytes) is read in pieces side by side; the bytes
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
        const std::atomic<bool> stop{true};
        EXPECT_TRUE(rt::ReadRegularFile(fd, 0, size, 0, &stop).empty()) << size;
        EXPECT_FALSE(rt::ReadStampedFile(path, 0, &stop)) << size;
        ::close(fd);
    }
}

// A file read ahead is what the next whole read of that very file takes, once;
// a read of another file leaves it, a second read ahead of the same file keeps
// the first, and a file changed since, a read that asks more room behind the
// bytes, or a read ahead dropped reads the file anew.
TEST(FileSystem, AFileReadAheadIsTakenByTheWholeReadOfThatFileWhileUnchanged)
{
    if (rt::UsableProcessors() < 2)
        GTEST_SKIP() << "nothing is read ahead on one processor";
    const BookAndOther files(3 * 1024 * 1024 + 7, 11);
    const std::string& path = files.path;
    const std::string& other = files.other;
    const std::string& bytes = files.bytes;
    auto readAll = [](const std::string& name, size_t room) {
        const int n = rt::FreeFile();
        rt::Open(n, name, rt::OpenMode::Binary);
        std::string read = rt::ReadAll(n, room);
        rt::Close(n);
        return read;
    };
    auto take = [](const std::string& name, size_t room) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        std::optional<std::string> taken = rt::TakeFileAhead(fd, room);
        ::close(fd);
        return taken;
    };

    rt::ReadFileAhead(path, 100);
    EXPECT_EQ(readAll(other, 0), "other");
    EXPECT_FALSE(take(other, 0));
    const std::optional<std::string> taken = take(path, 100);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(*taken == bytes);
    EXPECT_GE(taken->capacity(), bytes.size() + 100);
    EXPECT_FALSE(take(path, 0)) << "taken once";

    rt::ReadFileAhead(path, 100);
    rt::ReadFileAhead(path, 0);
    EXPECT_TRUE(take(path, 100)) << "the first read ahead, with its room, is kept";

    // The file's whole read takes it.
    rt::ReadFileAhead(path, 0);
    EXPECT_TRUE(readAll(path, 0) == bytes);
    EXPECT_FALSE(take(path, 0));

    // More room asked than read with: read anew.
    rt::ReadFileAhead(path, 0);
    EXPECT_FALSE(take(path, 50));

    // Changed since: read anew.
    rt::ReadFileAhead(path, 0);
    const std::string changed = bytes + "!";
    WriteBytes(path, changed);
    EXPECT_TRUE(readAll(path, 0) == changed);

    rt::ReadFileAhead(path, 0);
    rt::DropFileAhead();
    EXPECT_FALSE(take(path, 0));
    EXPECT_TRUE(readAll(path, 0) == changed);
}

// A file the program can make again is replaced whole, and nothing of the
// write stays beside it; where it cannot be written the old one stays as it
// was and the failure is raised.
TEST(FileSystem, ARemakeableFileIsReplacedWholeOrNotAtAll)
{
    TempDir dir;
    const std::string path = dir.file("table.layout");
    WriteBytes(path, "old record");
    const std::string record(300000, 'r');
    rt::ReplaceRemakeableFile(path, record);
    EXPECT_TRUE(ReadBytes(path) == record);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"table.layout"});

    struct Case {
        const char* what;
        std::string name;
    } const cases[] = {
        {"a folder that is not there", dir.file("gone/table.layout")},
        {"a folder in the file's place", dir.file("folder")},
    };
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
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
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"table.layout"});
}

} // namespace
