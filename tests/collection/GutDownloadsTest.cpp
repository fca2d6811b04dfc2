// The file steps of a catalogue download: names from outside kept inside
// their folder, no file ever replaced, error pages recognised, the book's
// final name, and a zipped book unpacked with its text under that name and
// within a book's limits.
#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <cerrno>

#include "collection/GutCatalogueModel.h"
#include "collection/GutDownloads.h"
#include "core/cSharedLogging.h"
#include "support/RefusedCallsRun.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

// Every file and folder below folder, hidden ones included, as sorted relative paths.
std::vector<std::string> Everything(const std::string& folder)
{
    // QDir::Hidden and QDir::System bring in dot-files and other special entries, so a leftover
    // temporary file of any kind shows up, while NoDotAndDotDot keeps out "." and "..". Sorting
    // makes the result independent of the order the iterator walks the disk.
    const QDir base(QString::fromStdString(folder));
    std::vector<std::string> all;
    QDirIterator it(base.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all.push_back(base.relativeFilePath(it.next()).toStdString());
    std::sort(all.begin(), all.end());
    return all;
}

// Text that packs about as well as a book's: letters and blanks from a fixed
// pseudo-random sequence.
std::string BookLikeText(size_t size)
{
    std::string text(size, ' ');
    // A fixed seed makes every call with the same size return the same text, so a failing case can
    // be repeated; unsigned arithmetic wraps modulo 2^32 without undefined behaviour.
    unsigned state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        // The higher bits are taken and reduced to 0..31: 0 to 25 give 'a' to 'z' and 26 to 31
        // give a blank, so about 6 characters in 32 are blanks. For example, pick 3 gives 'd' and
        // pick 28 gives ' '.
        const unsigned pick = (state >> 16) % 32;
        c = pick < 26 ? static_cast<char>('a' + pick) : ' ';
    }
    return text;
}

// Text that repeats one paragraph: it packs far past 200 to 1, as no real
// book does, and opens from disk all the same.
std::string RepeatingText(size_t size)
{
    const std::string paragraph = "It was the best of times, it was the worst of times, it was the age of wisdom, "
                                  "it was the age of foolishness.\r\n\r\n";
    std::string text;
    // Whole paragraphs overshoot size by less than one paragraph, so reserving size plus one
    // paragraph avoids any reallocation in the loop.
    text.reserve(size + paragraph.size());
    while (text.size() < size)
        text += paragraph;
    // Cuts the last paragraph short, so the length is exactly size even when size is not a
    // multiple of the paragraph's length.
    text.resize(size);
    return text;
}

TEST(GutDownloads, NamesFromOutsideAreCutToAPlainFileName)
{
    // Folders are stripped whether they are separated by '/' or '\'. A name left as nothing, "."
    // or ".." gives an empty result, and so does a name holding a control character.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"11.txt", "11.txt"},
        {"/1/0/0/0/10001/10001.txt", "10001.txt"},
        {"..\\..\\evil.txt", "evil.txt"},
        {"../", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"bad\nname.txt", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(gutcat::SafeFileName(name), expected) << name;
    // A slash is added only when it is missing, and an empty address stays empty rather than
    // becoming "/".
    EXPECT_EQ(gutcat::WithFinalSlash("http://m/dirs"), "http://m/dirs/");
    EXPECT_EQ(gutcat::WithFinalSlash("http://m/dirs/"), "http://m/dirs/");
    EXPECT_EQ(gutcat::WithFinalSlash(""), "");
}

TEST(GutDownloads, ErrorPagesAreShortHtml)
{
    TempDir dir;
    const std::string tail = "</hTmL>";
    // The tail is 7 bytes, so the first two cases are 4999 and 5000 bytes in all. Only the first
    // is an error page, which puts the bound just below 5000. The mixed case of "</hTmL>" shows
    // the tag is matched without regard to case.
    const struct {
        const char* name;
        std::string bytes;
        bool errorPage;
    } cases[] = {
        {"4999 bytes with the tag", std::string(4999 - tail.size(), 'x') + tail, true},
        {"5000 bytes with the tag", std::string(5000 - tail.size(), 'x') + tail, false},
        {"short plain text", "Just a short book.\r\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.file("f"), c.bytes);
        EXPECT_EQ(gutcat::LooksLikeErrorPage(dir.file("f")), c.errorPage) << c.name;
    }
    // A file that cannot be read is not reported as an error page.
    EXPECT_FALSE(gutcat::LooksLikeErrorPage(dir.file("missing")));
}

TEST(GutDownloads, FinalNameAndTheUnknownCharacter)
{
    EXPECT_EQ(gutcat::BookFinalName("Alice's Adventures in Wonderland", "11.txt"),
              "Alice's Adventures in Wonderland - 11.txt");
    // The colon and both commas each become one space, so ": " and ", " turn into two spaces.
    EXPECT_EQ(gutcat::BookFinalName("Essays: First Series, by R. W. Emerson", "2944-8.txt"),
              "Essays  First Series  by R. W. Emerson - 2944-8.txt");
    // The asterisks are removed or blanked, and the extension becomes ".txt" even for an html
    // file.
    EXPECT_EQ(gutcat::BookFinalName("*PG-OZ* Title", "0100011h.html"), "PG-OZ  Title - 0100011h.txt");
    EXPECT_EQ(gutcat::BookFinalName("A/B\\C", "1.txt"), "A B C - 1.txt");

    const std::string list = "/etext05/7abcd10.txt\r\n/etext05/8abcd10.txt\r\n";
    std::string name = "?abcd10.txt";
    std::string address = "http://m/dirs/etext05/?abcd10.txt";
    // The '?' is matched against the list's entries. Both 7abcd10 and 8abcd10 fit, and the one on
    // the later line wins. The same character replaces the '?' in the address.
    gutcat::ResolveUnknownCharacter(list, name, address);
    EXPECT_EQ(name, "8abcd10.txt") << "the last occurrence supplies the character";
    EXPECT_EQ(address, "http://m/dirs/etext05/8abcd10.txt");

    // A character that would make a path comes out too; the download refuses such a name.
    name = "?1.txt";
    address = "http://m/?1.txt";
    // The only matching entry is "/0/1/1.txt", whose character before "1.txt" is '/'. SafeFileName
    // would then cut the name down to "1.txt", which is how the download notices it.
    gutcat::ResolveUnknownCharacter("/0/1/1.txt\r\n", name, address);
    EXPECT_EQ(name, "/1.txt");
    EXPECT_NE(gutcat::SafeFileName(name), name);

    name = "?zzz.txt";
    gutcat::ResolveUnknownCharacter(list, name, address);
    EXPECT_EQ(name, "?zzz.txt") << "not in the list: unchanged";
}

TEST(GutDownloads, ZippedBookTextTakesTheFinalName)
{
    TempDir root;
    const std::string folder = root.file("books");
    QDir().mkpath(QString::fromStdString(folder));
    WriteBytes(folder + "/pic.txt", "the user's own picture notes");
    const std::string zip = folder + "/1404-h.zip";
    // Holds two text members, readme at 5 bytes and 1404.txt at 5000, beside an htm, a clash with
    // the user's pic.txt, a member in a subfolder, and two names that point outside the folder.
    MakeZip(zip, {
        {"1404/readme.txt", "short"},
        {"1404/1404-h.htm", std::string(3000, 'h')},
        {"1404/1404.txt", std::string(5000, 't')},
        {"pic.txt", "from the archive"},
        {"1404/images/cover.jpg", "jpeg bytes"},
        {"../evil.txt", "escaped"},
        {"/tmp/absolute.txt", "escaped"},
    });
    const gutcat::UnpackedBook out = gutcat::UnpackZippedBook(zip, folder, "The Federalist Papers - 1404-h.txt");
    EXPECT_TRUE(out.unpacked);
    EXPECT_EQ(out.bookFile, folder + "/The Federalist Papers - 1404-h.txt");
    EXPECT_EQ(ReadBytes(out.bookFile), std::string(5000, 't')) << "the largest text member";
    // The chosen text is written only under the final name, not also at its own path in the
    // archive.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/1404/1404.txt"))) << "not written twice";
    EXPECT_EQ(ReadBytes(folder + "/1404/images/cover.jpg"), "jpeg bytes") << "other members below the folder";
    EXPECT_EQ(ReadBytes(folder + "/pic.txt"), "the user's own picture notes") << "never replaced";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(root.file("evil.txt"))));
    // No file was written at the root, beside the books folder, by the "../" or absolute member.
    EXPECT_EQ(FilesIn(root.path()), QStringList{}) << "nothing beside the folder";
}

TEST(GutDownloads, AnOnlyTextMemberNamedOutsideTheFolderLandsInside)
{
    TempDir root;
    const std::string folder = root.file("books");
    QDir().mkpath(QString::fromStdString(folder));
    // The final name is already taken, so the unpack must pick another name instead of replacing
    // the older download.
    WriteBytes(folder + "/Evil Book - 99.txt", "an older download");
    const std::string zip = folder + "/99.zip";
    MakeZip(zip, {{"../evil.txt", "The text of book 99."}});
    const gutcat::UnpackedBook out = gutcat::UnpackZippedBook(zip, folder, "Evil Book - 99.txt");
    EXPECT_TRUE(out.unpacked);
    // The single text member is named "../evil.txt", yet its text lands in the folder, and " (2)"
    // is added before the extension because the plain final name exists.
    EXPECT_EQ(out.bookFile, folder + "/Evil Book - 99 (2).txt");
    EXPECT_EQ(ReadBytes(out.bookFile), "The text of book 99.");
    EXPECT_EQ(ReadBytes(folder + "/Evil Book - 99.txt"), "an older download");
    EXPECT_EQ(FilesIn(root.path()), QStringList{});

    // No archive at all: nothing comes out.
    WriteBytes(folder + "/broken.zip", "<html>Not found</html>");
    // An html error page saved as a zip opens as no archive, and the result is simply not
    // unpacked.
    EXPECT_FALSE(gutcat::UnpackZippedBook(folder + "/broken.zip", folder, "X - broken.txt").unpacked);
}

TEST(GutDownloads, AZippedBookOverItsLimitsIsRefusedAndLeavesNothing)
{
    constexpr long long kMiB = 1024 * 1024;
    // Each Limits starts as BookLimits and lowers one bound to 1 MiB, so each case is refused by
    // exactly that bound.
    rt::archive::Limits smallMember = rt::archive::BookLimits();
    smallMember.memberBytes = 1 * kMiB;
    rt::archive::Limits smallTotal = rt::archive::BookLimits();
    smallTotal.totalBytes = 1 * kMiB;
    const struct {
        const char* name;
        std::vector<ZipItem> members;
        rt::archive::Limits limits;
        bool sizesLie = false;
    } cases[] = {
        {"zeros just above the member limit", {{"1.txt", std::string(kMiB + 1, '\0')}}, smallMember},
        {"a size that says less than the member holds", {{"1.txt", std::string(2 * kMiB, '\0')}}, smallMember, true},
        {"a text over the total", {{"1.txt", BookLikeText(kMiB + 10)}}, smallTotal},
        {"beside other members", {{"a.jpg", "jpeg"}, {"1/1.txt", std::string(2 * kMiB, ' ')}, {"b.jpg", "jpeg"}},
         smallMember},
    };
    for (const auto& c : cases) {
        // Logging is reset for each case, so the "(too large)" check below sees only this case's
        // action.
        cSharedLogging::Instance().ResetForTests();
        TempDir root;
        const std::string folder = root.file("books");
        QDir().mkpath(QString::fromStdString(folder));
        MakeZip(folder + "/1.zip", c.members);
        if (c.sizesLie)
            PatchZipSizes(folder + "/1.zip", 10);
        const gutcat::UnpackedBook out = gutcat::UnpackZippedBook(folder + "/1.zip", folder, "Book - 1.txt", c.limits);
        EXPECT_FALSE(out.unpacked) << c.name;
        EXPECT_EQ(out.refusal, "The zip file unpacks to more than a book may hold (1 MB)") << c.name;
        EXPECT_EQ(out.bookFile, "") << c.name;
        // Only the folder and the archive remain. A refused member leaves neither a partial book
        // file nor a temporary file.
        EXPECT_EQ(Everything(root.path()), (std::vector<std::string>{"books", "books/1.zip"})) << c.name << ": no partial or temporary file";
        EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("(too large)"), std::string::npos) << c.name;
    }
}

TEST(GutDownloads, ABookWithinItsLimitsComesOutWhole)
{
    constexpr long long kMiB = 1024 * 1024;
    const struct {
        const char* name;
        std::string text;
        ZipOptions zip;
    } cases[] = {
        {"a book's text of 3 MiB", BookLikeText(3 * kMiB), {}},
        {"a small file that packs tightly", std::string(kMiB - 100, '\0'), {}},
        {"a stored text", std::string(2 * kMiB, 'x'), {.password = "", .stored = true}},
        {"a text that repeats itself", RepeatingText(3 * kMiB), {}},
        {"zeros, packing as tightly as deflate can", std::string(2 * kMiB, '\0'), {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        MakeZip(dir.file("1.zip"), {{"1.txt", c.text}, {"1/pic.jpg", "jpeg"}}, c.zip);
        if (c.name == std::string("a text that repeats itself")) {
            // Proves the case really packs past 200 to 1, so the acceptance below is not just a
            // weak test.
            ASSERT_GT(c.text.size(), 200 * ReadBytes(dir.file("1.zip")).size()) << "it packs past 200 to 1";
        }
        const gutcat::UnpackedBook out = gutcat::UnpackZippedBook(dir.file("1.zip"), dir.path(), "Book - 1.txt");
        EXPECT_TRUE(out.unpacked) << c.name;
        EXPECT_EQ(out.refusal, "") << c.name;
        EXPECT_TRUE(ReadBytes(dir.file("Book - 1.txt")) == c.text) << c.name;
        // The picture member comes out at its own path "1/pic.jpg", while the text goes only under
        // the final name.
        EXPECT_EQ(Everything(dir.path()), (std::vector<std::string>{"1", "1.zip", "1/pic.jpg", "Book - 1.txt"})) << c.name;
    }
}

TEST(GutDownloads, AMemberOverTheLimitsBesideTheBookFailsTheUnpack)
{
    // The book's text comes out first and whole; the member that goes over
    // the limits is refused without a trace, and the unpack reports it,
    // naming the bounds a member is held to.
    constexpr long long kKiB = 1024;
    rt::archive::Limits smallTotal = rt::archive::BookLimits();
    smallTotal.totalBytes = 1024 * kKiB;
    rt::archive::Limits smallBoth = smallTotal;
    smallBoth.memberBytes = 512 * kKiB;
    const struct {
        const char* name;
        rt::archive::Limits limits;
        size_t book, other; // bytes of the text and of the member beside it
        std::string refusal;
        std::vector<std::string> left; // a member over its own bound ends only itself
    } cases[] = {
        {"over what is left of the total", smallTotal, 700 * kKiB, 600 * kKiB,
         "The zip file unpacks to more than a book may hold (1 MB)", {"1.zip", "Book - 1.txt"}},
        {"over its own bound", smallBoth, 300 * kKiB, 520 * kKiB,
         "The zip file unpacks to more than a book may hold (512 KB a file, 1 MB in all)",
         {"1.zip", "Book - 1.txt", "z.jpg"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string book = BookLikeText(c.book);
        MakeZip(dir.file("1.zip"), {{"a.jpg", BookLikeText(c.other)}, {"1.txt", book}, {"z.jpg", "small"}});
        const gutcat::UnpackedBook out = gutcat::UnpackZippedBook(dir.file("1.zip"), dir.path(), "Book - 1.txt", c.limits);
        EXPECT_FALSE(out.unpacked) << c.name;
        EXPECT_EQ(out.refusal, c.refusal) << c.name;
        EXPECT_TRUE(ReadBytes(dir.file("Book - 1.txt")) == book) << c.name;
        EXPECT_EQ(Everything(dir.path()), c.left) << c.name;
    }
}

// A disk that takes no more (full, or the user's share of it used up: the
// calls are refused in another process, as such a disk answers them), found
// as the book's text is written or as it is flushed: the unpack fails naming
// the disk as the cause, and nothing of the archive stays beside it.
TEST(GutDownloads, ADiskWithoutRoomIsNamedAsTheCause)
{
    // Refusing a system call needs support that is not present on every processor or under a
    // sanitizer's runtime, so the test is skipped there rather than failed.
    if (!WriteRefusalAvailable())
        GTEST_SKIP() << "no refused write here: no filter for this processor, or a sanitizer's runtime";
    const struct {
        const char* name;
        RefusedCall refused;
    } cases[] = {
        {"the write finds the disk full", {__NR_write, ENOSPC}},
        {"the write finds the user's share used up", {__NR_write, EDQUOT}},
        {"the flush finds the disk full", {__NR_fsync, ENOSPC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeZip(dir.file("1.zip"), {{"1.txt", BookLikeText(100 * 1024)}});
        // The lambda runs with the given call failing with its errno. The result is the text it
        // returned, or empty if the run could not report back.
        const std::optional<std::string> said = TextWithCallsRefused({c.refused}, [&] {
            const gutcat::UnpackedBook unpacked =
                gutcat::UnpackZippedBook(dir.file("1.zip"), dir.path() + "/", "Book - 1.txt");
            return unpacked.unpacked ? "unpacked" : unpacked.refusal;
        });
        EXPECT_EQ(said, "The zip file could not be unpacked to " + dir.path() + ": there is no space left on the disk");
        // Neither the half-written book nor any temporary file stays after the refused write or
        // flush.
        EXPECT_EQ(Everything(dir.path()), std::vector<std::string>{"1.zip"});
    }
}

TEST(GutCatalogueRows, LinesOfTheCatalogue)
{
    // Of the seven lines, three become rows. The two index lines, the line without a comma and the
    // blank line are dropped. A bare LF also ends a line, and the last line counts without any
    // line end.
    const std::string text = "/1/0/0/0/10001/10001.txt,   The Sample Book, by A. Writer  \r\n"
                             "/GUTINDEX.ALL, an index line\r\n"
                             "/dirs/gutindex.1996, another\r\n"
                             "no comma here\r\n"
                             "\r\n"
                             "/0/1/1.txt, Declaration, The\n"
                             "/ebooks01/0100011.txt, *PG-OZ* An Australian Title";
    const std::vector<gutcat::CatalogueRow> rows = gutcat::CatalogueRows(text);
    ASSERT_EQ(rows.size(), 3u);
    // The title is what follows the first comma, trimmed of blanks at both ends. Later commas stay
    // in the title, as "Declaration, The" shows.
    EXPECT_EQ(rows[0].title, "The Sample Book, by A. Writer");
    // The filename is the last piece of the path.
    EXPECT_EQ(rows[0].filename, "10001.txt");
    EXPECT_EQ(rows[0].path, "/1/0/0/0/10001/10001.txt");
    EXPECT_EQ(rows[1].title, "Declaration, The");
    EXPECT_EQ(rows[2].title, "*PG-OZ* An Australian Title");
    EXPECT_EQ(rows[2].filename, "0100011.txt");
}

TEST(GutCatalogueRows, SortedOnceAndSearchedWithWrapping)
{
    gutcat::GutCatalogueModel model;
    // "Alpha book" and "alpha BOOK" differ only in case and sort as equal, so ordering ignores
    // case.
    model.SetRows(gutcat::CatalogueRows("/b, beta Book\r\n/a, Alpha book\r\n/c, Gamma\r\n/d, alpha BOOK\r\n"));
    ASSERT_EQ(model.Count(), 4);
    EXPECT_EQ(model.Row(0).path, "/a");
    EXPECT_EQ(model.Row(1).path, "/d") << "equal titles keep their file order";
    EXPECT_EQ(model.Row(3).path, "/c");
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toString(), "beta Book");
    // Column 1 shows the file name taken from the path "/b".
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), "b");

    EXPECT_EQ(model.FindTitle("book", 0, false), 0);
    // The search includes its start row: row 1, "alpha BOOK", is itself a match.
    EXPECT_EQ(model.FindTitle("book", 1, true), 1);
    EXPECT_EQ(model.FindTitle("book", 3, true), 0) << "wraps to the top";
    // A start past the last row begins again from row 0; matching ignores case, so "gamma" finds
    // "Gamma".
    EXPECT_EQ(model.FindTitle("gamma", 4, true), 3) << "after the last row: from the top";
    EXPECT_EQ(model.FindTitle("zzz", 0, true), -1);
    // The search text must appear as one unbroken piece of the title, not as separate words in any
    // order.
    EXPECT_EQ(model.FindTitle("book alpha", 0, false), -1) << "the whole text is one piece";
}

} // namespace
