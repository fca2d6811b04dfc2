#include "support/OtherProcess.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// One byte to the other end; a process that is gone makes it fail, with no
// SIGPIPE.
void Send(int fd)
{
    const char word = 'w';
    [[maybe_unused]] const ssize_t sent = ::send(fd, &word, 1, MSG_NOSIGNAL);
}

// One byte from the other end; false once that end is closed.
bool Receive(int fd)
{
    char word = 0;
    return fd >= 0 && ::read(fd, &word, 1) == 1;
}

} // namespace

OtherProcess::OtherProcess(const std::function<bool(OtherProcess&)>& body)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    test_ = ends[0];
    process_ = ends[1];
    pid_ = ::fork();
    if (pid_ == 0) {
        CloseIfOpen(test_);
        // _exit: none of the test program's exit handlers run a second time.
        ::_exit(body(*this) ? 0 : 1);
    }
    CloseIfOpen(process_);
}

OtherProcess::~OtherProcess()
{
    Succeeded();
}

void OtherProcess::Tell() { Send(process_); }

void OtherProcess::AwaitGo() { Receive(process_); }

bool OtherProcess::AwaitTold() { return pid_ > 0 && Receive(test_); }

void OtherProcess::Go() { Send(test_); }

bool OtherProcess::Succeeded()
{
    // A process still waiting to go on does so once the test's end closes.
    CloseIfOpen(test_);
    if (pid_ > 0 && status_ < 0 && ::waitpid(pid_, &status_, 0) != pid_)
        status_ = 1 << 8;
    return pid_ > 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}
