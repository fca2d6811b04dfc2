// A buffer prefaulted before it is filled keeps what it holds and has every
// whole page present afterwards, the last included, wherever it starts and
// ends; a buffer of a few pages is left alone.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "platform/Prefault.h"
#include "support/MemoryMaps.h"

namespace {

TEST(PrefaultTest, APrefaultedBufferKeepsItsBytesAndHasItsPagesPresent)
{
    const size_t mappedSize = size_t{12} << 20;
    void* mapped = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* buffer = static_cast<char*>(mapped) + 4096 + 123;
    const size_t size = (size_t{5} << 20) + 777;
    std::memcpy(buffer, "kept", 4);
    buffer[size - 1] = 'z';
    rt::Prefault(buffer, size);
    EXPECT_EQ(std::memcmp(buffer, "kept", 4), 0);
    EXPECT_EQ(buffer[size - 1], 'z');
    const auto first = (reinterpret_cast<uintptr_t>(buffer) + 4095) & ~uintptr_t{4095};
    const auto last = (reinterpret_cast<uintptr_t>(buffer) + size) & ~uintptr_t{4095};
    const PagesPresent inside = PagesPresentIn(reinterpret_cast<const void*>(first), last - first);
    if (inside.present < 0)
        GTEST_SKIP() << "this system does not tell which pages are present";
#ifdef MADV_POPULATE_WRITE
    if (madvise(mapped, 4096, MADV_POPULATE_WRITE) == 0) {
        EXPECT_EQ(inside.present, inside.pages);
    }
#endif
    // A small buffer: nothing is asked, nothing changes.
    char small[100] = "small";
    rt::Prefault(small, sizeof small);
    EXPECT_STREQ(small, "small");
    munmap(mapped, mappedSize);
}

} // namespace
