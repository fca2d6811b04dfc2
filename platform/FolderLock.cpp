#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/Clock.h"

namespace rt {

namespace {

// How often a waiting process asks again: a save holds the lock for a few
// milliseconds.
constexpr int kPollMs = 10;

// The OneLockWait of this thread: whether one lives, and its deadline (on the
// steady clock, in seconds) once a Take has met a held lock.
struct SharedWait {
    bool active = false;
    std::optional<double> deadline;
};

thread_local SharedWait t_sharedWait;

// Until when a Take that met a held lock now waits for it.
double DeadlineFor(std::chrono::milliseconds wait)
{
    const double own = rt::Clock().Steady() + std::chrono::duration<double>(wait).count();
    if (!t_sharedWait.active)
        return own;
    if (!t_sharedWait.deadline)
        t_sharedWait.deadline = own;
    return std::min(own, *t_sharedWait.deadline);
}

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
        const double deadline = DeadlineFor(wait);
        while (failure == EWOULDBLOCK && rt::Clock().Steady() < deadline) {
            rt::Clock().Sleep(kPollMs);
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

OneLockWait::OneLockWait() : outermost_(!t_sharedWait.active)
{
    if (outermost_)
        t_sharedWait = SharedWait{.active = true, .deadline = std::nullopt};
}

OneLockWait::~OneLockWait()
{
    if (outermost_)
        t_sharedWait = SharedWait{};
}

bool OneLockWait::Active() { return t_sharedWait.active; }

} // namespace rt
