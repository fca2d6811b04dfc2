// The converter's plain text of HTML and PalmDOC sources: a text file holds
// the characters that book text keeps style-code bytes for (the euro sign, the
// low quotes, the f with hook, the daggers, the modifier circumflex) as
// themselves, where the reader's book text shows look-alikes.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>
#include <vector>

#include "converter/ConversionRules.h"
#include "formats/BookEncoding.h"
#include "formats/cSharedHTML.h"
#include "support/TextBytes.h"

namespace {

// The euro sign, the low quotes, the f with hook, the daggers and the modifier
// circumflex in Windows-1252, and the same in UTF-8.
const std::string kCodePage = "\x80 \x82 \x83 \x84 \x86 \x87 \x88 \x85 caf\xE9";
const std::string kUtf8 = "\xE2\x82\xAC \xE2\x80\x9A \xC6\x92 \xE2\x80\x9E \xE2\x80\xA0 \xE2\x80\xA1 \xCB\x86 "
                          "\xE2\x80\xA6 caf\xC3\xA9";

std::string FileText(std::string html)
{
    recaster::HtmlToFileText(html);
    return html;
}

std::string BookPlainText(std::string html)
{
    cSharedHTML::Instance().HtmlToPlainText(html);
    return html;
}

TEST(FileText, DecodingKeepsTheCharactersThatBookTextShowsAsLookAlikes)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"Windows-1252", kCodePage},
        {"UTF-8", kUtf8},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBF" + kUtf8},
        {"UTF-16", Utf16Bytes(u"\u20AC \u201A \u0192 \u201E \u2020 \u2021 \u02C6 \u2026 caf\u00E9", false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bookencoding::ToCodePageText(c.bytes), kCodePage);
        // The reader's book text keeps its look-alikes.
        if (c.bytes != kCodePage) {
            EXPECT_EQ(bookencoding::ToBookText(c.bytes), "EUR , f \" + + ^ \x85 caf\xE9");
        }
    }
    EXPECT_EQ(bookencoding::ToBookText("\x80 \x84 \x86"), "EUR \" +");
    // Bold on and off as book text takes them, and characters in a text file.
    EXPECT_EQ(bookencoding::ToCodePageText("\x80" "bold\x81 \x80"), "\x80" "bold\x81 \x80");
    const QString unicode = QString::fromUtf8(kUtf8);
    EXPECT_EQ(bookencoding::CodePageFromUnicode(unicode), kCodePage);
    EXPECT_EQ(bookencoding::CodePageFromUnicode(unicode, 3), kCodePage);
    EXPECT_EQ(bookencoding::FromUnicode(unicode), "EUR , f \" + + ^ \x85 caf\xE9");
    // Characters the code page lacks are what they are in book text.
    EXPECT_EQ(bookencoding::ToCodePageText("\xE2\x84\x96 e\xCC\x81 \xE2\x80\x94"), "No. \xE9 \x97");
}

// The same HTML as a text file's text and as the reader's plain book text.
TEST(FileText, TheCharactersAreThemselvesWhereBookTextHasLookAlikesOrCodes)
{
    const struct {
        std::string html;
        std::string fileText;
        std::string bookText;
    } cases[] = {
        // A paragraph holding such a character alone is a paragraph; in book
        // text a line of style codes alone goes with the text that follows.
        {"<p>\x80 5</p><p>\x86</p><p>\x87</p>", "\x80 5\r\n\x86\r\n\x87\r\n", "\x80 5\r\n\x86\x87"},
        {"<p>\x80\x81</p><p>text</p>", "\x80\x81\r\ntext\r\n", "\x80\x81text\r\n"},
        {"<li>a<li>\x88<li>b", "a\r\n\x88\r\nb", "a\r\n\x88" "b"},
        {"&euro;&sbquo;&fnof;&bdquo;&dagger;&Dagger;&circ;", "\x80\x82\x83\x84\x86\x87\x88", "EUR,f\"++^"},
        {"<p>&euro; &#8222;x&#x201C; &dagger;</p>", "\x80 \x84x\" \x86\r\n", "EUR \"x\" +\r\n"},
        // A number up to 255 is the code page's byte in either.
        {"&#8364; &#x20AC; &#X20ac; &#08364; &#x0000000020AC; &#128; &#x80; &#141; &#x8D;",
         "\x80 \x80 \x80 \x80 \x80 \x80 \x80 \x8D \x8D", "EUR EUR EUR EUR EUR \x80 \x80 \x8D \x8D"},
        // The service's own reading of references stays: a curly quote
        // written as a number becomes a straight one; an "&#" without its
        // ";" swallows what follows up to the next one; an entity written
        // as "&amp;" and a number with a blank in it are decoded as well.
        {"a&hellip;&#8220;b&#8221; &#x &euro; c; d", "a\x85\"b\"  d", "a\x85\"b\"  d"},
        {"x &#x &#8364; c", "x  c", "x  c"},
        {"&#12 &#8364; e", "\x0C e", "\x0C e"},
        {"a &amp;euro; &#8364 b", "a &euro; &#8364 b", "a &euro; &#8364 b"},
        {"&amp;#8364; &# 8224;", "\x80 \x86", "EUR +"},
        {"<b>\x8D</b>", "\x8D", "\x8D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileText(c.html), c.fileText) << c.html;
        EXPECT_EQ(BookPlainText(c.html), c.bookText) << c.html;
    }
    // Every byte from 128 to 159 alone in a paragraph, on a line, and among text.
    for (int code = 128; code <= 159; ++code) {
        const std::string c(1, char(code));
        EXPECT_EQ(FileText("<p>" + c + "</p><p>" + c + "x</p>"), c + "\r\n" + c + "x\r\n") << code;
        EXPECT_EQ(FileText("a\r\n" + c + "\r\nb"), "a\r\n" + c + "\r\nb") << code;
    }
}

// Apart from the characters themselves, the conversion gives what it gives
// when each of them is another character of the code page: over texts made
// of pieces of HTML, entities and references, and the bytes themselves, in
// any order (unclosed tags, comments and "&#" included), the text equals the
// book text of the same text with a stand-in letter for each (a reference to
// the letter for each reference), the letters then turned back.
TEST(FileText, TheConversionTakesTheCharactersAsItTakesAnyOther)
{
    const std::vector<std::string> pieces = {
        "&", "#", ";", "x", "1", "2", "8", "g", " ", "\n", "\r", "\t", "<p>", "</p>", "<br>", "<b>", "</b>", "<td>",
        "<", ">", "<!--", "-->", "</head>", "<style>", "</style>", "<pre>", "</pre>", "&amp;", "&nbsp;", "&#38;",
        "&#x", "&#", "&#8230;", "&hellip;", "&# 8364;", "&amp;#8364;", "&#x26;#8364;", "\x85", "\xE0",
        "\x80", "\x81", "\x82", "\x83", "\x84", "\x86", "\x87", "\x88", "\x8D", "&euro;", "&sbquo;", "&fnof;",
        "&bdquo;", "&dagger;", "&Dagger;", "&circ;", "&#8364;", "&#08364;", "&#128;", "&#x20AC;", "&#x80;",
        "&#x0000000020AC;", "&#x201A;", "&#X2021;", "&#8225;", "&#141;", "&#x8d;", "n", "A", "*"};
    // Each character, and the letter (0xE9 to 0xF0) that stands for it.
    const struct {
        std::string piece;
        std::string standIn;
        char character;
    } standIns[] = {
        {"\x80", "\xE9", '\x80'}, {"&euro;", "&eacute;", '\x80'}, {"&#8364;", "&#233;", '\x80'},
        {"&#08364;", "&#00233;", '\x80'}, {"&#128;", "&#233;", '\x80'}, {"&#x20AC;", "&#xE9;", '\x80'},
        {"&#x80;", "&#xE9;", '\x80'}, {"&#x0000000020AC;", "&#x000000000E9;", '\x80'},
        {"&# 8364;", "&# 233;", '\x80'}, {"&amp;#8364;", "&amp;#233;", '\x80'}, {"&#x26;#8364;", "&#x26;#233;", '\x80'},
        {"\x86", "\xE8", '\x86'}, {"&dagger;", "&egrave;", '\x86'},
        {"\x87", "\xEA", '\x87'}, {"&Dagger;", "&ecirc;", '\x87'}, {"&#X2021;", "&#XEA;", '\x87'},
        {"&#8225;", "&#234;", '\x87'},
        {"\x8D", "\xEB", '\x8D'}, {"&#141;", "&#235;", '\x8D'}, {"&#x8d;", "&#xeb;", '\x8D'},
        {"\x84", "\xEC", '\x84'}, {"&bdquo;", "&igrave;", '\x84'},
        {"\x81", "\xED", '\x81'},
        {"\x82", "\xEE", '\x82'}, {"&sbquo;", "&icirc;", '\x82'}, {"&#x201A;", "&#xEE;", '\x82'},
        {"\x83", "\xEF", '\x83'}, {"&fnof;", "&iuml;", '\x83'},
        {"\x88", "\xF0", '\x88'}, {"&circ;", "&eth;", '\x88'},
    };
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        std::string html;
        for (int n = 1 + int(random() % 30); n > 0; --n)
            html += pieces[random() % pieces.size()];
        std::string expected;
        for (size_t at = 0; at < html.size();) {
            const auto found = std::find_if(std::begin(standIns), std::end(standIns),
                                            [&](const auto& s) { return html.compare(at, s.piece.size(), s.piece) == 0; });
            expected += found == std::end(standIns) ? html.substr(at, 1) : found->standIn;
            at += found == std::end(standIns) ? 1 : found->piece.size();
        }
        cSharedHTML::Instance().HtmlToPlainText(expected);
        for (char& c : expected) {
            for (const auto& s : standIns) {
                if (c == s.standIn.back() && s.standIn.size() == 1) {
                    c = s.character;
                    break;
                }
            }
        }
        ASSERT_EQ(FileText(html), expected) << html;
    }
}

} // namespace
