// The compiled-book reader: its three entries, their progress, picture folders
// and failures.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "core/cSharedLogging.h"
#include "formats/clsBIN.h"
#include "formats/clsMakeBook.h"
#include "formats/clsNewImages.h"
#include "formats/modBookMakingSubs.h"
#include "platform/AppPaths.h"

namespace {

// Collects every progress call as a (current, message) pair. `maxAlways100` turns false as soon as
// any call passes a maximum other than 100.
struct Recorded {
    std::vector<std::pair<short, std::string>> events;
    bool maxAlways100 = true;
    // The handler captures `this`, so each Recorded must outlive the clsBIN it is attached to.
    clsBIN::ProgressHandler Handler()
    {
        return [this](short current, short max, const std::string& msg) {
            events.emplace_back(current, msg);
            maxAlways100 = maxAlways100 && max == 100;
        };
    }
};

// Runs the text through the word setup and the text filter in place; the result is what the reader
// takes as the bytes of a compiled book.
std::string Compiled(std::string text)
{
    modBookMakingSubs::SetupWords();
    modBookMakingSubs::FilterTextString(text);
    return text;
}

using Events = std::vector<std::pair<short, std::string>>;

TEST(BinReader, EachEntryReportsItsOwnProgress)
{
    TempDir dir;
    WriteBytes(dir.file("b.brn"), Compiled("Some text."));

    Recorded brn, bfl, loaded;
    clsBIN a, b, c;
    // Each clsBIN gets its own recorder, so each event list belongs to one entry point only.
    a.Progress = brn.Handler();
    a.ConvertAndLoadBRN(dir.file("b.brn"));
    b.Progress = bfl.Handler();
    b.ConvertAndLoadBFL(dir.file("b.brn"));
    c.Progress = loaded.Handler();
    c.BinString = Compiled("Some text.");
    c.ConvertLoadedBRN();

    EXPECT_EQ(brn.events, (Events{{20, "Reading BRN file"}, {30, "Unpacking"}, {60, "Reformatting Text"},
                                  {80, "Finishing"}}));
    EXPECT_EQ(bfl.events, (Events{{10, "Reading file"}, {50, "Unpacking"}, {70, "Reformatting Text"},
                                  {90, "Finishing"}}));
    // The entry that starts from bytes already loaded has no read step, so it reports three events
    // instead of four.
    EXPECT_EQ(loaded.events, (Events{{30, "Unpacking"}, {50, "Reformatting Text"}, {80, "Finishing"}}));
    EXPECT_TRUE(brn.maxAlways100 && bfl.maxAlways100 && loaded.maxAlways100);
    EXPECT_EQ(a.ConvertedString, "Some text.");
    EXPECT_EQ(b.ConvertedString, a.ConvertedString);
    EXPECT_EQ(c.ConvertedString, a.ConvertedString);
}

TEST(BinReader, PicturesAreLookedForBesideTheBook)
{
    TempDir dir;
    WriteBytes(dir.file("b.bfl"), Compiled("x"));
    clsBIN full, bare, embedded;
    full.ConvertAndLoadBFL(dir.file("b.bfl"));
    bare.ConvertAndLoadBRN("no-such-book.brn");
    embedded.ConvertLoadedBRN();
    // A book read from a file looks for pictures in that file's folder. A bare name with no folder
    // gives "./", and bytes loaded from memory use the program folder; each answer ends in "/".
    EXPECT_EQ(full.PictureFolder(), dir.path() + "/");
    EXPECT_EQ(bare.PictureFolder(), "./");
    EXPECT_EQ(embedded.PictureFolder(), rt::ProgramFolder() + "/");
}

TEST(BinReader, UnreadableFileIsLoggedAndGivesEmptyBook)
{
    cSharedLogging::Instance().ResetForTests();
    TempDir dir;
    cSharedLogging::Instance().OverrideLogFilename(dir.file("log.txt"));
    Recorded progress;
    clsBIN bin;
    bin.Progress = progress.Handler();
    // Setting an old value shows that a failed read clears the result rather than leaving it
    // unchanged.
    bin.ConvertedString = "old";
    bin.ConvertAndLoadBRN(dir.file("missing.brn"));
    EXPECT_EQ(bin.ConvertedString, "");
    EXPECT_EQ(progress.events.size(), 4u); // the conversion ran to its end
    // The error shows up in the log file only after the collected actions are written out to it.
    cSharedLogging::Instance().WriteActionsToLog();
    EXPECT_NE(ReadBytes(dir.file("log.txt")).find("File not found (53) in ReadBIN of module clsBIN"),
              std::string::npos);
    // Reset again at the end, as at the start.
    cSharedLogging::Instance().ResetForTests();
}

TEST(BinReader, Character200AndBlankEndsALine)
{
    clsBIN bin;
    // Byte 200 followed by a blank becomes a line break, while byte 200 directly before a letter
    // stays as it is.
    bin.BinString = Compiled("one\xC8 two\xC8three");
    bin.ConvertLoadedBRN();
    EXPECT_NE(bin.ConvertedString.find("one \n two"), std::string::npos);
    EXPECT_NE(bin.ConvertedString.find("\xC8three"), std::string::npos);
}

TEST(BinReader, KeyStringDoesNotChangeTheResult)
{
    clsBIN plain, keyed;
    plain.BinString = keyed.BinString = Compiled("<B>A</B> book");
    keyed.KeyString = "anything at all";
    plain.ConvertLoadedBRN();
    keyed.ConvertLoadedBRN();
    EXPECT_EQ(plain.ConvertedString, keyed.ConvertedString);
    // Bold tags come back as bytes 0x80 and 0x81, whatever key is set.
    EXPECT_EQ(plain.ConvertedString, "\x80" "A\x81 book");
}

// A book as the compiler writes it, read back through every pass of the reader:
// decoding, entities, the paragraph reformatter, the line-break code and the
// pictures beside the book.
TEST(BinReader, WrittenBookComesBackAsBookText)
{
    TempDir dir;
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("pic.png")), "PNG"));
    const std::string book = "<B>Chapter One</B>\r\n\r\nIt was a dark night,\r\nand cold &amp; wet.\r\n"
                             "[IMG SRC=\"pic.png\"]\r\nShe said \x93hi\x94\xC8 and left\x85\r\n";
    for (const char* name : {"book.brn", "book.bfl"}) {
        clsBookDetails job;
        job.RawText = book;
        job.WriteToFile = "True";
        job.BookOutputFile = dir.file(name);
        // The same source is written once as .brn and once as .bfl, and both are read back below.
        clsMakeBook().MakeBookFile(job);
    }
    // Bold codes, the entity made a character, the wrapped lines joined, the
    // picture numbered, character 200 and its blank a line break, quotes and
    // the ellipsis as the reformatter writes them.
    const std::string expected = "\x80" "Chapter One\x81 \n  It was a dark night, and cold & wet. \n "
                                 "[IMG=0] She said \"hi\" \n and left\x85 \n ";
    clsBIN brn, bfl;
    brn.ConvertAndLoadBRN(dir.file("book.brn"));
    EXPECT_EQ(brn.ConvertedString, expected);
    bfl.ConvertAndLoadBFL(dir.file("book.bfl"));
    EXPECT_EQ(bfl.ConvertedString, expected);
    ASSERT_EQ(clsNewImages::Instance().ImageCount(), 1);
    // The one picture was loaded from the PNG beside the book, with its width of 4 kept.
    EXPECT_EQ(clsNewImages::Instance().Image(0)->Picture.width(), 4);

    // The embedded code path leaves the entities to its caller, and looks for
    // pictures beside the program, where there are none.
    clsBIN embedded;
    embedded.BinString = ReadBytes(dir.file("book.brn"));
    embedded.ConvertLoadedBRN();
    EXPECT_NE(embedded.ConvertedString.find("cold &amp; wet."), std::string::npos);
    EXPECT_EQ(embedded.ConvertedString.find("[IMG"), std::string::npos);
    // The picture count falls from 1 to 0, so this entry starts the picture list afresh.
    EXPECT_EQ(clsNewImages::Instance().ImageCount(), 0);
    // The picture list is shared by the whole process, so it is cleared here for later tests.
    clsNewImages::Instance().ClearAll();
}

} // namespace
