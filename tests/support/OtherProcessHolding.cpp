/*
 * Forks a child that tries a non-blocking flock on the path and answers 'y' or 'n' through one
 * pipe, then blocks reading a second pipe. The child ends only when the parent closes that pipe's
 * write end, which the destructor does before reaping it.
 */
#include "support/OtherProcessHolding.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

OtherProcessHolding::OtherProcessHolding(const std::string& path, int how)
{
    int ready[2], release[2];
    if (::pipe(ready) != 0)
        return;
    // When the second pipe fails, the first is closed and pid_ stays -1, so held stays false and
    // the destructor does nothing.
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    const char* name = path.c_str();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only calls that are safe in the child of a program with threads.
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(name, O_RDONLY);
        const char answer = fd >= 0 && ::flock(fd, how | LOCK_NB) == 0 ? 'y' : 'n';
        ssize_t done = ::write(ready[1], &answer, 1);
        char ignored;
        done = ::read(release[0], &ignored, 1); // returns once the test closes its end
        (void)done;
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char answer = 'n';
    // A failed fork or a child that ended without writing gives no 'y', so held_ stays false.
    held_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    release_ = release[1];
}

OtherProcessHolding::~OtherProcessHolding()
{
    // Closing the write end makes the child's read return, so it exits and waitpid returns.
    if (release_ >= 0)
        ::close(release_);
    if (pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
}
