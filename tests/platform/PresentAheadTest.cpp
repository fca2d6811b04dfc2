#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "platform/PresentAhead.h"

namespace {

// A buffer filled from its front in steps of any size, each told first,
// while a helper makes its pages present ahead: every byte written is there
// afterwards, also when the filling stops the helper halfway and goes on
// alone, and whether or not the helper ever started.
TEST(PresentAhead, ABufferFilledFromItsFrontHoldsWhatWasWritten)
{
    constexpr size_t kSize = 6 * 1024 * 1024 + 123;
    for (const size_t finishAt : {kSize, kSize / 3, size_t{0}}) {
        // Fresh memory, as a book's room is.
        const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kSize);
        char* const data = buffer.get();
        std::mt19937 rng(static_cast<unsigned>(finishAt));
        {
            rt::PresentAhead present(data, kSize);
            for (size_t at = 0; at < kSize;) {
                const size_t end = std::min(kSize, at + 1 + rng() % 20000);
                if (at >= finishAt)
                    present.Finish();
                else
                    present.Reach(end);
                for (size_t k = at; k < end; ++k)
                    data[k] = static_cast<char>('a' + k % 23);
                at = end;
            }
            present.Finish();
        }
        size_t wrong = 0;
        for (size_t k = 0; k < kSize; ++k)
            wrong += data[k] != static_cast<char>('a' + k % 23) ? 1 : 0;
        EXPECT_EQ(wrong, 0u) << finishAt;
    }
}

} // namespace
