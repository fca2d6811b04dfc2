/*
 * Checks how cSharedHTML reads values out of tagged text and writes them into it. Tags are matched
 * in any case. Numbers, booleans, dates and percent-encoded strings round-trip through the Enclose
 * and Extract pairs. The file also covers array splitting, replacement between tags and a few
 * small text helpers.
 */
#include <gtest/gtest.h>

#include "formats/cSharedHTML.h"
#include "platform/DateValue.h"

namespace {

// Every test here shares the one instance that Instance returns.
cSharedHTML& Html() { return cSharedHTML::Instance(); }

TEST(TaggedTest, ExtractFindsTagsInAnyCase)
{
    EXPECT_EQ(Html().ExtractBetweenTags("x<NAME>Ann</name>y", "<name>", "</NAME>"), "Ann");
    EXPECT_EQ(Html().ExtractWithTags("x<NAME>Ann</name>y", "<name>", "</NAME>"), "<NAME>Ann</name>");
    EXPECT_EQ(Html().ExtractBetweenTags("no tags", "<a>", "</a>"), "");
    // With no close tag, the text runs to the end. A second open tag in either case is dropped
    // from the result.
    EXPECT_EQ(Html().ExtractBetweenTags("x<a>rest<A>more", "<a>", "</a>"), "restmore");
    // Extraction ends at the first close tag: the inner open tag is removed and "three" is lost.
    EXPECT_EQ(Html().ExtractBetweenTags("<a>one<a>two</a>three</a>", "<a>", "</a>"), "onetwo");
}

TEST(TaggedTest, NumbersBooleansAndDatesRoundTrip)
{
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(Html().ExtractInt("<n>2.5</n>", "<n>", "</n>"), 2);
    EXPECT_EQ(Html().ExtractInt("<n>3.5</n>", "<n>", "</n>"), 4);
    EXPECT_EQ(Html().ExtractInt(Html().EncloseInt(-42, "<n>", "</n>"), "<n>", "</n>"), -42);
    EXPECT_EQ(Html().EncloseInt(-42, "<n>", "</n>"), "<n>-42</n>");

    for (double value : {0.1, -1234.5678, 1e20, 3.0}) {
        std::string text = Html().EncloseFloat(value, "<f>", "</f>");
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EXPECT_DOUBLE_EQ(Html().ExtractFloat(text, "<f>", "</f>"), value) << text;
    }

    // True is written as -1, and only -1 reads back as true; "1" and "True" both read false.
    EXPECT_EQ(Html().EncloseBool(true, "<b>", "</b>"), "<b>-1</b>");
    EXPECT_EQ(Html().EncloseBool(false, "<b>", "</b>"), "<b>0</b>");
    EXPECT_TRUE(Html().ExtractBool("<b>-1</b>", "<b>", "</b>"));
    for (const char* text : {"<b>0</b>", "<b>1</b>", "<b>True</b>"})
        EXPECT_FALSE(Html().ExtractBool(text, "<b>", "</b>")) << text;

    double date = rt::DateSerial(2009, 3, 7);
    // The 0.75 day part is dropped on writing, so reading gives back the whole-day serial. Text
    // that is not a date reads as 0.
    std::string enclosed = Html().EncloseDate(date + 0.75, "<d>", "</d>");
    EXPECT_EQ(enclosed, "<d>2009-03-07</d>");
    EXPECT_EQ(Html().ExtractDate(enclosed, "<d>", "</d>"), date);
    EXPECT_EQ(Html().ExtractDate("<d>no date</d>", "<d>", "</d>"), 0);
}

TEST(TaggedTest, StringsArePercentEncoded)
{
    std::string text = Html().EncloseString("a <b> & \xE9", "<s>", "</s>");
    // Blanks, angle brackets, the ampersand and the byte above 127 are each written as a percent
    // sign and two hex digits.
    EXPECT_EQ(text, "<s>a%20%3Cb%3E%20%26%20%E9</s>");
    EXPECT_EQ(Html().ExtractString(text, "<s>", "</s>"), "a <b> & \xE9");
}

TEST(TaggedTest, XmlArraySplitsAtElementEnds)
{
    std::vector<std::string> items{"stale"};
    // The list block keeps its own tags and is split after each "</i>" in any case, with the
    // separator removed. The stale entry is replaced.
    Html().ExtractXMLArray("pre<list><i>1</I><i>2</i>tail</list>post", "<list>", "</list>", "</i>", items);
    EXPECT_EQ(items, (std::vector<std::string>{"<list><i>1", "<i>2", "tail</list>"}));
    // Without the open tag the array comes back empty.
    Html().ExtractXMLArray("nothing", "<list>", "</list>", "</i>", items);
    EXPECT_TRUE(items.empty());
}

TEST(TaggedTest, ReplaceBetweenTags)
{
    EXPECT_EQ(Html().ReplaceBetweenTags("<a>x</a><A></A><a>open", "<a>", "</a>", "Y"), "<a>Y</a><A>Y</A><a>open");
    // A replacement holding the open tag, and identical tags, still end.
    EXPECT_EQ(Html().ReplaceBetweenTags("<a>x</a>", "<a>", "</a>", "<a>"), "<a><a></a>");
    // With identical tags, the second bar closes the first pair and does not open another.
    EXPECT_EQ(Html().ReplaceBetweenTags("x|y|z", "|", "|", "Q"), "x|Q|z");
}

TEST(TaggedTest, TextUtilities)
{
    EXPECT_EQ(Html().CleanWord(""), "");
    // Punctuation and brackets go, the underscore becomes a blank and the ends are trimmed. A zero
    // becomes "o", while "3" stays.
    EXPECT_EQ(Html().CleanWord(" H3ll0, w()rld_(x){y}~-. "), "H3llo world xy");
    EXPECT_EQ(Html().CleanWord("l33t@1"), "l33tai");

    // The bytes are read only up to the NUL and then trimmed.
    EXPECT_EQ(Html().ByteArrayToString({' ', 'a', 'b', ' ', 0, 'c'}), "ab");
    EXPECT_EQ(Html().ByteArrayToString({}), "");

    // Positions start at 1 and case is ignored. 0 means not found, and an empty pattern gives 1.
    EXPECT_EQ(Html().cInstr("Hello World", "WORLD"), 7);
    EXPECT_EQ(Html().cInstr("Hello", "x"), 0);
    EXPECT_EQ(Html().cInstr("Hello", ""), 1);
}

} // namespace
