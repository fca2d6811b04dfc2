#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <QString>

#include "formats/BookEncoding.h"
#include "platform/Cp1252.h"
#include "platform/Utf8.h"
#include "support/TextBytes.h"

namespace {

TEST(LoaderEncodingTest, Utf8BooksBecomeCodePageText)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC \xE4\xB8\x80", "caf\xE9 \x97 EUR ?"},
        {"\xEF\xBB\xBFplain", "plain"},
        {"<meta charset=\"UTF-8\">a\xC3", "<meta charset=\"UTF-8\">a\xC3"},
        {"<?xml version='1.0' encoding='utf-8'?><p>\xC3\xBC</p>", "<?xml version='1.0' encoding='utf-8'?><p>\xFC</p>"},
        // Windows-1252 bytes that are no UTF-8 stay as they are.
        {"caf\xE9 \x93q\x94", "caf\xE9 \x93q\x94"},
        {"<meta charset=iso-8859-1>\xE9", "<meta charset=iso-8859-1>\xE9"},
        {"ascii only", "ascii only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookencoding::ToBookText(c.in), c.out) << c.in;
}

} // namespace

// UTF-16 with its byte order mark, both byte orders: the text as the same
// letters in the code page, a pair of surrogates as one character, and what
// does not decode as "?".
// A long UTF-8 book is converted a piece at a time: whatever falls at the
// seams (a decomposed letter, a character the code page lacks, a stray byte, a
// line end) comes out as each part does alone, and the text that grows (a
// character that becomes "EUR") or shrinks does not lose its order.
TEST(LoaderEncodingTest, LongUtf8BooksGiveWhatTheirPartsGive)
{
    const std::string bom = "\xEF\xBB\xBF";
    const char* parts[] = {"word ", "e\xCC\x81", "\xC3\xA9", "\xE2\x80\x94", "\xE2\x82\xAC\xE2\x82\xAC",
                           "\xE4\xB8\x80", "\n", "\r\n", "\xE9", "\xC3", "a\xCC\x88\xCC\x81", "\xEF\xAC\x81"};
    for (const unsigned seed : {1u, 2u}) {
        std::mt19937 rng(seed);
        std::string book = bom;
        std::string expected;
        while (book.size() < 400000) {
            const std::string part = parts[rng() % std::size(parts)];
            book += part;
            expected += bookencoding::ToBookText(bom + part);
        }
        const std::string got = bookencoding::ToBookText(book);
        const size_t from = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
        ASSERT_EQ(got.substr(from < 20 ? 0 : from - 20, 40), expected.substr(from < 20 ? 0 : from - 20, 40))
            << "seed " << seed << ", at " << from;
        ASSERT_EQ(got.size(), expected.size());
    }
}

// A long Windows-1252 book whose style-code bytes do not pair up, its result
// written over it as it is read: each byte comes out as it does alone, in
// order, also where a look-alike is longer than its byte.
TEST(LoaderEncodingTest, LongCodePageBooksGiveWhatTheirPartsGive)
{
    const char* parts[] = {"word ", "\x80", "\x82", "\x84", "\x85", "\x86", "\x87", "\r\n"};
    std::mt19937 rng(3);
    std::string book;
    std::string expected;
    while (book.size() < 400000) {
        const std::string part = parts[rng() % std::size(parts)];
        book += part;
        expected += bookencoding::ToBookText(part);
    }
    const std::string got = bookencoding::ToBookText(book);
    const size_t from = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
    EXPECT_EQ(got.substr(from < 20 ? 0 : from - 20, 40), expected.substr(from < 20 ? 0 : from - 20, 40)) << "at " << from;
    EXPECT_EQ(got.size(), expected.size());
}

TEST(LoaderEncodingTest, Utf16BooksWithAByteOrderMarkBecomeCodePageText)
{
    struct Case {
        std::u16string units;
        std::string out;
    } cases[] = {
        {u"<p>Caf\u00E9 \u2014 \u20AC</p>", "<p>Caf\xE9 \x97 EUR</p>"},
        {u"a\U0001F600b", "a?b"},        // a character beyond 16 bits, outside the code page
        {u"a\xD800" "b", "a?b"},          // a lone surrogate
        {u"", ""},
    };
    for (bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            const std::string bytes = Utf16Bytes(c.units, bigEndian);
            EXPECT_TRUE(bookencoding::IsUtf16Book(bytes));
            EXPECT_FALSE(bookencoding::IsUtf8Book(bytes));
            EXPECT_EQ(bookencoding::ToBookText(bytes), c.out) << bigEndian << " " << c.out;
        }
    }
    // An odd last byte is "?".
    EXPECT_EQ(bookencoding::ToBookText(std::string("\xFF\xFE" "a\0b", 5)), "a?");
    // Without a mark the bytes are code-page text as before.
    EXPECT_FALSE(bookencoding::IsUtf16Book("\xFF plain"));
}

// Marks that compose with the letter before them, wherever that letter came
// from, stray bytes next to whole sequences and long ASCII runs: the book
// text is what decoding and composing the whole book at once gives.
TEST(LoaderEncodingTest, Utf8BooksComposeAsAWhole)
{
    const char* parts[] = {"e", "a", "word ", "a long run of plain ASCII words ", "\xCC\x81", "\xCC\x88",
                           "\xC3\xA9", "\xC3", "\xA9", "\xE2\x82\xAC", "\xE4\xB8\x80", "\n", "\r\n", "\xF0\x9F"};
    for (const unsigned seed : {3u, 4u, 5u}) {
        std::mt19937 rng(seed);
        std::string book = "\xEF\xBB\xBF";
        while (book.size() < 200000)
            book += parts[rng() % std::size(parts)];
        std::u32string codePoints;
        const std::string_view text = std::string_view(book).substr(3);
        for (size_t pos = 0; pos < text.size();) {
            if (const auto cp = utf8::Next(text, pos))
                codePoints += *cp;
            else
                codePoints += cp1252::ToUnicode(static_cast<unsigned char>(text[pos++]));
        }
        const std::string expected = bookencoding::FromUnicode(
            QString::fromUcs4(codePoints.data(), static_cast<qsizetype>(codePoints.size())), book.size());
        const std::string got = bookencoding::ToBookText(book);
        const size_t from = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
        ASSERT_EQ(got.substr(from < 20 ? 0 : from - 20, 40), expected.substr(from < 20 ? 0 : from - 20, 40))
            << "seed " << seed << ", at " << from;
        ASSERT_EQ(got.size(), expected.size());
    }
}

// Text in Unicode composes and maps a piece at a time as it does whole: marks
// after their letters, Hangul syllables of parts, pairs of surrogates and
// letters the code page lacks, wherever the pieces end.
TEST(LoaderEncodingTest, UnicodeTextComposesAsAWholeInPieces)
{
    const char16_t* parts[] = {u"e", u"a ", u"\u0301", u"\u0308", u"\u00E9", u"\u1100", u"\u1161", u"\u11A8",
                               u"\u4E00", u"\U0001F600", u"\u20AC", u"\r\n", u"plain words "};
    std::mt19937 rng(9);
    QString text;
    while (text.size() < 100000)
        text += QString::fromUtf16(parts[rng() % std::size(parts)]);
    const std::string whole = bookencoding::FromUnicode(text, text.size());
    for (const qsizetype piece : {1, 2, 7, 1000, 64 * 1024})
        EXPECT_EQ(bookencoding::FromUnicode(text, piece), whole) << "pieces of " << piece;
}

