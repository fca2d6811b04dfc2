#include <gtest/gtest.h>

#include "platform/RtfReader.h"
#include "support/Fixtures.h"
#include "support/TextBytes.h"

#include <string>

namespace {

TEST(RtfReaderTest, PlainTextOfADocument)
{
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi Hello\\par World}", "Hello\r\nWorld"},
        {"{\\rtf1 {\\b bold} and {\\i it}\\line next\\tab x}", "bold and it\r\nnext\tx"},
        {"{\\rtf1 caf\\'e9 \\'93q\\'94}", "caf\xE9 \x93q\x94"},
        {"{\\rtf1 a\\u8212\\'97b \\uc2\\u233xxc \\u-3913?}", "a\x97" "b \xE9" "c ?"},
        {"{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0;}{\\*\\generator W;}{\\info{\\title T}}Body}", "Body"},
        {"{\\rtf1 a{\\*\\unknown hidden}b{\\pict\\pngblip 89504e47}c}", "abc"},
        {"{\\rtf1 \\{braces\\} \\\\ \\emdash\\ldblquote q\\rdblquote}", "{braces} \\ \x97\x93q\x94"},
        {"{\\rtf1 a\\bin3 {}}b}", "ab"},
        {"{\\rtf1 line\r\nbreaks\r\n in source}", "linebreaks in source"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0}", "?"},
        {"{\\rtf1 a\\endash b\\lquote c\\rquote\\emspace\\enspace\\qmspace d\\sect e\\page f\\bullet}",
         "a\x96" "b\x91" "c\x92   d\r\ne\r\nf\x95"},
        {"{\\rtf1\\mac \\'8e}", "\xE9"},
        {"{\\rtf1\\pc \\'82}", "\xE9"},
        // Code page 850, where it differs from 437 (a cent sign and a theta there).
        {"{\\rtf1\\pca \\'82\\'9b\\'e9}", "\xE9\xF8\xDA"},
        {"{\\rtf1 a\\u8212 b\\ansicpg c\\u d}", "a\x97" "cd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtf::ToPlainText(c.rtf), c.text) << c.rtf;
}

// A character beyond the Basic Multilingual Plane comes as two \uN words,
// the halves of a UTF-16 surrogate pair: they make one character, whatever
// fallbacks stand between them; a first half with no second is no character.
TEST(RtfReaderTest, SurrogatePairsMakeOneCharacter)
{
    const QString grinning = QString::fromUcs4(U"\U0001F600", 1);
    struct Case {
        const char* rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1 a\\u-10179?\\u-8704?b}", "a" + grinning + "b"},
        {"{\\rtf1\\uc0 a\\u55357\\u56832 b}", "a" + grinning + "b"},
        {"{\\rtf1 \\uc2\\u-10179xx\\u-8704xx\\u-10179??\\u-8704??}", grinning + grinning},
        {"{\\rtf1 a\\u-10179?b}", "ab"},
    };
    for (const Case& c : cases) {
        const rtf::Result result = rtf::Read(c.rtf);
        ASSERT_TRUE(result.ok) << c.rtf;
        EXPECT_EQ(result.text, c.text) << c.rtf;
    }
}

TEST(RtfReaderTest, CodePageOfTheDocumentDecodesHexBytes)
{
    rtf::Result result = rtf::Read("{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.text, QString::fromUtf8("\xD0\x90\xD0\xB1"));
}

TEST(RtfReaderTest, RefusesWhatIsNoDocumentOrTooDeep)
{
    EXPECT_FALSE(rtf::Read("plain text").ok);
    EXPECT_EQ(rtf::ToPlainText("plain text"), "");

    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < rtf::kMaxDepth + 10; ++i)
        deep += "{x";
    EXPECT_FALSE(rtf::Read(deep).ok);

    EXPECT_FALSE(rtf::Read("{\\rtf1 a\\bin999 short}").ok);
    // An unclosed document keeps what it has.
    EXPECT_EQ(rtf::ToPlainText("{\\rtf1 open {\\b end"), "open end");
}

// A file cut off before its closing brace gives exactly the text so far. The
// document is read from a larger buffer whose next byte would change the text
// if the reader looked past the end.
TEST(RtfReaderTest, ACutOffDocumentGivesTheTextSoFar)
{
    struct Case {
        const char* document;
        char next; // the byte behind the cut
        const char* text;
    } cases[] = {
        {"{\\rtf1 Hello wor", 'X', "Hello wor"},
        {"{\\rtf1 Hello {\\b bo", 'X', "Hello bo"},
        {"{\\rtf1 caf\\'e", '9', "caf"},
        {"{\\rtf1 end\\", '{', "end"},
        {"{\\rtf1 tab\\ta", 'b', "tab"},
    };
    for (const Case& c : cases) {
        const std::string buffer = std::string(c.document) + c.next + "}";
        const std::string_view cut(buffer.data(), buffer.size() - 2);
        EXPECT_EQ(rtf::ToPlainText(cut), c.text) << c.document;
    }
}

// A list item's number lives in a destination the reader keeps: the number and
// its tab stay, also when font or size words come first inside the group.
TEST(RtfReaderTest, ListNumbersAreKeptAfterFurtherControlWords)
{
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1{\\*\\pntext\\f1 1.\\tab}First}", "1.\tFirst"},
        {"{\\rtf1{\\*\\pntext\\f1\\fs20\\b 2.\\tab}Second}", "2.\tSecond"},
        {"{\\rtf1{\\*\\listtext\\f2\\fs24 3.\\tab}Third}", "3.\tThird"},
        {"{\\rtf1{\\*\\pntext 4.\\tab}Fourth}", "4.\tFourth"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtf::ToPlainText(c.rtf), c.text) << c.rtf;
}

// A document written by another program (see tests/fixtures/formats/README.md):
// its font and colour tables, paragraph properties, \uN with fallbacks and
// the bullet symbol all reduce to the text a reader sees.
TEST(RtfReaderTest, DocumentWrittenByPandoc)
{
    const std::string rtfBytes = FixtureBytes("formats/pandoc-sample.rtf");
    ASSERT_FALSE(rtfBytes.empty()) << "fixture missing";
    EXPECT_EQ(rtf::ToPlainText(rtfBytes),
              "Chapter One\r\n"
              "It was a bright cold day in April, and the clocks were striking thirteen.\r\n"
              "Caf\xE9 cr\xE8me \x97 \x93quoted\x94 and \x91single\x92 \x85 na\xEFve Zo\xEB paid 5 \x80.\r\n"
              "\x95\tfirst item\r\n"
              "\x95\tsecond item\r\n"
              "Last line.\r\n");
}

// Footnotes follow the whole text, each a paragraph that begins with its
// number; without them the text is the body alone, numbers in place.
TEST(RtfReaderTest, FootnotesFollowTheWholeText)
{
    const std::string document = "{\\rtf1 A\\chftn{\\footnote\\chftn first}B\\par C{\\footnote second}\\par}";
    EXPECT_EQ(rtf::Read(document).text, QStringLiteral("A[1]B\r\nC\r\n[1] first\r\n[2] second\r\n"));
    const rtf::Result body = rtf::ReadWithoutNotes(document);
    EXPECT_TRUE(body.ok);
    EXPECT_EQ(body.text, QStringLiteral("A[1]B\r\nC\r\n"));
    EXPECT_FALSE(rtf::ReadWithoutNotes("plain text").ok);
}

// A long document's text handed over in pieces is the text made whole: each
// piece but the last ends before a character below 128, and the bytes said
// to be read only ever grow.
TEST(RtfReaderTest, TheTextInPiecesIsTheWholeText)
{
    const std::string document = LongRtfDocument(400000);
    const rtf::Result whole = rtf::Read(document);
    ASSERT_TRUE(whole.ok);
    QString pieces;
    size_t lastConsumed = 0;
    int count = 0;
    const rtf::Result streamed = rtf::Read(document, [&](const QString& piece, size_t consumed) {
        if (!pieces.isEmpty() && !piece.isEmpty()) {
            EXPECT_LT(piece.front().unicode(), 0x80u) << "piece " << count;
        }
        EXPECT_GE(consumed, lastConsumed);
        EXPECT_LE(consumed, document.size());
        lastConsumed = consumed;
        pieces += piece;
        ++count;
    });
    ASSERT_TRUE(streamed.ok);
    EXPECT_GT(count, 3);
    EXPECT_TRUE(streamed.text.isEmpty());
    EXPECT_EQ(pieces, whole.text);
}

} // namespace
