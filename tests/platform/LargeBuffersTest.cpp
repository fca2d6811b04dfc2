// Giving back the room behind a text leaves the text as it is, and it can
// grow into that room again.
#include <gtest/gtest.h>

#include <string>

#include "platform/LargeBuffers.h"

TEST(LargeBuffersTest, TheRoomBehindATextGoesBackAndTheTextStays)
{
    std::string text(8 << 20, 'x');
    for (size_t i = 0; i < text.size(); i += 4093)
        text[i] = static_cast<char>('a' + i % 26);
    const std::string kept = text.substr(0, 3 << 20);
    text.resize(kept.size());
    const char* data = text.data();
    rt::ReturnUnusedRoom(text);
    EXPECT_EQ(text.data(), data);
    EXPECT_EQ(text, kept);
    EXPECT_EQ(text.c_str()[text.size()], '\0');
    text.append(5 << 20, 'y');
    EXPECT_EQ(text.data(), data) << "grown in the same room";
    EXPECT_EQ(text.substr(0, kept.size()), kept);
    EXPECT_EQ(text.find_first_not_of('y', kept.size()), std::string::npos);
}
