// Giving back the room behind a text leaves the text as it is, and it can
// grow into that room again; the start-up's heap takes large pages while the
// start lasts, and only then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// The address ranges whose memory flags hold flag ("hg": large pages
// advised, "nh": large pages refused), from /proc/self/smaps.
std::set<std::pair<uintptr_t, uintptr_t>> RangesFlagged(const std::string& flag)
{
    std::set<std::pair<uintptr_t, uintptr_t>> ranges;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::pair<uintptr_t, uintptr_t> range{0, 0};
    while (std::getline(smaps, line)) {
        if (line.rfind("VmFlags:", 0) == 0) {
            std::istringstream flags(line.substr(8));
            for (std::string f; flags >> f;)
                if (f == flag)
                    ranges.insert(range);
        } else if (const size_t dash = line.find('-'); dash != std::string::npos && std::isxdigit(line[0])) {
            range = {std::stoull(line.substr(0, dash), nullptr, 16), std::stoull(line.substr(dash + 1), nullptr, 16)};
        }
    }
    return ranges;
}

} // namespace

TEST(LargeBuffersTest, TheStartsHeapTakesLargePagesUntilTheStartEnds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no heap top to cut from";
#endif
    std::string modes;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), modes);
    if (modes.empty() || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "this kernel gives no large pages";
    rt::KeepLargeBuffersForReuse();
    const auto before = RangesFlagged("hg");
    rt::StartHeapInLargePages();
    const auto during = RangesFlagged("hg");
    std::vector<std::pair<uintptr_t, uintptr_t>> added;
    std::set_difference(during.begin(), during.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_GE(added[0].second - added[0].first, size_t{8} << 20);
    // What the start allocates next is cut from the advised part of the heap.
    std::vector<char> images(size_t{6} << 20);
    const auto begin = reinterpret_cast<uintptr_t>(images.data());
    EXPECT_LT(begin, added[0].second);
    EXPECT_GT(begin + images.size(), added[0].first);

    rt::EndStartHeapInLargePages();
    EXPECT_EQ(RangesFlagged("hg"), before) << "the advice ends with the start";
    EXPECT_TRUE(RangesFlagged("nh").count(added[0])) << "no large pages made there later";
}
