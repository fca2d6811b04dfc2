#pragma once
// One block of movable global memory for records that a dialog call must be
// handed as a global block: allocate, lock, unlock, free, or give it away.
// The object locks its block at most once.
#include <cstdint>

// The global heap the blocks come from: blocks are addressed by handles,
// locking gives their address. Handles are small positive numbers, 0 is none.
namespace GlobalHeap {
constexpr std::uint32_t kZeroInit = 0x40;
// A new block of size bytes (zero-filled), or 0 when it cannot be had.
std::int32_t Alloc(std::uint32_t flags, std::int32_t size);
// The block's address (its lock count grows by one), or 0 for an unknown handle.
std::uintptr_t Lock(std::int32_t handle);
// Lowers the lock count; false when the block was not locked.
bool Unlock(std::int32_t handle);
// Frees the block; false for an unknown handle.
bool Free(std::int32_t handle);
// The block's size in bytes, 0 for an unknown handle.
std::int32_t Size(std::int32_t handle);
// How often the block is locked now; -1 for an unknown handle.
int LockCount(std::int32_t handle);
// Blocks alive in the process, and calls to Lock so far (to see what touched the heap).
int LiveBlocks();
long LockCalls();
} // namespace GlobalHeap

class cSHAREDcDlgMem {
public:
    cSHAREDcDlgMem() = default;
    ~cSHAREDcDlgMem();
    cSHAREDcDlgMem(const cSHAREDcDlgMem&) = delete;
    cSHAREDcDlgMem& operator=(const cSHAREDcDlgMem&) = delete;

    std::int32_t Handle() const { return handle_; }
    // Adopts hmem (not locked); a block held before is freed first.
    void Handle(std::int32_t hmem);
    // The locked block's address; locks it when needed; 0 when there is no block.
    std::uintptr_t Pointer();
    std::int32_t Size() const;

    // Frees any block held, then takes a new one; true when one was obtained.
    bool AllocateMemory(std::int32_t lSize, std::uint32_t dwFlags);
    // Locks the block unless there is none or it is locked already.
    bool LockMemory();
    void UnlockMemory();
    void FreeMemory();
    // Unlocks and forgets the block without freeing it: it now belongs to whoever took the handle.
    void ReleaseDontFreeMemory();

private:
    std::int32_t handle_ = 0;
    std::uintptr_t pointer_ = 0;
};
