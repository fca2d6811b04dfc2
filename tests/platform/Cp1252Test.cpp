#include "platform/Cp1252.h"

#include <QString>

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
