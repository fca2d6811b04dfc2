#include <gtest/gtest.h>

#include "formats/BookEncoding.h"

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
