// Zip members as the reader, the library and the catalogue browser use them.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "formats/cSHAREDUnzip2.h"
#include "formats/mSHAREDUnzip2.h"
#include "platform/Archive.h"
#include "platform/RtError.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "support/BookLimits.h"
#include "support/Fixtures.h"
#include "support/Lists.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

TEST(ZipAccess, ListsFileNamesWithoutFolders)
{
    rt::Collection<std::string> names;
    mSHAREDUnzip2::ListZipContents(FixturePath("archives/test_read_format_zip.zip"), names);
    EXPECT_EQ(Items(names), (std::vector<std::string>{"file1", "file2"}));
    EXPECT_EQ(names.Item("I2"), "file2");

    TempDir dir;
    WriteBytes(dir.file("broken.zip"), "PK\x03\x04 and then nothing useful");
    rt::Collection<std::string> none;
    none.Add("kept");
    mSHAREDUnzip2::ListZipContents(dir.file("broken.zip"), none);
    mSHAREDUnzip2::ListZipContents(dir.file("missing.zip"), none);
    EXPECT_EQ(Items(none), std::vector<std::string>{"kept"});
}

// How a listing ended, as the reader's archive step tells an archive it
// cannot read from an empty one.
TEST(ZipAccess, ListingSaysHowItEnded)
{
    TempDir dir;
    MakeZip(dir.file("empty.zip"), {});
    MakeZip(dir.file("two.zip"), {{"a.txt", std::string(3000, 'a')}, {"b.txt", std::string(3000, 'b')}},
            {.password = "", .stored = true});
    // Cut inside the first member's contents: its header was read, nothing after it.
    const std::string whole = ReadBytes(dir.file("two.zip"));
    WriteBytes(dir.file("truncated.zip"), whole.substr(0, whole.size() / 4));
    WriteBytes(dir.file("noise.zip"), std::string("\x93\x11\xfe\x00random bytes, no archive\x7f", 29));
    WriteBytes(dir.file("nothing.zip"), "");
    struct Case {
        const char* file;
        long result;
        std::vector<std::string> names;
    } cases[] = {
        {"two.zip", 0, {"a.txt", "b.txt"}},
        {"empty.zip", 0, {}},
        {"missing.zip", 9, {}},
        {"noise.zip", 9, {}},
        {"nothing.zip", 9, {}},
        {"truncated.zip", 2, {"a.txt"}},
    };
    for (const Case& c : cases) {
        rt::Collection<std::string> names;
        EXPECT_EQ(mSHAREDUnzip2::ListZipContents(dir.file(c.file), names), c.result) << c.file;
        EXPECT_EQ(Items(names), c.names) << c.file;
        cSHAREDUnzip2 zip;
        zip.Zipfile(dir.file(c.file));
        EXPECT_EQ(zip.Directory(), c.result) << c.file;
    }
}

// The cancel request comes once a member, with its stored name; a cancel ends
// the listing there and keeps what was read.
TEST(ZipAccess, CancelRequestEndsTheListing)
{
    TempDir dir;
    MakeZip(dir.file("five.zip"), {{ZipItem::Folder, "d/", ""}, {"d/1.txt", "1"}, {"2.txt", "2"},
                                   {"3.txt", "3"}, {"4.txt", "4"}});
    std::vector<std::string> asked;
    rt::Collection<std::string> names;
    const long result = mSHAREDUnzip2::ListZipContents(dir.file("five.zip"), names,
                                                       [&](const std::string& member, bool& cancel) {
                                                           asked.push_back(member);
                                                           cancel = member == "2.txt";
                                                       });
    EXPECT_EQ(result, 80);
    EXPECT_EQ(asked, (std::vector<std::string>{"d/", "d/1.txt", "2.txt"}));
    EXPECT_EQ(Items(names), (std::vector<std::string>{"1.txt", "2.txt"}));

    asked.clear();
    rt::Collection<std::string> all;
    EXPECT_EQ(mSHAREDUnzip2::ListZipContents(dir.file("five.zip"), all,
                                             [&](const std::string& member, bool&) { asked.push_back(member); }),
              0);
    EXPECT_EQ(asked.size(), 5u);
    EXPECT_EQ(all.Count(), 4);
}

TEST(ZipAccess, DirectoryGivesNameFolderAndSize)
{
    TempDir dir;
    MakeZip(dir.file("a.zip"), {{ZipItem::Folder, "books/", ""},
                                {"books/old/tale.txt", "Once upon a time"},
                                {"/rooted.txt", "r"}});
    cSHAREDUnzip2 zip;
    zip.Zipfile(dir.file("a.zip"));
    EXPECT_EQ(zip.Directory(), 0);
    ASSERT_EQ(zip.FileCount(), 2);
    EXPECT_EQ(zip.Filename(1), "tale.txt");
    EXPECT_EQ(zip.FileDirectory(1), "books/old");
    EXPECT_EQ(zip.FileSize(1), 16);
    EXPECT_TRUE(zip.FileSelected(1));
    EXPECT_FALSE(zip.FileEncrypted(1));
    EXPECT_EQ(zip.Filename(2), "rooted.txt");
    EXPECT_EQ(zip.FileDirectory(2), "");
    EXPECT_THROW(zip.Filename(0), rt::RtError);
    EXPECT_THROW(zip.Filename(3), rt::RtError);
    zip.Zipfile(dir.file("a.zip"));
    EXPECT_EQ(zip.FileCount(), 0);
}

TEST(ZipAccess, DirectoryGivesCrcAndPackedSizeFromTheArchive)
{
    struct Member {
        const char* name;
        long long size;
        long factor;      // the packed size as a percentage of the size
        long long packed; // factor x size / 100
        long crc;
    };
    auto check = [](const std::string& archive, const std::vector<Member>& expected) {
        SCOPED_TRACE(archive);
        cSHAREDUnzip2 zip;
        zip.Zipfile(archive);
        zip.Directory();
        ASSERT_EQ(zip.FileCount(), static_cast<long>(expected.size()));
        for (long i = 1; i <= zip.FileCount(); ++i) {
            const Member& m = expected[static_cast<size_t>(i - 1)];
            EXPECT_EQ(zip.Filename(i), m.name);
            EXPECT_EQ(zip.FileSize(i), m.size) << m.name;
            EXPECT_EQ(zip.FileCompressionRatio(i), m.factor) << m.name;
            EXPECT_EQ(zip.FilePackedSize(i), m.packed) << m.name;
            EXPECT_EQ(zip.FileCRC(i), m.crc) << m.name;
        }
    };
    // A zip this project did not write: 18 bytes packed into 10 each; the CRC
    // of file2 is wrong on purpose and is given as the archive stores it.
    check(FixturePath("archives/test_read_format_zip.zip"),
          {{"file1", 18, 56, 10, 0x3D66373A}, {"file2", 18, 56, 10, 0x78787878}});

    // Stored members keep their size; a name that stands twice keeps the
    // values of each of its members; "123456789" has the CRC-32 check value.
    TempDir dir;
    MakeZip(dir.file("stored.zip"),
            {{"check.txt", "123456789"}, {"same.txt", "one"}, {"same.txt", "two!"}, {"empty.txt", ""}},
            {.password = "", .stored = true});
    check(dir.file("stored.zip"), {{"check.txt", 9, 100, 9, 0xCBF43926},
                                   {"same.txt", 3, 100, 3, 0x7A6C86F1},
                                   {"same.txt", 4, 100, 4, 0x3AABF134},
                                   {"empty.txt", 0, 0, 0, 0}});

    // A deflated member far smaller than its text.
    MakeZip(dir.file("deflated.zip"), {{"xs.txt", std::string(20000, 'x')}});
    cSHAREDUnzip2 zip;
    zip.Zipfile(dir.file("deflated.zip"));
    zip.Directory();
    ASSERT_EQ(zip.FileCount(), 1);
    EXPECT_EQ(zip.FileCRC(1), 0x41654703);
    EXPECT_LE(zip.FileCompressionRatio(1), 1);
    EXPECT_EQ(zip.FilePackedSize(1), zip.FileCompressionRatio(1) * 200);
}

TEST(ZipAccess, SpecificMemberFoundByItsFileNameAndWrittenFlat)
{
    TempDir dir;
    MakeZip(dir.file("a.zip"), {{"one/book.txt", "first"},
                                {"two/book.txt", "second"},
                                {"other.htm", "<p>"}});
    const std::string out = dir.file("tmp/new");
    // Both members match; the later one is the one written.
    rt::archive::Placement placed;
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(dir.file("a.zip"), out, "BOOK.txt ", {}, nullptr, &placed), 0);
    EXPECT_EQ(FilesIn(out).size(), 1);
    EXPECT_EQ(ReadBytes(out + "/book.txt"), "second");
    EXPECT_EQ(placed.path, out + "/book.txt");

    // A file of that name in a folder that is not ours stays: the member
    // takes its name only while it is free.
    MakeZip(dir.file("b.zip"), {{"book.txt", "third"}});
    mSHAREDUnzip2::UnzipSpecificFile(dir.file("b.zip"), out, "book.txt");
    EXPECT_EQ(ReadBytes(out + "/book.txt"), "second");
    EXPECT_EQ(FilesIn(out).size(), 1);

    // In the folder of ours that the caller holds, an earlier copy of that
    // name is replaced, whole.
    rt::ReadingHold hold;
    const std::string ours = rt::MakeOwnedFolder(dir.path(), {dir.path(), dir.file("b.zip"), "book.txt"}, hold);
    ASSERT_FALSE(ours.empty());
    WriteBytes(ours + "/book.txt", "an earlier copy");
    placed = {};
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(dir.file("b.zip"), ours, "book.txt", {}, nullptr, &placed, hold.fd()),
              0);
    EXPECT_EQ(placed.path, ours + "/book.txt");
    EXPECT_EQ(ReadBytes(ours + "/book.txt"), "third");

    const std::string none = dir.file("none");
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(dir.file("a.zip"), none, "missing.txt"), 0);
    EXPECT_TRUE(FilesIn(none).isEmpty());
}

TEST(ZipAccess, UnzipWithEmptyTableTakesEverything)
{
    TempDir dir;
    MakeZip(dir.file("a.zip"), {{"a/b.txt", "b"}, {"c.txt", "c"}});
    cSHAREDUnzip2 zip;
    zip.Zipfile(dir.file("a.zip"));
    zip.UnzipFolder(dir.file("save"));
    zip.UseFolderNames(true);
    EXPECT_EQ(zip.Unzip(), 0);
    EXPECT_EQ(ReadBytes(dir.file("save/a/b.txt")), "b");
    EXPECT_EQ(ReadBytes(dir.file("save/c.txt")), "c");

    cSHAREDUnzip2 nothing;
    EXPECT_EQ(nothing.Unzip(), 0); // no archive named
}

TEST(ZipAccess, SelectionDecidesWhatIsWritten)
{
    TempDir dir;
    MakeZip(dir.file("a.zip"), {{"x.txt", "x"}, {"y.txt", "y"}});
    cSHAREDUnzip2 zip;
    zip.Zipfile(dir.file("a.zip"));
    zip.UnzipFolder(dir.file("out"));
    zip.Directory();
    zip.FileSelected(1, false);
    EXPECT_EQ(zip.Unzip(), 0);
    EXPECT_EQ(FilesIn(dir.file("out")), QStringList{"y.txt"});
    zip.FileSelected(2, false);
    EXPECT_EQ(zip.Unzip(), 0);
    EXPECT_EQ(FilesIn(dir.file("out")), QStringList{"y.txt"});
}

TEST(ZipAccess, FailuresGiveNonZeroResults)
{
    TempDir dir;
    MakeZip(dir.file("secret.zip"), {{"s.txt", "words"}}, {.password = "pw"});
    MakeZip(dir.file("bad.zip"), {{"../s.txt", "words"}});
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(dir.file("secret.zip"), dir.file("o1"), "s.txt"), 82);
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(dir.file("bad.zip"), dir.file("o2"), "s.txt"), 1);
    EXPECT_TRUE(FilesIn(dir.file("o1")).isEmpty());
    EXPECT_TRUE(FilesIn(dir.file("o2")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("s.txt"))));
}

// The member the reader opens is held to a book's limits, counted as it
// comes out whatever its header says, and a cancel request while it is
// written ends the extraction; either way nothing of it is left.
TEST(ZipAccess, TheReadersMemberIsHeldToTheBookLimitsAndCanBeCancelled)
{
    using rt::archive::Status;
    TempDir dir;
    // Its header says 1000 bytes; it unpacks to 2 MiB, over a member bound of 1 MiB.
    MakeZip(dir.file("liar.zip"), {{"book.txt", std::string(2 * 1024 * 1024, '\0')}});
    PatchZipSizes(dir.file("liar.zip"), 1000);
    Status status = Status::Ok;
    {
        rt::archive::Limits oneMiB = rt::archive::BookLimits();
        oneMiB.memberBytes = 1024 * 1024;
        const LoweredBookLimits lowered(oneMiB);
        EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(dir.file("liar.zip"), dir.file("t1"), "book.txt", {}, &status),
                  50);
    }
    EXPECT_EQ(status, Status::TooLarge);
    EXPECT_TRUE(FilesIn(dir.file("t1")).isEmpty());

    MakeZip(dir.file("long.zip"), {{"long.txt", std::string(4 * rt::archive::kBytesBetweenAsks, 'x')}},
            {.password = "", .stored = true});
    std::vector<std::string> asked;
    const auto cancelAtSecond = [&](const std::string& member, bool& cancel) {
        asked.push_back(member);
        cancel = asked.size() == 2;
    };
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(dir.file("long.zip"), dir.file("t2"), "long.txt", cancelAtSecond,
                                               &status),
              80);
    EXPECT_EQ(status, Status::Cancelled);
    EXPECT_EQ(asked, (std::vector<std::string>{"long.txt", "long.txt"}));
    EXPECT_TRUE(FilesIn(dir.file("t2")).isEmpty());
}

TEST(ZipAccess, RealArchiveGoodAndDamagedMembers)
{
    // The second member of this archive carries a wrong checksum.
    TempDir dir;
    const std::string zip = FixturePath("archives/test_read_format_zip.zip");
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(zip, dir.file("a"), "file1"), 0);
    EXPECT_EQ(ReadBytes(dir.file("a/file1")), "hello\nhello\nhello\n");
    EXPECT_EQ(mSHAREDUnzip2::UnzipSpecificFile(zip, dir.file("b"), "file2"), 2);
    EXPECT_TRUE(FilesIn(dir.file("b")).isEmpty());

    cSHAREDUnzip2 all;
    all.Zipfile(zip);
    all.UnzipFolder(dir.file("c"));
    all.UseFolderNames(true);
    EXPECT_EQ(all.Unzip(), 2);
    EXPECT_EQ(FilesIn(dir.file("c")), QStringList{"file1"});
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file("c/dir"))).isDir());
}

} // namespace
