// Word lists: loading, the union of several files, lookups without regard to
// case, growing a list and its file, and the trail lines of missing and
// empty files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrailFixture.h"
#include "spare/cDict.h"
#include "support/TempDir.h"

namespace {

class DictTest : public TrailFixture {
protected:
    std::string List(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.file(name), bytes);
        return dir.file(name);
    }
    TempDir dir;
    cDict dict;
};

} // namespace

TEST_F(DictTest, LinesAreWordsWhoseCaseDoesNotCount)
{
    const std::string fruit = List("fruit.txt", "Apple\r\napple\r\nAPPLE\r\npear \r\npear\r\n\r\nquince\nfig\rdate");
    dict.LoadDict(fruit, false);
    EXPECT_TRUE(dict.Available);
    EXPECT_EQ(dict.Filename(), fruit);
    // Apple, "pear ", pear, quince, fig, date: a lone LF or CR ends a line too,
    // an empty line adds nothing, a trailing blank makes another word.
    EXPECT_EQ(dict.WordCount(), 6);
    struct Case {
        const char* word;
        bool known;
    };
    for (const Case& c : std::vector<Case>{{"aPPle", true}, {"PEAR", true}, {"pear ", true}, {" pear", false},
                                           {"quince", true}, {"fig", true}, {"date", true}, {"", false},
                                           {"apples", false}})
        EXPECT_EQ(dict.WordExists(c.word), c.known) << '"' << c.word << '"';
    EXPECT_TRUE(Logged("Loaded dictionary '" + fruit + "' and total words now equal 6."));
}

TEST_F(DictTest, LoadsJoinUnlessAskedToClear)
{
    const std::string a = List("a.txt", "one\r\ntwo\r\n");
    const std::string b = List("b.txt", "TWO\r\nthree\r\n");
    const std::string c = List("c.txt", "four\r\n");
    dict.LoadDict(a, false);
    dict.LoadDict(b, false);
    EXPECT_EQ(dict.WordCount(), 3);
    EXPECT_TRUE(dict.WordExists("one") && dict.WordExists("three"));
    EXPECT_TRUE(Logged("Loaded dictionary '" + b + "' and total words now equal 3."));
    dict.LoadDict(c, true);
    EXPECT_EQ(dict.WordCount(), 1);
    EXPECT_FALSE(dict.WordExists("one"));
    EXPECT_TRUE(dict.WordExists("four"));
    EXPECT_EQ(dict.Filename(), c);
}

TEST_F(DictTest, MissingAndEmptyFilesAreNotedAndKeepWhatIsHeld)
{
    const std::string missing = dir.file("missing.txt");
    const std::string empty = List("empty.txt", "");
    dict.LoadDict(missing, false);
    EXPECT_FALSE(dict.Available);
    EXPECT_EQ(dict.Filename(), missing);
    dict.LoadDict(empty, false);
    EXPECT_FALSE(dict.Available);
    EXPECT_TRUE(Logged("Could not find " + missing));
    EXPECT_TRUE(Logged(empty + " is empty"));

    // A list that holds words stays available through a missing or empty file.
    cDict held;
    held.LoadDict(List("words.txt", "cat\r\n"), false);
    held.LoadDict(missing, false);
    held.LoadDict(empty, false);
    EXPECT_TRUE(held.Available);
    EXPECT_TRUE(held.WordExists("CAT"));
}

TEST_F(DictTest, NewWordsGoIntoMemoryAndOntoTheEndOfTheFile)
{
    // Before any load there is no file to grow: nothing happens.
    dict.AddNewWord("early");
    EXPECT_FALSE(dict.WordExists("early"));

    const std::string custom = dir.file("Custom.txt");
    dict.LoadDict(custom, false); // missing: the first new word creates it
    dict.AddNewWord("Quirelle");
    EXPECT_TRUE(dict.WordExists("quirelle"));
    EXPECT_FALSE(dict.Available) << "adding does not change availability";
    EXPECT_EQ(dict.WordCount(), 0);
    dict.AddNewWord("QUIRELLE"); // already there in another case: nothing written
    dict.AddNewWord("pressling");
    EXPECT_EQ(ReadBytes(custom), "Quirelle\r\npressling\r\n");

    cDict again;
    again.LoadDict(custom, true);
    EXPECT_EQ(again.WordCount(), 2);
}
