// The name and path functions over paths written with "/" and with "\".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/cSharedFileSubs.h"

namespace {

// One path and what each splitting call should return for it; FileExPath is checked against
// fileOnly and Fileroot against withoutExt.
struct NameCase {
    std::string input;
    std::string fileOnly, pathOnly, extractPath, extOnly, extWithDot, withoutExt, lastFolder;
};

TEST(FileNamesTest, SplitsPathsWithEitherSeparator)
{
    // The extension is taken after the last dot anywhere in the path, even one inside a folder
    // name. For "/my.books/readme", ExtOnly gives "books/readme" and FileWithoutExt cuts back to
    // "/my". For a bare name, PathOnly gives "./" where ExtractPath gives an empty string.
    const std::vector<NameCase> cases = {
        // input            FileOnly     PathOnly      ExtractPath   ExtOnly   .Ext      WithoutExt       LastFolder
        {"/books/a.txt", "a.txt", "/books/", "/books/", "txt", ".txt", "/books/a", "a.txt"},
        {"C:\\books\\a.txt", "a.txt", "C:\\books\\", "C:\\books\\", "txt", ".txt", "C:\\books\\a", "a.txt"},
        {"books\\sub/a.tar.gz", "a.tar.gz", "books\\sub/", "books\\sub/", "gz", ".gz", "books\\sub/a.tar", "a.tar.gz"},
        {"a.txt", "a.txt", "./", "", "txt", ".txt", "a", "a.txt"},
        {"/books/sub/", "", "/books/sub/", "/books/sub/", "", "", "/books/sub/", "sub"},
        {"/my.books/readme", "readme", "/my.books/", "/my.books/", "books/readme", ".books/readme", "/my", "readme"},
        {"", "", "./", "", "", "", "", ""},
    };
    cSharedFileSubs& f = cSharedFileSubs::Instance();
    for (const NameCase& c : cases) {
        EXPECT_EQ(f.FileOnly(c.input), c.fileOnly) << c.input;
        EXPECT_EQ(f.FileExPath(c.input), c.fileOnly) << c.input;
        EXPECT_EQ(f.PathOnly(c.input), c.pathOnly) << c.input;
        EXPECT_EQ(f.ExtractPath(c.input), c.extractPath) << c.input;
        EXPECT_EQ(f.ExtOnly(c.input), c.extOnly) << c.input;
        EXPECT_EQ(f.ExtOnlyWithDot(c.input), c.extWithDot) << c.input;
        EXPECT_EQ(f.FileWithoutExt(c.input), c.withoutExt) << c.input;
        EXPECT_EQ(f.Fileroot(c.input), c.withoutExt) << c.input;
        EXPECT_EQ(f.LastFolder(c.input), c.lastFolder) << c.input;
    }
    // FileOnly hands back a name without separators converted to "/".
    EXPECT_EQ(f.FileOnly("a\\"), "");
    EXPECT_EQ(f.LastFolder("\\"), "");
    EXPECT_EQ(f.LastFolder("x"), "x");
    // A trailing separator is skipped, so the last folder's name comes back instead of an empty
    // string.
    EXPECT_EQ(f.LastFolder("C:\\books\\sub\\"), "sub");
}

TEST(FileNamesTest, SlashesAtTheEnd)
{
    cSharedFileSubs& f = cSharedFileSubs::Instance();
    EXPECT_EQ(f.AddSlashIfMissing("/books"), "/books/");
    EXPECT_EQ(f.AddSlashIfMissing("/books/"), "/books/");
    // An empty path stays empty instead of becoming a lone separator.
    EXPECT_EQ(f.AddSlashIfMissing(""), "");
    EXPECT_EQ(f.AddForwardSlashIfMissing("http://x.org"), "http://x.org/");
    EXPECT_EQ(f.AddForwardSlashIfMissing(""), "");
    EXPECT_EQ(f.RemoveSlashFromEnd("/books/"), "/books");
    EXPECT_EQ(f.RemoveSlashFromEnd("/books"), "/books");
    EXPECT_EQ(f.RemoveSlashFromEnd(""), "");
    // Combine joins with exactly one separator whichever side supplies it, and an empty side
    // leaves the other side unchanged.
    EXPECT_EQ(f.Combine("/books", "/a.txt"), "/books/a.txt");
    EXPECT_EQ(f.Combine("/books/", "a.txt"), "/books/a.txt");
    EXPECT_EQ(f.Combine("", "a.txt"), "a.txt");
    EXPECT_EQ(f.Combine("/books", ""), "/books");
}

TEST(FileNamesTest, DrivesAndNetworkNamesKeepTheirTextRules)
{
    cSharedFileSubs& f = cSharedFileSubs::Instance();
    EXPECT_EQ(f.DriveOnly("C:\\books"), "C");
    // DriveOnly returns a path without a drive letter unchanged, whether it is a network path or a
    // Unix one.
    EXPECT_EQ(f.DriveOnly("\\\\server\\share"), "\\\\server\\share");
    EXPECT_EQ(f.DriveOnly("/home/x"), "/home/x");
    EXPECT_EQ(f.DriveOnly(""), "");
    EXPECT_EQ(f.FolderExDrive("C:\\books\\new"), "books\\new");
    EXPECT_EQ(f.FolderExDrive("\\\\server\\share\\dir"), "share\\dir");
    // With no separator there is no folder after a drive, so the result is empty.
    EXPECT_EQ(f.FolderExDrive("books"), "");
    EXPECT_EQ(f.ExtractUNCShare("\\\\server\\share\\dir\\sub"), "\\\\server\\share");
    EXPECT_EQ(f.ExtractUNCPath("\\\\server\\share\\dir\\sub"), "\\dir\\sub");
    // Forward slashes are accepted for the server and the share as well.
    EXPECT_EQ(f.ExtractUNCShare("//server/share/dir"), "//server/share");
    EXPECT_EQ(f.ExtractUNCShare("\\\\server\\share"), "\\\\server\\share");
    // With nothing after the share, the path part is empty.
    EXPECT_EQ(f.ExtractUNCPath("\\\\server\\share"), "");
}

TEST(FileNamesTest, CleanStringMakesAUsableFileName)
{
    // Each forbidden character becomes a space, and the result is trimmed of surrounding spaces
    // and quotes. A reserved device name in capitals such as CON gets a 1 appended, while lower
    // case is left alone and a quoted "NUL" only loses its quotes. A name made only of forbidden
    // characters ends up empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\\b/c:d*e?f<g>h|i&j,k%l", "a b c d e f g h i j k l"},
        {"  a::b  ", "a  b"},
        {"CON", "CON1"},
        {"con", "con"},
        {"\"NUL\"", "NUL"},
        {" \"x\" ", "x"},
        {"???", ""},
    };
    for (const auto& [in, out] : cases) {
        std::string s = in;
        cSharedFileSubs::Instance().CleanString(s);
        EXPECT_EQ(s, out) << in;
    }
}

} // namespace
