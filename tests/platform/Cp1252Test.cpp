#include "platform/Cp1252.h"

#include <QString>

#include <random>

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteSurvivesQStringAndUtf8RoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(cp1252::FromQString(cp1252::ToQString(all)), all);
    EXPECT_EQ(cp1252::FromUtf8(cp1252::ToUtf8(all)), all);
    EXPECT_EQ(cp1252::FromUtf8Exact(cp1252::ToUtf8(all)).value(), all);
}

TEST(Cp1252, HighBytesMapToTheirCharacters)
{
    EXPECT_EQ(cp1252::ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252::ToUnicode(0x97), U'\u2014');
    EXPECT_EQ(cp1252::ToUtf8("\x93Hi\x94"), "\xE2\x80\x9CHi\xE2\x80\x9D");
    EXPECT_EQ(cp1252::FromUtf8("caf\xC3\xA9 \xE2\x98\x83"), "caf\xE9 ?");
    EXPECT_FALSE(cp1252::FromUtf8Exact("\xE2\x98\x83").has_value());
}

TEST(Cp1252, DetectsUtf8)
{
    EXPECT_TRUE(cp1252::LooksLikeUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(cp1252::LooksLikeUtf8("caf\xE9"));
    EXPECT_FALSE(cp1252::LooksLikeUtf8("plain ascii"));
    EXPECT_FALSE(cp1252::LooksLikeUtf8("\xC3"));
    EXPECT_FALSE(cp1252::LooksLikeUtf8("\xC0\xAF")); // overlong
}

TEST(Cp1252, CaseFoldsAccentedLetters)
{
    EXPECT_EQ(cp1252::ToUpper("\xE9t\xE9 \x9A\xFF"), "\xC9T\xC9 \x8A\x9F");
    EXPECT_EQ(cp1252::ToLower("\xC9T\xC9 \xD7"), "\xE9t\xE9 \xD7");
    EXPECT_TRUE(cp1252::EqualsNoCase("\xC9t\xE9", "\xE9T\xC9"));
    EXPECT_EQ(cp1252::FindNoCase("Hello World", "WORLD"), 7u);
    EXPECT_EQ(cp1252::FindNoCase("Hello World", "o", 6), 8u);
    EXPECT_EQ(cp1252::FindNoCase("Hello", "xyz"), 0u);
}

TEST(Cp1252, SearchesIgnoringCaseFindWhatTheLoweredTextsShow)
{
    // The model: lower both texts and search exactly, forwards for the first
    // match at or after the start, backwards for the last one at or before it.
    // Needles with a byte of no other case ("<", "&", a digit) and needles of
    // letters alone, over haystacks of the same few bytes, from every start.
    const std::string bytes = std::string("aAbB<&1 \xE9\xC9\x9F\xFF", 12);
    std::mt19937 rng(1252);
    auto draw = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += bytes[rng() % bytes.size()];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string hay = draw(rng() % 24);
        const std::string needle = draw(1 + rng() % 4);
        const std::string lowHay = cp1252::ToLower(hay);
        const std::string lowNeedle = cp1252::ToLower(needle);
        for (size_t start = 1; start <= hay.size() + 2; ++start) {
            const size_t at = start - 1 <= lowHay.size() ? lowHay.find(lowNeedle, start - 1) : std::string::npos;
            ASSERT_EQ(cp1252::FindNoCase(hay, needle, start), at == std::string::npos ? 0 : at + 1)
                << "'" << hay << "' '" << needle << "' from " << start;
            const size_t last = lowHay.rfind(lowNeedle, start - 1);
            ASSERT_EQ(cp1252::FindLastNoCase(hay, needle, start), last == std::string::npos ? 0 : last + 1)
                << "'" << hay << "' '" << needle << "' back from " << start;
        }
    }
    EXPECT_EQ(cp1252::FindNoCase("<p>x</STYLE> </style>", "</style>"), 5u);
    EXPECT_EQ(cp1252::FindNoCase("&HELLIP; &hellip;", "&Hellip;", 2), 10u);
    EXPECT_EQ(cp1252::FindLastNoCase("Hello World", "o", 100), 8u);
    EXPECT_EQ(cp1252::FindLastNoCase("Hello World", "O", 7), 5u);
    EXPECT_EQ(cp1252::FindLastNoCase("Hello World", "xyz", 11), 0u);
}

// A long text is read back a stretch at a time: matches astride the
// stretches' seams, the nearest one behind the start, or none at all.
TEST(Cp1252, FindLastNoCaseInALongText)
{
    std::string text(1024 * 1024, 'a');
    for (const size_t place : {size_t{3}, size_t{65530}, size_t{65536}, size_t{131070}, size_t{700000}})
        text.replace(place, 4, "[PB]");
    EXPECT_EQ(cp1252::FindLastNoCase(text, "[pb]", text.size()), 700001u);
    EXPECT_EQ(cp1252::FindLastNoCase(text, "[pb]", 700000), 131071u);
    EXPECT_EQ(cp1252::FindLastNoCase(text, "[pb]", 131070), 65537u);
    EXPECT_EQ(cp1252::FindLastNoCase(text, "[pb]", 65536), 65531u);
    EXPECT_EQ(cp1252::FindLastNoCase(text, "[pb]", 65530), 4u);
    EXPECT_EQ(cp1252::FindLastNoCase(text, "[pb]", 3), 0u);
    EXPECT_EQ(cp1252::FindLastNoCase(text, "z", text.size()), 0u);
}

// A long text, searched in pieces beside worker threads, gives the same
// places: a match astride the pieces' seams, from a start past earlier ones.
TEST(Cp1252, FindNoCaseInALongText)
{
    std::string hay(9 * 1024 * 1024, 'a');
    const size_t seam = 2 * 1024 * 1024;
    hay.replace(seam - 3, 17, "Project GUTENBERG");
    hay.replace(3 * seam + 5, 17, "project gutenberg");
    EXPECT_EQ(cp1252::FindNoCase(hay, "project gutenberg"), seam - 2);
    EXPECT_EQ(cp1252::FindNoCase(hay, "PROJECT gutenberg", seam), 3 * seam + 6);
    EXPECT_EQ(cp1252::FindNoCase(hay, "project gutenberg", 3 * seam + 7), 0u);
    EXPECT_EQ(cp1252::FindNoCase(hay, "z"), 0u);

    // A match just inside, astride or just past the stretch close ahead of
    // the start, which is looked at first, is found where it stands.
    const size_t from = 1000;
    for (const size_t offset : {0, 262140, 262142, 262143, 262144, 262145, 300000}) {
        std::string text(9 * 1024 * 1024, 'a');
        text.replace(from + offset, 4, "[PB]");
        EXPECT_EQ(cp1252::FindNoCase(text, "[pb]", from + 1), from + offset + 1) << offset;
    }
    // Each match after the last, in a long text with many.
    std::string marks(9 * 1024 * 1024, 'a');
    for (size_t at = 50; at + 4 <= marks.size(); at += 100)
        marks.replace(at, 4, "[pb]");
    size_t found = 0;
    for (size_t at = cp1252::FindNoCase(marks, "[PB]"); at != 0; at = cp1252::FindNoCase(marks, "[PB]", at + 4))
        ASSERT_EQ(at - 1, 50 + 100 * found++);
    EXPECT_EQ(found, (marks.size() - 54) / 100 + 1);
}

TEST(Cp1252, CharactersBeyondTheCodePageBecomeOneQuestionMarkEach)
{
    QString text = QStringLiteral("a");
    text += QChar(0xD83D); // a pair: one character beyond the code page
    text += QChar(0xDE00);
    text += QChar(0xD800); // a lone high surrogate
    text += QStringLiteral("b");
    text += QChar(0xDC00); // a lone low surrogate
    text += QChar(0x2014);
    text += QChar(0x0100);
    text += QChar(0x00E9);
    EXPECT_EQ(cp1252::FromQString(text), "a??b?\x97?\xE9");
}

// A name an archive stores in UTF-8 is spelt in the code page so that names
// that differ stay apart: each character the code page lacks as "{U+", its
// code point and "}", and the spelling reads back to the name.
TEST(Cp1252, ArchiveNamesBeyondTheCodePageAreSpeltApartAndReadBack)
{
    struct Case {
        std::string utf8;
        std::string spelt;
    } cases[] = {
        {"\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.txt", "{U+043A}{U+043D}{U+0438}{U+0433}{U+0430}.txt"},
        {"\xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.txt", "{U+043F}{U+0435}{U+0441}{U+043D}{U+044F}.txt"},
        {"caf\xC3\xA9 \xE2\x80\x94 a/b.txt", "caf\xE9 \x97 a/b.txt"},     // the code page holds them
        {"\xF0\x9F\x98\x80\xC4\x80.txt", "{U+1F600}{U+0100}.txt"},         // beyond 16 bits too
        {"{U+0041}.txt", "{U+0041}.txt"},                                   // a letter the code page holds stays as written
        // The name's own text of a spelling is spelt apart from the letter it names.
        {"{U+043A}.txt", "{U+007B}U+043A}.txt"},
        {"{U+007B}\xD0\xBA", "{U+007B}U+007B}{U+043A}"},
        {"{U+43A}{U+043a", "{U+43A}{U+043a"},                               // no spelling: as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spelt);
        EXPECT_EQ(cp1252::SpeltName(c.utf8), c.spelt);
        EXPECT_EQ(cp1252::SpeltName(c.utf8).find(','), std::string::npos);
        EXPECT_EQ(cp1252::NameFromSpelling(c.spelt), c.utf8);
    }
    // A name of the code page's own letters is spelt as SpeltName spells it.
    EXPECT_EQ(cp1252::SpeltCodePage("{U+043A}caf\xE9.txt"), "{U+007B}U+043A}caf\xE9.txt");
    EXPECT_EQ(cp1252::SpeltCodePage("caf\xE9 {U+0041}.txt"), "caf\xE9 {U+0041}.txt");
}
