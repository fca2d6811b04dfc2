#pragma once
// The lock that every process takes on a folder while it reads, merges and
// replaces one of the folder's files that several processes change (the
// settings stores): an exclusive flock on an open descriptor of the folder.
// The folder and not the file carries it because the file is replaced by
// every save and may not exist yet, while the folder stays what it is; no
// file of its own is needed. The lock belongs to the open file description,
// so two FolderLocks hold apart even within one process, and the kernel drops
// it with a process that dies.
#include <chrono>
#include <functional>
#include <string>

namespace rt {

class FolderLock {
public:
    // Opens folder (the file system's spelling); nothing is locked yet.
    explicit FolderLock(const std::string& folder);
    // Releases the lock.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, waiting at most wait while another holder has it (less
    // under a OneLockWait); onBusy, when given, runs once before that wait
    // (what it raises goes through, nothing held). The wait is measured and
    // slept on the program's clock (platform/Clock.h). Answers 0 once held
    // (also on a file system without locks, where nothing can be held),
    // EWOULDBLOCK when the wait ran out, or the errno of the failure to open
    // the folder.
    int Take(std::chrono::milliseconds wait, const std::function<void()>& onBusy = {});
    // True when Take answered 0 without holding anything: the folder's file
    // system has no locks, so nothing keeps another program out meanwhile.
    bool HoldsNothing() const { return holdsNothing_; }

private:
    int fd_ = -1;
    int error_ = 0;
    bool holdsNothing_ = false;
};

// Several saves that make one step for the user (the saves of a quit) wait
// for another holder once together. While one lives on a thread, the first
// Take there that finds its lock held sets one deadline, its own wait ahead;
// every Take on that thread then waits no longer than that deadline, and
// once it has passed only asks once. One made while another lives on the
// same thread adds nothing to it.
class OneLockWait {
public:
    OneLockWait();
    ~OneLockWait();
    OneLockWait(const OneLockWait&) = delete;
    OneLockWait& operator=(const OneLockWait&) = delete;

    // True while one lives on this thread: the step it belongs to tells the
    // user about a lock that stayed held.
    static bool Active();

private:
    bool outermost_ = false;
};

} // namespace rt
