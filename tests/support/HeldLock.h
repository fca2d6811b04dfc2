#pragma once
#include <string>

// An open descriptor holding a file's exclusive lock, as the process of a
// running move holds its staging file's; the test fails when the lock cannot
// be had.
struct HeldLock {
    explicit HeldLock(const std::string& path);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    int fd;
};
