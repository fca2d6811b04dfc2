#pragma once
// How the programs hold large texts. A book and the steps of its conversion
// each take a buffer as large as the book; the C library would map each one
// afresh and hand it back when freed, so every step paid again for the
// kernel to fault in and zero its pages. The programs keep such buffers on
// the heap instead, where a freed one serves the next step, and hand the free
// memory back to the system once a load is over, so a program at rest holds
// no more than before.

#include <cstddef>
#include <string>
#include <vector>

namespace rt {

// The size of the large pages a buffer may be advised to take.
constexpr size_t kLargePage = 2 * 1024 * 1024;

// Called once at a program's start, before any book is read (and before any
// helper thread starts). Also makes all threads share one heap.
void KeepLargeBuffersForReuse();

// Every thread takes its memory from the one heap the program has: a heap of
// a thread's own keeps what it once held, which ReturnFreeMemory would not
// hand back. The helper threads (rt::RunOnHelper) see to it before the first
// of them starts; a program whose other threads start sooner (the readers')
// calls it at its start.
void OneHeapForAllThreads();

// Hands the memory freed since back to the system: after a load.
void ReturnFreeMemory();

// The heap the start-up fills (windows, fonts, page images, a small book)
// comes in large pages: in a virtual machine each fresh page the program
// touches costs several microseconds, and memory in large pages comes many
// times cheaper. Even so a large page costs milliseconds at its first touch,
// so a helper thread makes the first megabytes present while the main thread
// starts. Called once, early in a program's start, on the main thread, after
// KeepLargeBuffersForReuse. EndStartHeapInLargePages, once the start is over
// (or before it loads a large book), waits for the helper and lets that part
// of the heap take small pages again, so that neither its later use nor the
// holes a trim leaves fill whole large pages; a second call does nothing.
void StartHeapInLargePages();
void EndStartHeapInLargePages();

// Hands back the whole pages of a text's buffer behind its end (and its
// terminating NUL), which a load that made the text over a larger one (the
// file it was read from) leaves filled; the text itself is untouched.
void ReturnUnusedRoom(std::string& text);

// Asks for the pages of a large buffer about to be filled (a whole book) to
// come in large pages: the kernel then faults in a few hundred large pages
// instead of thousands of small ones. A buffer that holds no whole large
// page is left as it is.
void PreferLargePages(char* data, size_t size);
// Makes the pages of a buffer about to be filled whole present at once, a
// large page's worth per call, instead of one fault for each page as it is
// first written (in a virtual machine each such fault costs several
// microseconds). Only for a buffer that will be filled: the pages are the
// program's from then on. While a call works, no thread of the program can
// change its mappings (start a thread, map a large buffer).
void FaultInWhole(char* data, size_t size);
// Makes the whole pages of memory the program is about to fill present and
// writable, as a write to each would, and reads one byte of each, which a
// virtual machine's host also counts as a first touch. What they hold stays as
// it is, so a helper thread may do it while the program writes there; the
// memory must stay mapped until it returns. A kernel without the advice
// FaultInWhole uses is left to fault the pages in as they are touched.
void MakePresent(const char* data, size_t size);
// MakePresent over a long buffer by the caller and up to helpers helper
// threads side by side, in slices that meet on large-page bounds (no two
// threads fault in one large page).
void MakePresentSideBySide(const char* data, size_t size, unsigned helpers);
// Writes a zero into each page of a buffer about to be filled that no other
// thread uses meanwhile, so that its pages come now, each as its write faults
// it in. Unlike MakePresent it holds up no other thread while it works; what
// the buffer held is lost.
void TouchToFill(char* data, size_t size);

// Rooms for large reads made ready before the reads: buffers of the given
// capacities whose first filled bytes a helper thread makes present while the
// program does other things (its start), room by room, since in a virtual
// machine the kernel's handing out of fresh pages costs more than the read
// that fills them. A read that asks for such room takes it (TakeRoomAhead).
// A second call drops the rooms of the first.
struct RoomWanted {
    size_t capacity = 0;
    size_t filled = 0;
};
void MakeRoomAhead(const std::vector<RoomWanted>& rooms);
// A room made ahead whose capacity is at least capacity bytes and not much
// more; the helper stops where it stands (a read makes the rest of its
// pages present as it fills them). An empty text, and the rooms left for
// other reads, when none fits.
std::string TakeRoomAhead(size_t capacity);
// The helper stops where it stands; the rooms stay for the reads.
void StopMakingRoomAhead();
// Lets the rooms made ahead go, untaken.
void DropRoomAhead();

} // namespace rt
