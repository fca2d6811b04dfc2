// The compiled-book codec: encoding steps, the shift, and exact round trips.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

#include "formats/modBookMakingSubs.h"

namespace {

using namespace modBookMakingSubs;

std::string Encode(std::string text)
{
    SetupWords();
    FilterTextString(text);
    return text;
}

// Decoded both ways: into a new text, and over the text itself (given spare
// capacity behind it, as a book read from its file has); the two must agree.
std::string Decode(const std::string& encoded)
{
    std::string text(encoded.begin(), encoded.end()); // no spare capacity behind it
    std::string withCapacity;
    withCapacity.reserve(encoded.size() * 12 + 16);
    withCapacity = encoded;
    DecodeText(text);
    DecodeText(withCapacity);
    EXPECT_EQ(withCapacity, text) << "decoded over itself";
    return text;
}

std::string Bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s.push_back(static_cast<char>(c));
    return s;
}

TEST(BrnCodec, EmptyTextStaysEmpty)
{
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Decode(""), "");
}

TEST(BrnCodec, CrLfBecomesOneCharacter)
{
    const std::string encoded = Encode("A\r\nB");
    EXPECT_EQ(encoded.size(), 3u);
    EXPECT_EQ(Decode(encoded), "A\rB");
}

TEST(BrnCodec, CapitalTagsBecomeCodesOthersStay)
{
    EXPECT_EQ(Decode(Encode("<B>bold</B> <I>i</I><U>u</U><C><P>")),
              Bytes({128}) + "bold" + Bytes({129}) + " " + Bytes({130}) + "i" + Bytes({131}) +
                  Bytes({135}) + "u" + Bytes({136}) + Bytes({132}) + Bytes({134}));
    EXPECT_EQ(Decode(Encode("<b>bold</b> < B>")), "<b>bold</b> < B>");
}

TEST(BrnCodec, TypographicCharactersComeBackPlain)
{
    EXPECT_EQ(Decode(Encode("wait" + Bytes({133}) + " " + Bytes({145}) + "a" + Bytes({146}) + " " +
                            Bytes({147}) + "b" + Bytes({148}))),
              "wait... 'a' \"b\"");
}

TEST(BrnCodec, NeighbouringEqualCharactersGetDifferentBytes)
{
    const std::string encoded = Encode("xx");
    ASSERT_EQ(encoded.size(), 2u);
    EXPECT_NE(encoded[0], encoded[1]);
    EXPECT_NE(encoded, "xx");
}

TEST(BrnCodec, WordsAreSubstitutedAndShrinkTheText)
{
    const std::string text = "Then the thing that was in the house and the hall went on.";
    const std::string encoded = Encode(text);
    EXPECT_LT(encoded.size(), text.size());
    EXPECT_EQ(Decode(encoded), text);
}

TEST(BrnCodec, EveryByteValueSurvives)
{
    // Bytes that are the table's own codes, the escape byte, '~' and '|' in
    // words, byte 200 and the markup codes: nothing is lost or turned into words.
    std::string text;
    for (int c = 0; c < 256; ++c) {
        if (c == 13 || c == 133 || (c >= 145 && c <= 148))
            continue; // changed by the preparing steps
        text += std::string(1, static_cast<char>(c)) + "the" + std::string(1, static_cast<char>(c));
    }
    text += "~as|ll~ ~~||as ll " + Bytes({127, 127, 161}) + "~";
    EXPECT_EQ(Decode(Encode(text)), text);
}

TEST(BrnCodec, RandomTextsRoundTrip)
{
    std::mt19937 random(20240611);
    const std::string pieces[] = {"the ", "and", "ing", "~", "|", "as", "ll", "\r", "\n",
                                  Bytes({127}), Bytes({161}), Bytes({200}), Bytes({255}), "e"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) {
            if (random() % 2)
                text += pieces[random() % std::size(pieces)];
            else
                text.push_back(static_cast<char>(random() % 256));
        }
        // Only what the preparing steps leave untouched round-trips exactly.
        std::string prepared;
        for (char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u != 13 && u != 133 && (u < 145 || u > 148) && u != '<')
                prepared.push_back(c);
        }
        ASSERT_EQ(Decode(Encode(prepared)), prepared) << "round " << round;
    }
}

// A long book decodes over its own bytes, a piece at a time, to what it was.
TEST(BrnCodec, ALongTextRoundTrips)
{
    std::mt19937 random(7);
    const std::string pieces[] = {"the ", "and ", "thing", "~", "|", "as", "ll", "\n", "plain words ",
                                  Bytes({127}), Bytes({161}), Bytes({200}), Bytes({255})};
    std::string text;
    while (text.size() < 400000)
        text += pieces[random() % std::size(pieces)];
    ASSERT_EQ(Decode(Encode(text)), text);
    // Books long enough to be measured and undone in pieces in parallel:
    // one of escape pairs only, where every piece meets the next inside a run
    // of escapes, and one of everything.
    const std::string escapes(9 * 1024 * 1024, static_cast<char>(127));
    ASSERT_EQ(Decode(Encode(escapes)), escapes);
    while (text.size() < 9 * 1024 * 1024)
        text += pieces[random() % std::size(pieces)];
    ASSERT_EQ(Decode(Encode(text)), text);
}

// Long books whose text runs ahead of its bytes and falls back again (words
// that make six bytes of one, then escape pairs that make one byte of two),
// in short waves and in waves longer than the pieces undone in parallel; and
// one that only falls back.
TEST(BrnCodec, LongTextsThatGrowAndShrinkRoundTrip)
{
    for (const auto& [words, escapes] : {std::pair<size_t, size_t>{3000, 1000}, {3 << 20, 1 << 20}, {600, 3000}}) {
        std::string text;
        while (text.size() < 20 * 1024 * 1024) {
            for (size_t i = 0; i < words; i += 6)
                text += " that ";
            text.append(escapes, static_cast<char>(127));
        }
        ASSERT_EQ(Decode(Encode(text)), text) << "waves of " << words << " and " << escapes;
    }
}

// The prepared text: the first three encoding steps, written out plainly here
// as the check for the codec.
std::string Prepared(std::string text)
{
    auto replaceAll = [&](const std::string& find, const std::string& with) {
        std::string out;
        size_t from = 0;
        for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
            out += text.substr(from, at - from) + with;
            from = at + find.size();
        }
        text = out + text.substr(from);
    };
    const std::pair<const char*, int> tags[] = {{"<B>", 128}, {"</B>", 129}, {"<I>", 130}, {"</I>", 131},
                                                {"<U>", 135}, {"</U>", 136}, {"<C>", 132}, {"<P>", 134}};
    for (const auto& [tag, code] : tags)
        replaceAll(tag, Bytes({code}));
    replaceAll("\r\n", "\r");
    replaceAll(Bytes({145}), "'");
    replaceAll(Bytes({146}), "'");
    replaceAll(Bytes({147}), "\"");
    replaceAll(Bytes({148}), "\"");
    replaceAll(Bytes({133}), "...");
    return text;
}

TEST(BrnCodec, AnyBookTextComesBackAsItsPreparedText)
{
    // Random book texts over all 256 byte values, salted with what the
    // encoder treats specially: tags in both cases, line ends, typographic
    // characters, the table's codes and the escape, and frequent words.
    std::mt19937 random(8);
    const std::string pieces[] = {"<B>", "</B>", "<I>", "</I>", "<U>", "</U>", "<C>", "<P>", "<b>", "</i>",
                                  "< B>", "<</B>>", "\r\n", "\r\n\n", "\r\r\n", "\r", "\n", Bytes({133}),
                                  Bytes({145}), Bytes({146}), Bytes({147}), Bytes({148}), Bytes({127}),
                                  Bytes({127, 161}), Bytes({161}), Bytes({190}), "~", "|", " the ", "ing",
                                  "tion", "as", "ll", "The ", "...", Bytes({200}), " "};
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 300);
        for (int i = 0; i < length; ++i) {
            if (random() % 3 == 0)
                text += pieces[random() % std::size(pieces)];
            else
                text.push_back(static_cast<char>(random() % 256));
        }
        const std::string encoded = Encode(text);
        ASSERT_EQ(Decode(encoded), Prepared(text)) << "round " << round;
    }
}

TEST(BrnCodec, EdgeCasesOfThePreparingSteps)
{
    struct Case {
        std::string book, prepared;
    } cases[] = {
        {"A\r\nB", "A\rB"},
        {"A\rB\nC\n\rD", "A\rB\nC\n\rD"}, // lone CR and LF stay
        {"\r\r\n\n", "\r\r\n"},
        {"<B>x</B>", Bytes({128}) + "x" + Bytes({129})},
        {"<b>x</b><Bx></ B>", "<b>x</b><Bx></ B>"},
        {"<<B>>", "<" + Bytes({128}) + ">"},
        {"<C><P><U>u</U><I>i</I>", Bytes({132, 134, 135}) + "u" + Bytes({136, 130}) + "i" + Bytes({131})},
        {Bytes({145}) + "a" + Bytes({146}), "'a'"},
        {Bytes({147}) + "q" + Bytes({148}), "\"q\""},
        {"so" + Bytes({133}) + Bytes({133}), "so......"},
        {Bytes({151, 200, 134}), Bytes({151, 200, 134})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Prepared(c.book), c.prepared);
        EXPECT_EQ(Decode(Encode(c.book)), c.prepared);
    }
}

TEST(BrnCodec, TableHasDistinctCodesAndFreesPrintableOnesFirst)
{
    SetupWords();
    std::set<short> codes(WordCode.begin(), WordCode.end());
    EXPECT_EQ(codes.size(), 48u);
    int upper = 0;
    for (int i = 0; i < kWordCount; ++i) {
        EXPECT_GE(WordText[i].size(), 1u);
        EXPECT_LE(WordText[i].size(), 7u);
        if (WordCode[i] > 127) {
            ++upper;
            continue;
        }
        // An ordinary character as a code: an earlier entry removes all of it.
        bool freed = false;
        for (int j = 0; j < i; ++j)
            freed = freed || WordText[j] == std::string(1, static_cast<char>(WordCode[i]));
        EXPECT_TRUE(freed) << "entry " << i + 1;
    }
    EXPECT_EQ(upper, 46);
}

TEST(BrnCodec, AnyBytesDecodeWithoutHarm)
{
    std::string junk;
    for (int c = 255; c >= 0; --c)
        junk.push_back(static_cast<char>(c));
    EXPECT_NO_THROW(Decode(junk));
    EXPECT_NO_THROW(Decode(Bytes({127})));
}

} // namespace
