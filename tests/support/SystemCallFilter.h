#pragma once
// Makes this process's system calls answer as they do on another file system
// (one without the no-replace rename, hard links or locks): each call named
// fails with its errno from then on. For a forked process (OtherProcess),
// since the filter cannot be taken back.
#include <vector>

// An error that is no errno: the call ends the process at once, as a kill at
// that moment would (no destructor, no exit handler runs).
constexpr int kEndsTheProcess = -1;

struct RefusedCall {
    long number; // the call's number (__NR_...)
    int error;   // the errno it answers, or kEndsTheProcess
};

// True when a filter is written for this processor.
bool SystemCallFilterAvailable();
// True when the write call itself may be refused: a filter is written, and no
// sanitizer's runtime is in the process (it writes through the same call, to
// a pipe of its own that tells it whether memory may be read, and ends the
// process when it cannot). The tests that refuse write run in the plain build.
bool WriteRefusalAvailable();
// Installs the filter; false when the system would not take it.
bool RefuseSystemCalls(const std::vector<RefusedCall>& calls);
