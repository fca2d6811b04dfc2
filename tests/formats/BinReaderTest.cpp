// The compiled-book reader: its three entries, their progress, picture folders
// and failures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "core/cSharedLogging.h"
#include "formats/clsBIN.h"
#include "formats/modBookMakingSubs.h"
#include "platform/AppPaths.h"

namespace {

struct Recorded {
    std::vector<std::pair<short, std::string>> events;
    bool maxAlways100 = true;
    clsBIN::ProgressHandler Handler()
    {
        return [this](short current, short max, const std::string& msg) {
            events.emplace_back(current, msg);
            maxAlways100 = maxAlways100 && max == 100;
        };
    }
};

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
    bin.ConvertedString = "old";
    bin.ConvertAndLoadBRN(dir.file("missing.brn"));
    EXPECT_EQ(bin.ConvertedString, "");
    EXPECT_EQ(progress.events.size(), 4u); // the conversion ran to its end
    cSharedLogging::Instance().WriteActionsToLog();
    EXPECT_NE(ReadBytes(dir.file("log.txt")).find("File not found (53) in ReadBIN of module clsBIN"),
              std::string::npos);
    cSharedLogging::Instance().ResetForTests();
}

TEST(BinReader, Character200AndBlankEndsALine)
{
    clsBIN bin;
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
    EXPECT_EQ(plain.ConvertedString, "\x80" "A\x81 book");
}

} // namespace
