#pragma once
#include <string>

// Another process that holds path while this object lives: a forked child
// opens the file, takes the lock (LOCK_EX as a writer holds its temporary
// file, LOCK_SH as a reader holds its book) and waits until the test lets it
// go. held() tells whether the child got the lock.
class OtherProcessHolding {
public:
    OtherProcessHolding(const std::string& path, int how);
    ~OtherProcessHolding();
    OtherProcessHolding(const OtherProcessHolding&) = delete;
    OtherProcessHolding& operator=(const OtherProcessHolding&) = delete;

    bool held() const { return held_; }

private:
    int pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};
