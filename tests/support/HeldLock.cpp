/*
 * Holds a non-blocking exclusive flock on a read-only descriptor; closing that descriptor at
 * destruction gives the lock up.
 */
#include "support/HeldLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

HeldLock::HeldLock(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << path;
}

HeldLock::~HeldLock()
{
    if (fd >= 0) ::close(fd);
}
