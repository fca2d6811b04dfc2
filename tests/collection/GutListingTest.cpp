// The mirror listing turned into GutFiles.txt, and the ordered array the
// title index looks book files up in.
#include <filesystem>
#include <QDir>

#include <gtest/gtest.h>

#include "collection/GutListing.h"
#include "collection/GutTitleIndex.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedLogging.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "support/Fixtures.h"
#include "support/LogText.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

using gutcat::FindInSortedArray;
using gutcat::SortArray;

// A listing with a root block, a header that holds two colons, blanks around
// names, the -8 and -h variants, a sub-folder header that follows its block
// without a blank line, and a book folder of today's layout.
const char* const kListingLines[] = {
    ".:",
    "GUTINDEX.ALL",
    "readme.txt",
    "1",
    "etext05",
    "",
    "./1:",
    "0",
    "4",
    "",
    "./1/0/0/0/10001:",
    "10001.txt",
    "  10001-8.zip  ",
    "10001-h",
    "10001-h.html",
    "10001-h.htm",
    "10001.mp3",
    "10001.rtf",
    "./1/0/0/0/10001/10001-h:",
    "images",
    "pic.txt",
    "",
    "./a:b:",
    "skipped.txt",
    "",
    "  ./1/4/0/1404:  ",
    "1404-0.txt",
    "1404-h.zip",
    "1404.pdf",
    "",
    "./etext05:",
    "8abcd10.txt",
    "8abcd10.ZIP",
};

std::string Listing(const char* lineEnd)
{
    std::string text;
    for (const char* line : kListingLines)
        text += std::string(line) + lineEnd;
    return text;
}

TEST(GutListing, ExtensionIsAPieceOfHtmTxtZip)
{
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"a.txt", true}, {"a.zip", true}, {"a.htm", true}, {"A.TXT", true}, {"a.t", true}, {"a.p", true},
        {"a.mt", true}, {"a.xt", true}, {"a.tz", true}, {"a.txtz", true}, {"a.b.txt", true},
        {"a.html", false}, {"a.rtf", false}, {"a.pdf", false}, {"a.mp3", false}, {"noext", false},
        {"a.", false}, {"a.txt.gz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gutcat::ListedExtension(c.name), c.listed) << c.name;
}

TEST(GutListing, GoldenFileListFromLfAndCrLfListings)
{
    const std::string golden = FixtureBytes("gutenberg/GutFiles.txt");
    ASSERT_FALSE(golden.empty());
    for (const char* lineEnd : {"\n", "\r\n"}) {
        DataDir dir;
        WriteBytes(dir.file("ls-R"), Listing(lineEnd));
        gutcat::ParseLSLR(dir.path());
        EXPECT_EQ(ReadBytes(dir.file("GutFiles.txt")), golden) << (lineEnd[1] ? "CR LF" : "LF");
        // An LF listing is rewritten with CR LF; a CR LF one stays as it was.
        EXPECT_EQ(ReadBytes(dir.file("ls-R")), Listing("\r\n"));
    }
}

TEST(GutListing, LineEndsAndUnchangedFiles)
{
    // Mixed line ends: the file holds a CR LF, so it is not rewritten, and a
    // lone LF does not end a line (the second name is part of the first line).
    const std::string mixed = "./etext05:\r\na.txt\nb.zip\r\nc.htm\rd.zip\r\n";
    DataDir dir;
    WriteBytes(dir.file("ls-R"), mixed);
    gutcat::ParseLSLR(dir.path());
    EXPECT_EQ(ReadBytes(dir.file("ls-R")), mixed);
    EXPECT_EQ(ReadBytes(dir.file("GutFiles.txt")),
              "/etext05/a.txt\nb.zip\r\n/etext05/c.htm\r\n/etext05/d.zip\r\n");

    // An empty listing empties the list; a missing one leaves it alone.
    WriteBytes(dir.file("ls-R"), "");
    gutcat::ParseLSLR(dir.path());
    EXPECT_EQ(ReadBytes(dir.file("GutFiles.txt")), "");
    WriteBytes(dir.file("GutFiles.txt"), "/keep/this.txt\r\n");
    std::filesystem::remove(rt::NativePath(dir.file("ls-R")));
    gutcat::ParseLSLR(dir.path());
    EXPECT_EQ(ReadBytes(dir.file("GutFiles.txt")), "/keep/this.txt\r\n");
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"GutFiles.txt"}); // no temporary file left behind
}

TEST(GutListing, SortIsByCodeUnitAndStable)
{
    std::vector<std::string> files = {
        "/1/a.txt", "/1/0/0/0/10001/10001.txt", "", "/1/A.txt", "/1/0/0/0/10001/10001-8.txt",
        "/1/\xFF.txt", "/1/\x80.txt", "/1/0", "/1/0/0/0/10001/10001.txt",
    };
    SortArray(files);
    const std::vector<std::string> expected = {
        "", "/1/0", "/1/0/0/0/10001/10001-8.txt", "/1/0/0/0/10001/10001.txt", "/1/0/0/0/10001/10001.txt",
        "/1/A.txt", "/1/a.txt",
        "/1/\xFF.txt", // U+00FF before the euro sign U+20AC, which the code page keeps at 0x80
        "/1/\x80.txt",
    };
    EXPECT_EQ(files, expected);

    std::vector<std::string> one = {"x"};
    SortArray(one);
    EXPECT_EQ(one, std::vector<std::string>{"x"});
    std::vector<std::string> none;
    SortArray(none);
    EXPECT_TRUE(none.empty());
}

TEST(GutListing, FindIsExact)
{
    std::vector<std::string> files;
    for (int n = 10000; n < 12000; n += 3)
        files.push_back("/1/0/0/0/" + std::to_string(n) + "/" + std::to_string(n) + ".txt");
    files.push_back("/1/A.txt");
    files.push_back("/1/a.txt");
    SortArray(files);
    const auto upper = static_cast<std::int32_t>(files.size()) - 1;
    for (std::int32_t i = 0; i <= upper; ++i)
        EXPECT_EQ(FindInSortedArray(files, upper, files[static_cast<size_t>(i)]), i);

    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"/1/0/0/0/10003/10003.txt", true},
        {"/1/0/0/0/10003/10003.TXT", false},
        {"/1/0/0/0/10001/10001.txt", false},
        {"/1/a.txt", true},
        {"/1/B.txt", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindInSortedArray(files, upper, c.text) >= 0, c.found) << c.text;

    // An array of one element is searched too.
    EXPECT_EQ(FindInSortedArray({"/only.txt"}, 0, "/only.txt"), 0);
    EXPECT_EQ(FindInSortedArray({"/only.txt"}, 0, "/other.txt"), -1);
    EXPECT_EQ(FindInSortedArray({}, -1, "/only.txt"), -1);
}

TEST(GutListing, FailedWritesAreRecordedAndLeaveNoTemporaryFile)
{
    cSHAREDSettings::ResetForTests();
    cSharedLogging::Instance().ResetForTests();
    cSharedLogging::Instance().LogEvent("Catalogue test", true);
    DataDir dir;
    WriteBytes(dir.file("ls-R"), "./etext05:\r\na.txt\r\n");
    WriteBytes(dir.file("GUTINDEX.ALL"), "<===LISTINGS===>\nA Book 10001\n");
    WriteBytes(dir.file("GutFiles.txt"), "/1/0/0/0/10001/10001.txt\r\n");
    // A folder where the catalogue should go cannot be replaced by a file.
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).mkdir("GutIndex.txt"));
    gutcat::ParseGutindexAll(dir.path());
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).rmdir("GutIndex.txt"));
    std::filesystem::remove(rt::NativePath(dir.file("GutFiles.txt")));
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).mkdir("GutFiles.txt"));
    gutcat::ParseLSLR(dir.path());

    cSharedLogging::Instance().WriteActionsToLog();
    const std::string log = LogText();
    EXPECT_NE(log.find("(75) in ParseGutindexAll of module frmGUT"), std::string::npos) << log;
    EXPECT_NE(log.find("(75) in ParseLSLR of module frmGUT"), std::string::npos) << log;
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"GUTINDEX.ALL", "ls-R"}));
    cSHAREDSettings::ResetForTests();
}

} // namespace
