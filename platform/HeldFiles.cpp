#include "platform/HeldFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"

namespace rt {

namespace {

// A cleaner that loses the race for a new file's name makes the writer start
// again with a new name; it cannot happen over and over in practice.
constexpr int kCreateTries = 16;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool RandomLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Takes the exclusive lock without waiting. Answers 0, or the errno of the failure.
int TryLock(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

bool EndsInRandomPart(const std::string& name, size_t from)
{
    if (name.size() != from + 6)
        return false;
    for (size_t i = from; i < name.size(); ++i)
        if (!RandomLetterOrDigit(name[i]))
            return false;
    return true;
}

HeldFile::HeldFile(const std::string& pattern)
{
    for (int attempt = 0; attempt < kCreateTries; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            RaiseErrno(errno);
        const int lockError = TryLock(fd);
        if (lockError == EWOULDBLOCK) {
            // A cleaner took the new file for a dead one and removes it.
            ::close(fd);
            continue;
        }
        // Without locks on this file system no cleaner removes anything here.
        struct stat own {}, named {};
        if (lockError != 0 ||
            (::fstat(fd, &own) == 0 && ::lstat(name.data(), &named) == 0 && SameFile(own, named))) {
            fd_ = fd;
            path_ = name.data();
            return;
        }
        // The name was taken away before the lock was ours.
        ::close(fd);
    }
    RaiseErrno(EEXIST);
}

HeldFile::~HeldFile()
{
    if (fd_ < 0)
        return;
    if (!path_.empty())
        ::unlink(path_.c_str());
    ::close(fd_);
}

int RemoveUnheld(const std::string& folder, const std::function<bool(const std::string& name)>& ours)
{
    const std::string native = NativePath(folder.empty() ? std::string(".") : folder);
    const int dir = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return 0;
    }
    int removed = 0;
    while (const struct dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !ours(name))
            continue;
        // Never through a link: only a regular file of that name is looked at.
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && TryLock(fd) == 0 &&
            ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, named) &&
            ::unlinkat(dir, name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

} // namespace rt
