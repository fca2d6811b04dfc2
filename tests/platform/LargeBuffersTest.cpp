// Giving back the room behind a text leaves the text as it is, and it can
// grow into that room again; the start-up's heap takes large pages while the
// start lasts, and only then, and the first of them are made present beside
// the main thread.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/LargeBuffers.h"
#include "support/MemoryMaps.h"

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

using Range = std::pair<uintptr_t, uintptr_t>;

// Starts the start-up's heap in large pages: the ranges advised before, and
// the one range the start added (none when there is not exactly one).
std::pair<std::set<Range>, std::optional<Range>> StartTheHeap()
{
    rt::KeepLargeBuffersForReuse();
    // The heap's free top goes back first, so that the start grows the heap
    // as it does at a program's start, whatever ran before in this process.
    rt::ReturnFreeMemory();
    auto before = RangesFlagged("hg");
    rt::StartHeapInLargePages();
    const auto during = RangesFlagged("hg");
    std::vector<Range> added;
    std::set_difference(during.begin(), during.end(), before.begin(), before.end(), std::back_inserter(added));
    return {std::move(before), added.size() == 1 ? std::optional<Range>(added[0]) : std::nullopt};
}

} // namespace

TEST(LargeBuffersTest, TheStartsHeapTakesLargePagesUntilTheStartEnds)
{
    if (!LargePagesAdvisable())
        GTEST_SKIP() << "no large pages to be had here";
    const auto [before, added] = StartTheHeap();
    ASSERT_TRUE(added);
    EXPECT_GE(added->second - added->first, size_t{8} << 20);
    // What the start allocates next is cut from the advised part of the heap.
    std::vector<char> images(size_t{6} << 20);
    const auto begin = reinterpret_cast<uintptr_t>(images.data());
    EXPECT_LT(begin, added->second);
    EXPECT_GT(begin + images.size(), added->first);

    rt::EndStartHeapInLargePages();
    EXPECT_EQ(RangesFlagged("hg"), before) << "the advice ends with the start";
    EXPECT_TRUE(RangesFlagged("nh").count(*added)) << "no large pages made there later";
}

TEST(LargeBuffersTest, TheStartsFirstHeapPagesAreMadePresentBesideTheMainThread)
{
    if (!LargePagesAdvisable())
        GTEST_SKIP() << "no large pages to be had here";
    // The heap's free pages go back first (StartTheHeap), so that only the helper makes them again.
    const auto [before, added] = StartTheHeap();
    ASSERT_TRUE(added);
    // Nothing here touches the heap's first large page; the end of the start
    // waits for the helper.
    rt::EndStartHeapInLargePages();
    const PagesPresent first = PagesPresentIn(reinterpret_cast<const void*>(added->first), size_t{2} << 20);
    EXPECT_EQ(first.present, first.pages);
}

// However a buffer's pages are made to come, in one step or a large page at a
// time, every whole page of it is present afterwards, the last included,
// wherever the buffer starts and ends.
TEST(LargeBuffersTest, EveryWayOfMakingPagesPresentReachesTheWholeBuffer)
{
    const size_t room = size_t{12} << 20;
    struct Way {
        const char* name;
        void (*make)(char*, size_t);
    };
    const Way ways[] = {
        {"FaultInWhole", rt::FaultInWhole},
        {"MakePresent", [](char* data, size_t size) { rt::MakePresent(data, size); }},
        {"TouchToFill", rt::TouchToFill},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        void* mapped = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        char* buffer = static_cast<char*>(mapped) + 4096 + 123;
        const size_t size = (size_t{5} << 20) + 777;
        rt::PreferLargePages(buffer, size);
        way.make(buffer, size);
        const auto first = (reinterpret_cast<uintptr_t>(buffer) + 4095) & ~uintptr_t{4095};
        const auto last = (reinterpret_cast<uintptr_t>(buffer) + size) & ~uintptr_t{4095};
        const PagesPresent inside = PagesPresentIn(reinterpret_cast<const void*>(first), last - first);
        EXPECT_EQ(inside.present, inside.pages);
        munmap(mapped, room);
    }
}

// A room made ahead goes, once, to a request it fits: at least as large and
// not much larger. Rooms that fit no request stay for later ones; a second
// making drops the first, and so does a drop.
TEST(LargeBuffersTest, ARoomMadeAheadGoesOnceToARequestItFits)
{
    constexpr size_t kMB = size_t{1} << 20;
    rt::MakeRoomAhead({{8 * kMB, 6 * kMB}, {3 * kMB, 3 * kMB}});
    EXPECT_LT(rt::TakeRoomAhead(1 * kMB).capacity(), 1 * kMB) << "too large for it";
    EXPECT_LT(rt::TakeRoomAhead(9 * kMB).capacity(), 9 * kMB) << "too small for it";
    std::string room = rt::TakeRoomAhead(7 * kMB + kMB / 2);
    EXPECT_EQ(room.capacity(), 8 * kMB);
    EXPECT_TRUE(room.empty());
    EXPECT_LT(rt::TakeRoomAhead(7 * kMB + kMB / 2).capacity(), 7 * kMB) << "taken once";
    EXPECT_EQ(rt::TakeRoomAhead(3 * kMB).capacity(), 3 * kMB);
    room.assign(8 * kMB, 'r');
    EXPECT_EQ(room.find_first_not_of('r'), std::string::npos);

    rt::MakeRoomAhead({{4 * kMB, 4 * kMB}});
    rt::MakeRoomAhead({{5 * kMB, kMB}});
    EXPECT_LT(rt::TakeRoomAhead(4 * kMB).capacity(), 4 * kMB) << "dropped by the second making";
    rt::DropRoomAhead();
    EXPECT_LT(rt::TakeRoomAhead(5 * kMB).capacity(), 5 * kMB) << "dropped";
}

// A room taken is made no further (the read makes the rest of its pages
// present as it fills them); stopping the helper leaves the rooms for their
// reads.
TEST(LargeBuffersTest, ARoomTakenIsMadeNoFurther)
{
    constexpr size_t kRoom = size_t{256} << 20;
    rt::MakeRoomAhead({{kRoom, kRoom}});
    const std::string room = rt::TakeRoomAhead(kRoom);
    ASSERT_EQ(room.capacity(), kRoom);
    const PagesPresent now = PagesPresentIn(room.data(), kRoom);
    if (now.present >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(PagesPresentIn(room.data(), kRoom).present, now.present);
    }

    rt::MakeRoomAhead({{kRoom / 4, kRoom / 4}});
    rt::StopMakingRoomAhead();
    EXPECT_EQ(rt::TakeRoomAhead(kRoom / 4).capacity(), kRoom / 4);
}
