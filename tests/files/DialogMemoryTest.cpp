/*
 * Tests cSHAREDcDlgMem, which holds one GlobalHeap block by handle and keeps it locked at most
 * once. The tests count live blocks and lock calls on the heap. They show that an empty holder
 * never asks the heap for a pointer, and that Pointer locks the block once while UnlockMemory
 * brings the count back to zero. A new allocation or an adopted handle frees the block held
 * before, and ReleaseDontFreeMemory gives a handle away so that the destructor leaves it alive.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "files/cSHAREDcDlgMem.h"

TEST(DialogMemory, BlockLifeCycle)
{
    const int before = GlobalHeap::LiveBlocks();
    cSHAREDcDlgMem mem;
    const long locksBefore = GlobalHeap::LockCalls();
    EXPECT_EQ(mem.Pointer(), 0u);               // empty: the heap is not asked
    EXPECT_EQ(GlobalHeap::LockCalls(), locksBefore);
    EXPECT_EQ(mem.Size(), 0);
    mem.FreeMemory();
    mem.UnlockMemory();
    EXPECT_EQ(mem.Handle(), 0);

    ASSERT_TRUE(mem.AllocateMemory(26, GlobalHeap::kZeroInit));
    EXPECT_EQ(mem.Size(), 26);
    const std::uintptr_t p = mem.Pointer();
    ASSERT_NE(p, 0u);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(GlobalHeap::LockCount(mem.Handle()), 1);
    EXPECT_FALSE(mem.LockMemory());              // locked once only
    EXPECT_EQ(mem.Pointer(), p);
    EXPECT_EQ(GlobalHeap::LockCount(mem.Handle()), 1);
    mem.UnlockMemory();
    EXPECT_EQ(GlobalHeap::LockCount(mem.Handle()), 0);

    // A new allocation frees the block held before.
    const std::int32_t first = mem.Handle();
    ASSERT_TRUE(mem.AllocateMemory(8, 0));
    // A lock count of -1 is how the heap answers for a handle whose block has been freed.
    EXPECT_EQ(GlobalHeap::LockCount(first), -1);
    EXPECT_EQ(GlobalHeap::LiveBlocks(), before + 1);
    mem.FreeMemory();
    EXPECT_EQ(mem.Handle(), 0);
    EXPECT_EQ(GlobalHeap::LiveBlocks(), before);
    // A negative size is refused and leaves the holder empty.
    EXPECT_FALSE(mem.AllocateMemory(-1, 0));
    EXPECT_EQ(mem.Handle(), 0);
}

TEST(DialogMemory, AdoptingAndGivingAwayHandles)
{
    const int before = GlobalHeap::LiveBlocks();
    const std::int32_t foreign = GlobalHeap::Alloc(0, 4);
    {
        cSHAREDcDlgMem mem;
        ASSERT_TRUE(mem.AllocateMemory(16, 0));
        const std::int32_t old = mem.Handle();
        ASSERT_NE(mem.Pointer(), 0u);
        mem.Handle(foreign);                     // the locked old block is unlocked and freed
        EXPECT_EQ(GlobalHeap::LockCount(old), -1);
        EXPECT_EQ(mem.Handle(), foreign);
        EXPECT_EQ(GlobalHeap::LockCount(foreign), 0);
        ASSERT_NE(mem.Pointer(), 0u);
        mem.ReleaseDontFreeMemory();
        EXPECT_EQ(mem.Handle(), 0);
        EXPECT_EQ(GlobalHeap::LockCount(foreign), 0);
    }
    // The destructor freed nothing: the block belongs to whoever took it.
    EXPECT_EQ(GlobalHeap::Size(foreign), 4);
    EXPECT_TRUE(GlobalHeap::Free(foreign));
    {
        cSHAREDcDlgMem mem;
        // The block is allocated and locked but never released here, so the destructor must unlock
        // and free it; otherwise LiveBlocks below would stay one higher.
        mem.AllocateMemory(10, 0);
        mem.Pointer();
    }
    EXPECT_EQ(GlobalHeap::LiveBlocks(), before);
}
