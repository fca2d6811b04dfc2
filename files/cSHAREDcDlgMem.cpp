/*
 * A process-wide heap, kept in a map, hands out integer handles to zero-filled blocks and counts
 * each block's locks as well as every Lock call. cSHAREDcDlgMem holds one handle plus the address
 * it got from locking that handle. A non-zero pointer_ means the object holds exactly one lock.
 * UnlockMemory gives that lock back, and FreeMemory calls it before erasing the block.
 * ReleaseDontFreeMemory drops the handle without freeing the block, so whoever took the handle
 * must free it. Each wrapper member runs inside rt::Guard under a name chosen by dlglog.
 */
#include "files/cSHAREDcDlgMem.h"

#include <map>
#include <memory>
#include <new>

#include "files/cSHAREDcDlgLog.h"
#include "platform/Guard.h"

namespace {

const char* const kModule = "clscDlgMemory";

// bytes is owned by the map entry. size is the size that was asked for; a zero size still
// allocates one byte. locks counts Lock calls not yet matched by Unlock.
struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::int32_t size = 0;
    int locks = 0;
};

// next is the next candidate handle. lockCalls counts every Lock call, including calls for unknown
// handles.
struct Heap {
    std::map<std::int32_t, Block> blocks;
    std::int32_t next = 1;
    long lockCalls = 0;
};

Heap& TheHeap()
{
    // Function-local static, created on first use and shared by every wrapper object in the
    // process.
    static Heap heap;
    return heap;
}

// Larger requests than this are refused like an exhausted heap.
constexpr std::int32_t kLargestBlock = 256 * 1024 * 1024;

} // namespace

namespace GlobalHeap {

std::int32_t Alloc(std::uint32_t, std::int32_t size)
{
    // A negative size or one above the limit gives handle 0, the failure value. The flags argument
    // is ignored.
    if (size < 0 || size > kLargestBlock)
        return 0;
    Heap& heap = TheHeap();
    Block block;
    // Always zero-filled: a block never hands out old memory.
    block.bytes.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]());
    // The nothrow new yields null when memory runs out, so a failed allocation returns 0 rather
    // than throwing.
    if (!block.bytes)
        return 0;
    block.size = size;
    // Skips handles still in the map and restarts at 1 when next is not positive, so 0 is never
    // handed out. For example, with blocks 1 and 2 live and next at 1, the loop moves next to 3.
    while (heap.next <= 0 || heap.blocks.count(heap.next))
        heap.next = heap.next <= 0 ? 1 : heap.next + 1;
    const std::int32_t handle = heap.next++;
    heap.blocks.emplace(handle, std::move(block));
    return handle;
}

std::uintptr_t Lock(std::int32_t handle)
{
    Heap& heap = TheHeap();
    ++heap.lockCalls;
    auto it = heap.blocks.find(handle);
    if (it == heap.blocks.end())
        return 0;
    // Every call raises the count, even a repeated one. The address stays the same because the
    // array is never reallocated.
    ++it->second.locks;
    return reinterpret_cast<std::uintptr_t>(it->second.bytes.get());
}

bool Unlock(std::int32_t handle)
{
    auto it = TheHeap().blocks.find(handle);
    // Unlocking an unknown block or a block with no locks is refused, so the count never goes
    // below zero.
    if (it == TheHeap().blocks.end() || it->second.locks == 0)
        return false;
    --it->second.locks;
    return true;
}

// Erasing destroys the Block and its bytes, whatever the lock count.
bool Free(std::int32_t handle) { return TheHeap().blocks.erase(handle) > 0; }

std::int32_t Size(std::int32_t handle)
{
    auto it = TheHeap().blocks.find(handle);
    return it == TheHeap().blocks.end() ? 0 : it->second.size;
}

int LockCount(std::int32_t handle)
{
    auto it = TheHeap().blocks.find(handle);
    return it == TheHeap().blocks.end() ? -1 : it->second.locks;
}

int LiveBlocks() { return static_cast<int>(TheHeap().blocks.size()); }

long LockCalls() { return TheHeap().lockCalls; }

} // namespace GlobalHeap

// Frees whatever block is still held. A block given away by ReleaseDontFreeMemory is untouched
// here because handle_ is already 0.
cSHAREDcDlgMem::~cSHAREDcDlgMem()
{
    rt::Guard(dlglog::Proc("Class_Terminate"), kModule, [&] { FreeMemory(); });
}

// pointer_ is cleared so that the next Pointer call locks the adopted block.
void cSHAREDcDlgMem::Handle(std::int32_t hmem)
{
    if (handle_ != 0)
        FreeMemory();
    handle_ = hmem;
    pointer_ = 0;
}

std::uintptr_t cSHAREDcDlgMem::Pointer()
{
    if (handle_ == 0)
        return 0;
    if (pointer_ == 0)
        LockMemory();
    return pointer_;
}

std::int32_t cSHAREDcDlgMem::Size() const { return handle_ != 0 ? GlobalHeap::Size(handle_) : 0; }

bool cSHAREDcDlgMem::AllocateMemory(std::int32_t lSize, std::uint32_t dwFlags)
{
    bool result = false;
    rt::Guard(dlglog::Proc("AllocateMemory"), kModule, [&] {
        FreeMemory();
        handle_ = GlobalHeap::Alloc(dwFlags, lSize);
        result = handle_ != 0;
    });
    return result;
}

bool cSHAREDcDlgMem::LockMemory()
{
    bool result = false;
    rt::Guard(dlglog::Proc("LockMemory"), kModule, [&] {
        if (handle_ != 0 && pointer_ == 0) {
            pointer_ = GlobalHeap::Lock(handle_);
            result = pointer_ != 0;
        }
    });
    return result;
}

void cSHAREDcDlgMem::UnlockMemory()
{
    rt::Guard(dlglog::Proc("UnlockMemory"), kModule, [&] {
        if (handle_ != 0 && pointer_ != 0) {
            GlobalHeap::Unlock(handle_);
            pointer_ = 0;
        }
    });
}

void cSHAREDcDlgMem::FreeMemory()
{
    rt::Guard(dlglog::Proc("FreeMemory"), kModule, [&] {
        if (handle_ != 0) {
            // The object's own lock is returned before the block is erased, so the heap's lock
            // count is balanced.
            UnlockMemory();
            GlobalHeap::Free(handle_);
        }
        handle_ = 0;
        pointer_ = 0;
    });
}

void cSHAREDcDlgMem::ReleaseDontFreeMemory()
{
    rt::Guard(dlglog::Proc("ReleaseDontFreeMemory"), kModule, [&] {
        UnlockMemory();
        handle_ = 0;
        pointer_ = 0;
    });
}
