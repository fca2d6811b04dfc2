#include <gtest/gtest.h>

#include "formats/cSharedHTML.h"

namespace {

cSharedHTML& Html() { return cSharedHTML::Instance(); }

TEST(EntityTest, CharToHtmlWritesSevenBitEntities)
{
    std::string text = "\"a b\" <c> \x96\x97 \xA1\xA3 \xC0\xE0 \xD0\xF0 \xFF";
    Html().CharToHtml(text);
    EXPECT_EQ(text,
              "&quot;a&nbsp;b&quot;&nbsp;&lt;c&gt;&nbsp;&ndash;&mdash;&nbsp;&iexcl;&pound;&nbsp;"
              "&Agrave;&agrave;&nbsp;&ETH;&eth;&nbsp;&yuml;");
}

TEST(EntityTest, CharToHtmlLeavesAmpersandCentSharpSAndBlankTexts)
{
    std::string text = "&amp;\xA2\xDF";
    Html().CharToHtml(text);
    EXPECT_EQ(text, "&amp;\xA2\xDF");
    text = "   ";
    Html().CharToHtml(text);
    EXPECT_EQ(text, "   ");
}

TEST(EntityTest, HtmlToCharReversesCharToHtml)
{
    std::string all;
    for (int c = 32; c < 256; ++c) {
        // Left alone by both directions: "&", DEL, the Windows-1252 specials
        // other than the two dashes, no-break space, cent and sharp s.
        bool leftAlone = c == '&' || c == 127 || (c >= 128 && c <= 159 && c != 150 && c != 151) || c == 160 ||
                         c == 162 || c == 223;
        if (!leftAlone)
            all += static_cast<char>(c);
    }
    std::string text = all;
    Html().CharToHtml(text);
    for (char c : text)
        EXPECT_LT(static_cast<unsigned char>(c), 128u);
    Html().HtmlToChar(text);
    EXPECT_EQ(text, all);
}

TEST(EntityTest, HtmlConstToCharNamedAndFixedReferences)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&HELLIP;b&Bull;", "a...b\x95"},
        {"&prime;&Prime;&PRIME;", "'\"&PRIME;"},
        // The euro sign's reference gives its look-alike: code 128 is bold on.
        {"&#8230;&#8220;x&#8221; &#8217;&#8212;&#8364;&#8226;", "...\"x\" '-EUR\x95"},
        {"&#65;&#66;&#65;", "ABA"},
        // 255 is a letter; above it the character or "?"; hexadecimal as decimal.
        {"&#0;x&#255;y&#300;z&#x41;&#8224;", "x\xFFy?zA+"},
        {"&#65.5;", "B"},
        {"&#66.5;", "B"},
        {"a&#b&#66;", "a"},
        {"&#65;&#66", "A&#66"},
        {"&#130;t&#131;", "\x82t\x83"},
        // What a reference gives is not read again: "&" then "#65;" stays.
        {"&#38;#65;", "&#65;"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        Html().HTMLConstToChar(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(EntityTest, PercentEncodingRoundTrip)
{
    EXPECT_EQ(Html().HtmlEncode("Az09:.,? \t\xE9/"), "Az09:.,?%20%09%E9%2F");
    EXPECT_EQ(Html().HtmlEncode(""), "");
    EXPECT_EQ(Html().HtmlDecode("Az09:.,?%20%09%E9%2F"), "Az09:.,? \t\xE9/");
    EXPECT_EQ(Html().HtmlDecode("no percent"), "no percent");
    EXPECT_EQ(Html().HtmlDecode("end%"), "end%");
    EXPECT_EQ(Html().HtmlDecode("end%4"), "end%4");
    EXPECT_EQ(Html().HtmlDecode("x%zzy"), std::string("x\0y", 3));
}

} // namespace
