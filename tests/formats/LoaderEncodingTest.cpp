#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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
// from, stray bytes next to whole sequences and long ASCII runs, every
// character of the code page and characters that composing changes (an en
// quad, the Kelvin and ohm signs, a mark that is another mark): the book text
// is what decoding and composing the whole book at once gives.
TEST(LoaderEncodingTest, Utf8BooksComposeAsAWhole)
{
    std::vector<std::string> parts = {"e", "a", "word ", "a long run of plain ASCII words ", "\xCC\x81", "\xCC\x88",
                                      "\xC3\xA9", "\xC3", "\xA9", "\xE2\x82\xAC", "\xE4\xB8\x80", "\n", "\r\n", "\xF0\x9F"};
    auto utf8Of = [](char32_t cp) {
        return QString::fromUcs4(&cp, 1).toStdString();
    };
    for (int b = 0x80; b <= 0xFF; ++b)
        parts.push_back(utf8Of(cp1252::ToUnicode(static_cast<unsigned char>(b))));
    for (const char32_t cp : {U'\u2000', U'\u2001', U'\u2010', U'\u2015', U'\u212A', U'\u2126', U'\u212B', U'\u0340',
                              U'\u0300', U'\u0327', U'\u02FF', U'\u0374', U'\u037E'})
        parts.push_back(utf8Of(cp));
    for (const unsigned seed : {3u, 4u, 5u}) {
        std::mt19937 rng(seed);
        std::string book = "\xEF\xBB\xBF";
        while (book.size() < 200000)
            book += parts[rng() % parts.size()];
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

// Text in Unicode composes and maps a piece at a time as it does whole, and as
// the whole text composed first: marks after their letters, Hangul syllables
// of parts, pairs of surrogates and letters the code page lacks, wherever the
// pieces end.
TEST(LoaderEncodingTest, UnicodeTextComposesAsAWholeInPieces)
{
    const char16_t* parts[] = {u"e", u"a ", u"\u0301", u"\u0308", u"\u00E9", u"\u1100", u"\u1161", u"\u11A8",
                               u"\u4E00", u"\U0001F600", u"\u20AC", u"\r\n", u"plain words "};
    std::mt19937 rng(9);
    QString text;
    while (text.size() < 100000)
        text += QString::fromUtf16(parts[rng() % std::size(parts)]);
    const std::string whole = bookencoding::FromUnicode(text, text.size());
    // Composed already, each character maps as it stands: the same text.
    EXPECT_EQ(bookencoding::FromUnicode(text.normalized(QString::NormalizationForm_C), text.size()), whole);
    for (const qsizetype piece : {1, 2, 7, 1000, 64 * 1024})
        EXPECT_EQ(bookencoding::FromUnicode(text, piece), whole) << "pieces of " << piece;
}


namespace {

// The rule written out: read from the start, each byte above ASCII met either
// begins a valid UTF-8 sequence, read whole, or is a stray byte alone; has
// tells which of the bytes 128 to 136 occur.
bookencoding::HighBytes ReadHighBytesInOrder(std::string_view bytes)
{
    bookencoding::HighBytes high;
    for (size_t pos = 0; pos < bytes.size();) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const size_t start = pos;
        if (utf8::Next(bytes, pos)) {
            ++high.valid;
        } else {
            ++high.stray;
            ++pos;
        }
        for (size_t at = start; at < pos; ++at) {
            const auto b = static_cast<unsigned char>(bytes[at]);
            if (b >= 128 && b <= 136)
                high.has[b - 128] = true;
        }
    }
    return high;
}

::testing::AssertionResult SameHighBytes(std::string_view bytes)
{
    const bookencoding::HighBytes got = bookencoding::ScanHighBytes(bytes);
    const bookencoding::HighBytes want = ReadHighBytesInOrder(bytes);
    const bool same = got.valid == want.valid && got.stray == want.stray &&
                      std::equal(std::begin(got.has), std::end(got.has), std::begin(want.has));
    if (same)
        return ::testing::AssertionSuccess();
    auto has = [](const bookencoding::HighBytes& h) {
        std::string flags;
        for (bool b : h.has)
            flags += b ? '1' : '0';
        return flags;
    };
    std::string hex;
    for (unsigned char c : bytes.substr(0, 80))
        hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15], hex += ' ';
    return ::testing::AssertionFailure() << "valid " << got.valid << " stray " << got.stray << " has " << has(got)
                                         << ", read in order: valid " << want.valid << " stray " << want.stray
                                         << " has " << has(want) << "; " << bytes.size() << " bytes: " << hex;
}

} // namespace

// The count of valid sequences and strays and the style-code bytes seen, as
// reading in order gives them: every byte value before every other at the
// places where the scan's blocks of bytes meet, sequences cut off by the end
// of the text, and random texts from ASCII-only to all high bytes, long
// enough for the scan's running counts to be summed several times.
TEST(LoaderEncodingTest, HighBytesAreCountedAsReadingInOrderCountsThem)
{
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            for (size_t at : {0u, 14u, 15u, 31u, 33u}) {
                std::string text(36, 'a');
                text[at] = static_cast<char>(first);
                text[at + 1] = static_cast<char>(second);
                text[at + 2] = '\x80';
                ASSERT_TRUE(SameHighBytes(text));
            }
        }
    }
    const char* sequences[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"};
    for (std::string_view sequence : sequences) {
        for (size_t length = 1; length <= 70; ++length) {
            for (size_t cut = 0; cut <= sequence.size(); ++cut) {
                const std::string whole = std::string(length, '\xA9') + std::string(sequence);
                ASSERT_TRUE(SameHighBytes(std::string_view(whole).substr(0, whole.size() - cut)));
                ASSERT_TRUE(SameHighBytes(std::string(length, 'x') + std::string(sequence.substr(0, cut))));
            }
        }
    }
    // Bytes drawn from classes that matter to UTF-8, each text with its own
    // share of high bytes.
    const std::string classes[] = {
        "abc <&\n",                        // ASCII
        "\x80\x81\x82\x83\x84\x85\x86\x87\x88", // style codes, also continuations
        "\x89\x9F\xA0\xA9\xBF",            // other continuations
        "\xC0\xC1\xC2\xC3\xDF",            // two-byte leads, overlong ones too
        "\xE0\xE2\xE9\xED\xEF",            // three-byte leads
        "\xF0\xF4\xF5\xF8\xFF",            // four-byte leads and bytes no sequence begins with
    };
    std::mt19937 rng(41);
    for (int round = 0; round < 3000; ++round) {
        const size_t length = round % 10 == 0 ? 2000 + rng() % 12000 : rng() % 200;
        const unsigned highShare = rng() % 101;
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            const std::string& pick = rng() % 100 < highShare ? classes[1 + rng() % 5] : classes[0];
            text += pick[rng() % pick.size()];
        }
        ASSERT_TRUE(SameHighBytes(text));
    }
    // UTF-8 of code points of every length, then with random bytes written over some.
    std::u32string codePoints;
    while (codePoints.size() < 20000) {
        const char32_t cp = rng() % 3 == 0 ? U' ' : rng() % 3 == 0 ? 0x80 + rng() % 0x780 : rng() % 0x110000;
        if (cp < 0xD800 || cp > 0xDFFF)
            codePoints += cp;
    }
    const QByteArray encoded = QString::fromUcs4(codePoints.data(), static_cast<qsizetype>(codePoints.size())).toUtf8();
    std::string utf8(encoded.constData(), static_cast<size_t>(encoded.size()));
    EXPECT_TRUE(SameHighBytes(utf8));
    for (int round = 0; round < 20; ++round) {
        for (int hole = 0; hole < 200; ++hole)
            utf8[rng() % utf8.size()] = static_cast<char>(rng() % 256);
        ASSERT_TRUE(SameHighBytes(utf8));
    }
}

namespace {

// The bytes the text loader gives back as they are: seven bits whatever they
// declare, and a code-page text whose style codes pair up; not UTF-16, UTF-8
// with bytes above 127, nor a code-page text with a code byte that becomes a
// character.
TEST(LoaderEncodingTest, BytesThatAreTheirOwnBookText)
{
    struct Case {
        std::string bytes;
        bool own;
    } cases[] = {
        {"ascii only\r\n[pb] <b> &#65;", true},
        {"<meta charset=\"UTF-8\">ascii", true},
        {"", true},
        {std::string("nul\0inside", 10), true},
        {"caf\xE9 \x93q\x94", true},
        {"\x80" "bold\x81 and \x82slanted\x83 \x85", true},
        {"\x80" "bold alone", false},
        {"\x87under\x88 \x84 centre", true},
        {"caf\xC3\xA9 in UTF-8", false},
        {"\xEF\xBB\xBFmarked", false},
        {"<meta charset=\"UTF-8\">caf\xC3\xA9", false},
        {std::string("\xFF\xFEw\0", 4), false},
    };
    for (const Case& c : cases) {
        if (c.own)
            EXPECT_EQ(bookencoding::ToBookText(c.bytes), c.bytes) << c.bytes;
        else
            EXPECT_NE(bookencoding::ToBookText(c.bytes), c.bytes) << c.bytes;
    }
}

} // namespace
