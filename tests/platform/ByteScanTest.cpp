// The sixteen-byte scans against plain loops, from every start, on texts of
// every length around the block size, with bytes of every kind they tell
// apart (those above 127 among them).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/ByteScan.h"

namespace {

TEST(ByteScanTest, ScansFindWhatPlainLoopsFind)
{
    const char alphabet[] = {'a', ' ', ' ', '\\', '{', '}', '\x1f', '\x7f', '\x80', '\xff', '\n'};
    std::mt19937 random(11);
    auto plainFirstOf = [](const std::string& t, size_t from) {
        for (size_t i = from; i < t.size(); ++i)
            if (t[i] == '\\' || t[i] == '{' || t[i] == '}')
                return i;
        return t.size();
    };
    auto plainNotPrintable = [](const std::string& t, size_t from) {
        for (size_t i = from; i < t.size(); ++i) {
            const auto byte = static_cast<unsigned char>(t[i]);
            if (byte < 0x20 || byte >= 0x80 || t[i] == '{')
                return i;
        }
        return t.size();
    };
    auto plainDoubled = [](const std::string& t, size_t from) {
        for (size_t i = from; i + 1 < t.size(); ++i)
            if (t[i] == ' ' && t[i + 1] == ' ')
                return i;
        return t.size();
    };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const size_t length = static_cast<size_t>(round % 70);
        // Mostly plain letters, so that the scans run over whole blocks.
        for (size_t k = 0; k < length; ++k)
            text += random() % 6 == 0 ? alphabet[random() % std::size(alphabet)] : 'a';
        for (size_t from = 0; from <= text.size(); ++from) {
            ASSERT_EQ((rt::FirstOf<'\\', '{', '}'>(text.data(), from, text.size())), plainFirstOf(text, from));
            ASSERT_EQ((rt::FirstOfOrNotPrintable<'{'>(text.data(), from, text.size())), plainNotPrintable(text, from));
            ASSERT_EQ(rt::FirstDoubled<' '>(text.data(), from, text.size()), plainDoubled(text, from));
        }
    }
    std::string nul("a\0b", 3);
    rt::EraseNul(nul);
    EXPECT_EQ(nul, "ab");
    // A long text, looked through in parallel: a NUL far in, and none.
    std::string text(9 * 1024 * 1024, 'x');
    text[text.size() - 3] = '\0';
    rt::EraseNul(text);
    EXPECT_EQ(text, std::string(9 * 1024 * 1024 - 1, 'x'));
    rt::EraseNul(text);
    EXPECT_EQ(text.size(), 9 * 1024 * 1024 - 1);
}

} // namespace
