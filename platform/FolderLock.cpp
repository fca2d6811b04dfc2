#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace rt {

namespace {

// How often a waiting process asks again: a save holds the lock for a few
// milliseconds.
constexpr std::chrono::milliseconds kPoll{10};

// 0 once held, EWOULDBLOCK while another holder has it, else the failure.
int TryLock(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

FolderLock::FolderLock(const std::string& folder)
    : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (fd_ < 0)
        error_ = errno;
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int FolderLock::Take(std::chrono::milliseconds wait, const std::function<void()>& onBusy)
{
    if (fd_ < 0)
        return error_;
    int failure = TryLock(fd_);
    if (failure == EWOULDBLOCK) {
        if (onBusy)
            onBusy();
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (failure == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPoll);
            failure = TryLock(fd_);
        }
    }
    // Without locks on this file system (ENOLCK, EOPNOTSUPP, or NFS's EBADF
    // for a folder) every process goes on unlocked, as it did before.
    if (failure == EWOULDBLOCK)
        return EWOULDBLOCK;
    holdsNothing_ = failure != 0;
    return 0;
}

} // namespace rt
