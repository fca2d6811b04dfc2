// Rar members: listing in archive order and extracting one by name.
#include <gtest/gtest.h>

#include "formats/mSHAREDUnrar.h"
#include "support/BookLimits.h"
#include "support/Fixtures.h"
#include "support/Lists.h"
#include "support/LogText.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

TEST(RarAccess, ListsStoredNamesAndLogsTheOpen)
{
    // Listing keeps archive order and full stored paths, so the link and the member inside testdir
    // appear as stored, each once.
    rt::Collection<std::string> names;
    EXPECT_EQ(mSHAREDUnrar::ReadRarContents(FixturePath("archives/test_read_format_rar.rar"), names), 0);
    EXPECT_EQ(Items(names), (std::vector<std::string>{"test.txt", "testlink", "testdir/test.txt"}));
    // A successful open leaves the line "OPEN: 0" in the log.
    EXPECT_NE(LogText().find("OPEN: 0"), std::string::npos);

    // A cancel request ends the listing at the member it came with.
    std::vector<std::string> asked;
    rt::Collection<std::string> first;
    // The callback gets each member's name and a cancel flag; setting the flag on the first member
    // stops the listing with 21, yet that member is still added to the collection.
    EXPECT_EQ(mSHAREDUnrar::ReadRarContents(FixturePath("archives/test_read_format_rar.rar"), first,
                                            [&](const std::string& member, bool& cancel) {
                                                asked.push_back(member);
                                                cancel = true;
                                            }),
              21);
    EXPECT_EQ(asked, std::vector<std::string>{"test.txt"});
    EXPECT_EQ(Items(first), std::vector<std::string>{"test.txt"});

    rt::Collection<std::string> stored;
    // A RAR5 archive with stored (uncompressed) members lists through the same call.
    mSHAREDUnrar::ReadRarContents(FixturePath("archives/test_read_format_rar5_stored.rar"), stored);
    EXPECT_EQ(Items(stored), std::vector<std::string>{"helloworld.txt"});
}

TEST(RarAccess, MissingAndForeignFiles)
{
    TempDir dir;
    // The log is captured first so the test can show a missing file writes nothing to it.
    const std::string before = LogText();
    rt::Collection<std::string> names;
    // A missing archive returns 13 and leaves the collection empty.
    EXPECT_EQ(mSHAREDUnrar::ReadRarContents(dir.file("missing.rar"), names), 13);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(LogText(), before);

    // The file begins with "Rar!" but is not an archive, so it still gets 13, and this time the
    // failed open is logged.
    WriteBytes(dir.file("plain.rar"), "Rar! is what it is not");
    EXPECT_EQ(mSHAREDUnrar::ReadRarContents(dir.file("plain.rar"), names), 13);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_NE(LogText().find("OPEN: 13"), std::string::npos);
    // Extraction from the same file fails with the same 13.
    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(dir.file("plain.rar"), dir.file("out"), "x"), 13);
}

TEST(RarAccess, ExtractsTheFirstMatchingMemberFlat)
{
    TempDir dir;
    const std::string rar = FixturePath("archives/test_read_format_rar.rar");
    // The name matches "testdir/test.txt" despite its different case, and the member is written
    // flat as test.txt with no testdir folder.
    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(rar, dir.file("a"), "TESTDIR/test.txt"), 0);
    EXPECT_EQ(FilesIn(dir.file("a")), QStringList{"test.txt"});
    EXPECT_EQ(ReadBytes(dir.file("a/test.txt")).size(), 20u);

    // A name that matches nothing still returns 0 and writes no file.
    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(rar, dir.file("b"), "nothing.txt"), 0);
    EXPECT_TRUE(FilesIn(dir.file("b")).isEmpty());

    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(FixturePath("archives/test_read_format_rar5_stored.rar"),
                                              dir.file("c"), "helloworld.txt"),
              0);
    EXPECT_EQ(ReadBytes(dir.file("c/helloworld.txt")).size(), 29u);
}

TEST(RarAccess, MemberInsideAFolderFoundByItsFileName)
{
    // The picker hands back the file name alone; the lookup does not depend on
    // the container, so a small zip shows it.
    TempDir dir;
    MakeZip(dir.file("a.zip"), {{"deep/inside/book.txt", "the book"}});
    // Only the file name is compared, so "book.txt" finds "deep/inside/book.txt" and is written
    // without its folders.
    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(dir.file("a.zip"), dir.file("out"), "book.txt"), 0);
    EXPECT_EQ(ReadBytes(dir.file("out/book.txt")), "the book");
}

TEST(RarAccess, LinksAndEncryptedMembersFailCleanly)
{
    TempDir dir;
    // A link member returns 16 and writes no file.
    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(FixturePath("archives/test_read_format_rar.rar"), dir.file("l"),
                                              "testlink"),
              16);
    EXPECT_TRUE(FilesIn(dir.file("l")).isEmpty());
    // Encrypted members only need to fail with a nonzero code; in either archive format no file
    // may be left behind.
    EXPECT_NE(mSHAREDUnrar::UnrarSpecificFile(FixturePath("archives/test_read_format_rar_encryption_data.rar"),
                                              dir.file("e"), "foo.txt"),
              0);
    EXPECT_TRUE(FilesIn(dir.file("e")).isEmpty());
    EXPECT_NE(mSHAREDUnrar::UnrarSpecificFile(FixturePath("archives/test_read_format_rar5_encrypted.rar"),
                                              dir.file("e5"), "b.txt"), // encrypted
              0);
    EXPECT_TRUE(FilesIn(dir.file("e5")).isEmpty());
}

// The member the reader opens is held to a book's limits, as a zip's is.
TEST(RarAccess, TheReadersMemberIsHeldToTheBookLimits)
{
    TempDir dir;
    rt::archive::Limits small = rt::archive::BookLimits();
    // 4000 is below the member's 4096 bytes, so only the member limit can stop this extraction.
    small.memberBytes = 4000; // the member has 4096 bytes
    const LoweredBookLimits lowered(small);
    // The status starts at Ok, so TooLarge afterwards can only have been set by the call.
    rt::archive::Status status = rt::archive::Status::Ok;
    // The limit failure returns 19 and reports TooLarge through the status pointer; the empty
    // folder shows no partial file remains.
    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(FixturePath("archives/test_read_format_rar5_multiple_files.rar"),
                                              dir.file("out"), "test2.bin", {}, &status),
              19);
    EXPECT_EQ(status, rt::archive::Status::TooLarge);
    EXPECT_TRUE(FilesIn(dir.file("out")).isEmpty());
}

TEST(RarAccess, OneMemberOfASolidArchiveAlone)
{
    // Each member of a solid archive depends on those before it; taking the
    // last one alone still gives its exact bytes.
    TempDir dir;
    const std::string rar = FixturePath("archives/test_read_format_rar5_solid.rar");
    rt::Collection<std::string> names;
    mSHAREDUnrar::ReadRarContents(rar, names);
    EXPECT_EQ(Items(names), (std::vector<std::string>{"test.bin", "test1.bin", "test2.bin", "test3.bin",
                                                      "test4.bin", "test5.bin", "test6.bin"}));
    // "Test6.bin" matches the stored "test6.bin" regardless of case, and the file on disk keeps
    // the archive's spelling.
    EXPECT_EQ(mSHAREDUnrar::UnrarSpecificFile(rar, dir.file("out"), "Test6.bin"), 0);
    EXPECT_EQ(FilesIn(dir.file("out")), QStringList{"test6.bin"});
    const std::string data = ReadBytes(dir.file("out/test6.bin"));
    ASSERT_EQ(data.size(), 4096u);
    // Its last word: k = 1024, k*k - 3k + 1 + 6.
    const unsigned last = 1024u * 1024u - 3u * 1024u + 7u;
    // The last four bytes hold that value least significant byte first.
    EXPECT_EQ(data.substr(4092), std::string({static_cast<char>(last & 0xFF), static_cast<char>((last >> 8) & 0xFF),
                                              static_cast<char>((last >> 16) & 0xFF), static_cast<char>(last >> 24)}));
}

} // namespace
