#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <random>

#include "platform/PresentAhead.h"
#include "platform/WorkAhead.h"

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

// On a helper thread no further helper is to be had: the buffer's pages then
// come as it is filled, and the filling thread waits for nobody.
TEST(PresentAhead, MadeOnAHelperThreadTheFillingGoesOnAlone)
{
    constexpr size_t kSize = 3 * 1024 * 1024;
    auto filled = std::make_shared<std::promise<bool>>();
    std::future<bool> done = filled->get_future();
    ASSERT_TRUE(rt::RunOnHelper([filled] {
        const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kSize);
        {
            rt::PresentAhead present(buffer.get(), kSize);
            present.Reach(kSize / 2);
            std::fill_n(buffer.get(), kSize / 2, 'x');
            present.Finish();
            std::fill_n(buffer.get() + kSize / 2, kSize - kSize / 2, 'y');
        }
        filled->set_value(buffer[0] == 'x' && buffer[kSize - 1] == 'y');
    }));
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(done.get());
}

} // namespace
