#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include "support/TempDir.h"
#include "files/cSharedFileSubs.h"

namespace {

constexpr std::int64_t k4GiB = 4294967296LL;

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

TEST(Blocks, ReadsAndWritesPastFourGiBInASparseFile)
{
    TempDir dir;
    const std::string path = dir.file("big.bin");
    WriteBytes(path, "head");
    cSharedFileSubs& fs = cSharedFileSubs::Instance();

    std::int32_t handle = 0;
    std::int64_t size = -1;
    fs.API_OpenFile(path, handle, size);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(size, 4);

    // Lengthening to 5,000,000,000 bytes makes a sparse file of that size.
    fs.API_SetEndOfFile(handle, 5000000000LL);
    fs.API_FileSize(handle, size);
    EXPECT_EQ(size, 5000000000LL);
    fs.API_SetEndOfFile(handle, 7000000000LL);

    // Positions whose low half is 0, and whose low half reads as negative.
    const std::vector<std::int64_t> positions = {k4GiB, 3000000000LL, k4GiB + 2147483648LL, 6999999990LL};
    for (std::int64_t pos : positions) {
        std::vector<unsigned char> data = Bytes("0123456789");
        std::int32_t block = 10;
        fs.API_WriteFile(handle, pos, block, data);
        EXPECT_EQ(block, 10) << pos;
        std::vector<unsigned char> back(10, 'x');
        block = 10;
        fs.API_ReadFile(handle, pos, block, back);
        EXPECT_EQ(block, 10) << pos;
        EXPECT_EQ(std::string(back.begin(), back.end()), "0123456789") << pos;
    }
    // The hole between reads as zero bytes.
    std::vector<unsigned char> hole(4, 'x');
    std::int32_t block = 4;
    fs.API_ReadFile(handle, k4GiB - 100, block, hole);
    EXPECT_EQ(hole, std::vector<unsigned char>(4, 0));

    // Near the end only what is there comes back; past it nothing, data untouched.
    std::vector<unsigned char> tail(20, 'x');
    block = 20;
    fs.API_ReadFile(handle, 6999999995LL, block, tail);
    EXPECT_EQ(block, 5);
    EXPECT_EQ(std::string(tail.begin(), tail.begin() + 5), "56789");
    std::vector<unsigned char> past(3, 'x');
    block = 3;
    fs.API_ReadFile(handle, 8000000000LL, block, past);
    EXPECT_EQ(block, 0);
    EXPECT_EQ(past, Bytes("xxx"));

    // Writing past the end lengthens the file.
    std::vector<unsigned char> more = Bytes("end");
    block = 3;
    fs.API_WriteFile(handle, 7000000000LL + 7, block, more);
    fs.API_FileSize(handle, size);
    EXPECT_EQ(size, 7000000010LL);

    // A block is never taken beyond the array's elements.
    std::vector<unsigned char> small(2, 'x');
    block = 100;
    fs.API_ReadFile(handle, 0, block, small);
    EXPECT_EQ(block, 2);
    EXPECT_EQ(small, Bytes("he"));

    fs.API_SetEndOfFile(handle, 0);
    fs.API_FileSize(handle, size);
    EXPECT_EQ(size, 0);
    fs.API_CloseFile(handle);

    // A closed or made-up handle reads, writes and measures nothing.
    block = 2;
    fs.API_ReadFile(handle, 0, block, small);
    EXPECT_EQ(block, 0);
    fs.API_FileSize(handle, size);
    EXPECT_EQ(size, 0);
}

TEST(Blocks, MissingFilesAndShortNames)
{
    TempDir dir;
    cSharedFileSubs& fs = cSharedFileSubs::Instance();
    std::int32_t handle = 0;
    std::int64_t size = 0;
    fs.API_OpenFile(dir.file("missing.bin"), handle, size);
    EXPECT_EQ(handle, -1);
    fs.API_OpenFile(dir.path(), handle, size); // a folder is no file
    EXPECT_EQ(handle, -1);

    WriteBytes(dir.file("a long name.txt"), "x");
    EXPECT_EQ(fs.GetShortName(dir.file("a long name.txt")), dir.file("a long name.txt"));
    EXPECT_EQ(fs.GetShortName(dir.file("missing.bin")), "");
}

TEST(Blocks, DiskSpaceInThousandsOfBytes)
{
    TempDir dir;
    cSharedFileSubs& fs = cSharedFileSubs::Instance();
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(dir.path().c_str(), &vfs), 0);
    const double size = fs.DiskSize(dir.path());
    const double free = fs.DiskFree(dir.path());
    EXPECT_DOUBLE_EQ(size, static_cast<double>(vfs.f_blocks) * vfs.f_frsize / 1000.0);
    // Free space moves with other processes; it is the total free, not the caller's share.
    EXPECT_NEAR(free, static_cast<double>(vfs.f_bfree) * vfs.f_frsize / 1000.0, 100000.0);
    EXPECT_GE(free * 1000.0, static_cast<double>(vfs.f_bavail) * vfs.f_frsize - 1e8);
    EXPECT_GT(size, 0);
    // Drive letters and missing folders name no disk: the counts stay 0.
    EXPECT_EQ(fs.DiskFree("C:"), 0);
    EXPECT_EQ(fs.DiskSize(dir.file("nowhere")), 0);
    EXPECT_EQ(fs.VolumeLabel(dir.file("nowhere")), "");
}
