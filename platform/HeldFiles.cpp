#include "platform/HeldFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/Removal.h"

namespace rt {

namespace {

// A cleaner that loses the race for a new file's name makes the writer start
// again with a new name; it cannot happen over and over in practice.
constexpr int kCreateTries = 16;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool RandomLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Takes the lock (LOCK_EX or LOCK_SH) without waiting. Answers 0, or the
// errno of the failure: EWOULDBLOCK while another holder has it.
int TryLock(int fd, int how)
{
    while (::flock(fd, how | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Six letters and digits drawn at random, as mkstemp puts in place of its
// six "X".
std::string RandomPart()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (errno != EINTR)
            break;
    }
    std::string part(6, 'a');
    for (size_t i = 0; i < part.size(); ++i)
        part[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
    return part;
}

// How many random names a new file in a folder descriptor tries before it
// gives up on a folder that seems full of them (mkstemp's own bound).
constexpr int kNameTries = 238328;

// Takes the writer's lock on the file just made at fd, named name in the
// folder open at dir (AT_FDCWD for a path): true when the lock is held and
// the name still leads to the file, or when the file system has no locks (no
// cleaner removes anything there). Otherwise fd is closed: a cleaner took the
// new file for a dead one and removes it, or the name was taken away before
// the lock was ours.
bool HoldNewFile(int fd, int dir, const char* name)
{
    const int lockError = TryLock(fd, LOCK_EX);
    struct stat own {}, named {};
    const bool held = lockError == 0 ? ::fstat(fd, &own) == 0 &&
                                           ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                                           SameFile(own, named)
                                     : lockError != EWOULDBLOCK;
    if (!held)
        ::close(fd);
    return held;
}

} // namespace

// How many links a path may go through before the links are taken to go
// round (the kernel's own bound).
constexpr int kLinkHops = 40;

namespace {

// The name the last of the links from path names, each read against its own
// link's folder, where nothing is there yet (also when its folder is not
// there); "" when path is no link, a file is there after all, the links go
// round, or one cannot be read.
std::string NameTheLinksLeadTo(const std::string& path)
{
    struct stat st {};
    std::string at = path;
    for (int hop = 0; hop < kLinkHops; ++hop) {
        std::vector<char> named(PATH_MAX + 1);
        const ssize_t n = ::readlink(at.c_str(), named.data(), named.size());
        if (n <= 0 || static_cast<size_t>(n) >= named.size())
            return {};
        std::string next(named.data(), static_cast<size_t>(n));
        if (next.front() != '/') {
            const size_t slash = at.rfind('/');
            next = (slash == std::string::npos ? std::string("./") : at.substr(0, slash + 1)) + next;
        }
        if (::lstat(next.c_str(), &st) != 0)
            return next;
        if (!S_ISLNK(st.st_mode))
            return {}; // there after all, yet not reached through the links
        at = next;
    }
    return {};
}

} // namespace

std::string FileBehindLink(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string file = resolved;
        std::free(resolved);
        return file;
    }
    // A link that leads to no file yet: the name the last link names, in
    // that link's folder.
    const std::string next = NameTheLinksLeadTo(path);
    if (next.empty())
        return {};
    const size_t slash = next.rfind('/');
    const std::string name = next.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    char* folder = ::realpath(next.substr(0, slash == 0 ? 1 : slash).c_str(), nullptr);
    if (!folder)
        return {};
    std::string file = folder;
    std::free(folder);
    return AddSlashIfMissing(file) + name;
}

std::string MissingFolderOf(const std::string& path)
{
    struct stat st {};
    std::string file = path;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) == 0)
            return {};
        file = NameTheLinksLeadTo(path);
    }
    const size_t slash = file.rfind('/');
    if (file.empty() || slash == std::string::npos)
        return {};
    const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? std::string() : folder;
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0);
}

bool EndsInRandomPart(const std::string& name, size_t from)
{
    if (name.size() != from + 6)
        return false;
    for (size_t i = from; i < name.size(); ++i)
        if (!RandomLetterOrDigit(name[i]))
            return false;
    return true;
}

unsigned NewFileMode()
{
    // Read from the process's status: asking umask() for it means changing it.
    unsigned mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return 0666 & ~mask;
}

std::string TemporaryPatternOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + std::string(kTemporaryMarker) + "XXXXXX";
}

std::string TemporaryPatternIn(const std::string& folder)
{
    const std::string separator = !folder.empty() && folder.back() == '/' ? "" : "/";
    return folder + separator + std::string(kTemporaryMarker) + "XXXXXX";
}

std::string FinalNameOfTemporary(const std::string& name)
{
    // ".", at least one character of the final name, the marker and six.
    const size_t added = kTemporaryMarker.size() + 6;
    if (name.size() < 2 + added || name[0] != '.' ||
        name.compare(name.size() - added, kTemporaryMarker.size(), kTemporaryMarker) != 0 ||
        !EndsInRandomPart(name, name.size() - 6))
        return {};
    return name.substr(1, name.size() - 1 - added);
}

bool IsQuirelleTemporary(const std::string& name)
{
    return std::string_view(name).starts_with(kTemporaryMarker) && EndsInRandomPart(name, kTemporaryMarker.size());
}

bool IsTemporaryOf(const std::string& name, const std::string& finalName)
{
    return !finalName.empty() && FinalNameOfTemporary(name) == finalName;
}

bool CarriesTemporaryMarker(const std::string& name)
{
    return IsQuirelleTemporary(name) || !FinalNameOfTemporary(name).empty();
}

HeldFile::HeldFile(const std::string& name, Naming naming) : HeldFile(name, naming, std::nothrow)
{
    if (fd_ < 0)
        RaiseErrno(error_);
}

HeldFile::HeldFile(const std::string& name, Naming naming, std::nothrow_t) { Make(name, naming); }

void HeldFile::Make(const std::string& name, Naming naming)
{
    for (int attempt = 0; attempt < kCreateTries; ++attempt) {
        std::vector<char> made(name.begin(), name.end());
        made.push_back('\0');
        const int fd = naming == Naming::Pattern
                           ? ::mkostemp(made.data(), O_CLOEXEC)
                           : ::open(made.data(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        if (HoldNewFile(fd, AT_FDCWD, made.data())) {
            fd_ = fd;
            path_ = made.data();
            return;
        }
    }
    error_ = EEXIST;
}

HeldFile::HeldFile(int folderFd, std::nothrow_t)
{
    folder_ = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0) {
        error_ = errno;
        return;
    }
    for (int attempt = 0, taken = 0; attempt < kCreateTries && taken < kNameTries;) {
        const std::string name = std::string(kTemporaryMarker) + RandomPart();
        const int fd = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                ++taken;
                continue;
            }
            error_ = errno;
            return;
        }
        ++attempt;
        if (HoldNewFile(fd, folder_, name.c_str())) {
            fd_ = fd;
            path_ = name;
            return;
        }
    }
    error_ = EEXIST;
}

HeldFile::HeldFile(const Replacement& into, std::nothrow_t)
{
    if (into.file.empty()) {
        error_ = ENOENT;
        return;
    }
    if (IsReadOnlyFile(into.file)) {
        error_ = EACCES;
        return;
    }
    // A link the user named leads from a folder of the user's, which no tidy
    // of ours looks into: only a link at a name of ours gets a record.
    if (!into.why.asked().empty() && !into.why.IsUserNamedTarget()) {
        record_ = std::make_unique<HeldFile>(TemporaryPatternOf(into.why.asked()), Naming::Pattern, std::nothrow);
        if (record_->fd() < 0 || WriteWhole(record_->fd(), kElsewhereRecordMark) != 0)
            record_.reset();
    }
    Make(TemporaryPatternOf(into.file), Naming::Pattern);
    if (fd_ < 0)
        record_.reset();
    else if (record_)
        Record();
}

void HeldFile::Record()
{
    const std::string proof = ElsewhereRecordOf(path_, fd_);
    if (proof.empty() || WriteWhole(record_->fd(), proof) != 0)
        record_.reset();
}

std::string ElsewhereRecordOf(const std::string& path, int fd)
{
    struct statx own {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &own) != 0 || !(own.stx_mask & STATX_INO) ||
        !(own.stx_mask & STATX_BTIME))
        return {};
    return path + "\n" + std::to_string(makedev(own.stx_dev_major, own.stx_dev_minor)) + " " +
           std::to_string(own.stx_ino) + "\n" + std::to_string(own.stx_btime.tv_sec) + " " +
           std::to_string(own.stx_btime.tv_nsec) + "\n";
}

HeldFile::~HeldFile()
{
    if (fd_ >= 0) {
        if (!path_.empty())
            RemoveHeldTemporaryAt(folder_ >= 0 ? folder_ : AT_FDCWD, fd_, path_);
        ::close(fd_);
    }
    if (folder_ >= 0)
        ::close(folder_);
}

int HeldFile::PutInPlace(const std::string& target, bool waitForDisk, const ReplaceReason& why)
{
    if (waitForDisk && ::fdatasync(fd_) != 0)
        return errno;
    const int folder = folder_ >= 0 ? folder_ : AT_FDCWD;
    if (const int failure = PutHeldTemporaryInPlaceAt(folder, fd_, path_, target, why); failure != 0)
        return failure;
    LetNameGo();
    record_.reset();
    return 0;
}

int HeldFile::TakeFreeName(const std::string& target, bool waitForDisk)
{
    if (waitForDisk && ::fdatasync(fd_) != 0)
        return errno;
    const int folder = folder_ >= 0 ? folder_ : AT_FDCWD;
    if (const int failure = PutHeldTemporaryUnderFreeNameAt(folder, fd_, path_, target); failure != 0)
        return failure;
    LetNameGo();
    return 0;
}

Replacement ReplacementOf(const std::string& path, const ReplaceReason& why)
{
    std::string file = FileBehindLink(path);
    return file == path ? Replacement{std::move(file), why} : Replacement{file, why.ReachedThrough(path)};
}

int ReplaceThroughHeldFile(const std::string& path, const std::function<int(int fd)>& write, bool waitForDisk,
                           const ReplaceReason& why)
{
    if (path.empty())
        return ENOENT;
    const Replacement into = ReplacementOf(path, why);
    const std::string& target = into.file;
    HeldFile temp(into, std::nothrow);
    if (temp.fd() < 0)
        return temp.error();
    if (const int failure = write(temp.fd()); failure != 0)
        return failure;
    if (::fchmod(temp.fd(), ReplacedFileMode(target)) != 0)
        return errno;
    return temp.PutInPlace(target, waitForDisk, into.why);
}

mode_t ReplacedFileMode(const std::string& file)
{
    struct stat old {};
    return ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 0777) : static_cast<mode_t>(NewFileMode());
}

bool ReadingHold::Take(const std::string& path) { return Hold(path, false); }

bool ReadingHold::TakeFolder(const FsPath& path)
{
    if (!IsQuirelleTemporary(std::string(path.LastStep()))) {
        Release();
        return false;
    }
    return Hold(path.native(), true);
}

bool ReadingHold::Hold(const std::string& path, bool folder)
{
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : O_NONBLOCK));
    if (fd < 0)
        return false;
    // A lock refused for want of locks on this file system holds as well: no
    // cleaner removes anything there.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && (folder ? S_ISDIR(held.st_mode) : S_ISREG(held.st_mode)) &&
        TryLock(fd, LOCK_SH) != EWOULDBLOCK && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
        fd_ = fd;
        return true;
    }
    ::close(fd);
    return false;
}

void ReadingHold::TakeOver(ReadingHold& other)
{
    if (&other == this)
        return;
    Release();
    fd_ = std::exchange(other.fd_, -1);
}

bool ReadingHold::MarkUsedNow() { return fd_ >= 0 && ::futimens(fd_, nullptr) == 0; }

std::string ReadingHold::PathThrough(const std::string& name) const
{
    if (fd_ < 0)
        return {};
    const std::string folder = "/proc/self/fd/" + std::to_string(fd_);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder + "/" + name : std::string();
}

FsPath OwnFolderHolding(const FsPath& file)
{
    const FsPath folder = file.Folder();
    return !folder.empty() && IsQuirelleTemporary(std::string(folder.LastStep())) ? folder : FsPath();
}

void ReadingHold::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string MakeHeldFolder(const std::string& parent, ReadingHold& hold)
{
    for (int attempt = 0; attempt < kCreateTries; ++attempt) {
        std::string made = TemporaryPatternIn(parent);
        if (!::mkdtemp(made.data()))
            return {};
        // A cleaner that took the new folder for a dead one removes it.
        if (hold.TakeFolder(FsPath::Given(made)))
            return made;
    }
    errno = EEXIST;
    return {};
}

} // namespace rt
