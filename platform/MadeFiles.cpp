/*
 * Keeps a text list of the files made in a folder, read and rewritten only while the folder's lock
 * is held, and each line names a file by its device, inode, size and modification time.
 * RecordMadeFile replaces any line of the same name with one for the file now there.
 * IsRecordedMadeFile compares the file now under a name with that name's lines.
 * RemoveUnheldMadeFiles removes the still-matching files its caller does not keep and rewrites the
 * list with what stayed. Each opens the folder first, reaches the list and the files through that
 * descriptor, and closes it last.
 */
#include "platform/MadeFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/Removal.h"

namespace rt {

namespace {

// One line of the list: "<device> <inode> <size> <seconds> <nanoseconds>",
// a tab, the maker, a tab, the file's name in the folder.
struct Entry {
    // All five numbers must equal the file's stat for it to count as the one recorded.
    unsigned long long device = 0, inode = 0;
    long long size = 0, seconds = 0, nanoseconds = 0;
    // Both sit between tabs on the line, so neither may hold a tab or a line end.
    std::string maker, name;
};

// Names and makers are kept on one line between tabs.
bool FitsOnALine(const std::string& text) { return text.find_first_of("\t\n\r", 0) == std::string::npos; }

// The time kept is st_mtim, the last modification, so a rewrite that keeps the size still changes
// it.
Entry EntryOf(const struct stat& st, const std::string& maker, const std::string& name)
{
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
            static_cast<long long>(st.st_mtim.tv_nsec), maker, name};
}

bool IsTheFile(const Entry& e, const struct stat& st)
{
    // Maker and name stay empty: only the five numbers are compared, and the file must be regular.
    const Entry now = EntryOf(st, {}, {});
    return S_ISREG(st.st_mode) && now.device == e.device && now.inode == e.inode && now.size == e.size &&
           now.seconds == e.seconds && now.nanoseconds == e.nanoseconds;
}

std::string LineOf(const Entry& e)
{
    // Device 64, inode 12, size 300, seconds 5, nanoseconds 7, maker x and name b.epub give "64 12
    // 300 5 7", a tab, "x", a tab, "b.epub" and a line end.
    return std::to_string(e.device) + ' ' + std::to_string(e.inode) + ' ' + std::to_string(e.size) + ' ' +
           std::to_string(e.seconds) + ' ' + std::to_string(e.nanoseconds) + '\t' + e.maker + '\t' + e.name + '\n';
}

// A line that does not read as an entry is dropped: what it named stays.
std::vector<Entry> ReadEntries(int fd)
{
    std::string text;
    char buffer[16 * 1024];
    ::lseek(fd, 0, SEEK_SET);
    // Reads from the start to the end of the file and retries a read cut by a signal; a failing
    // read ends the text with what was read so far.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    std::vector<Entry> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        const size_t second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        // A line needs two tabs; the name is everything after the second.
        if (second == std::string::npos)
            continue;
        Entry e;
        std::istringstream numbers(line.substr(0, tab));
        // Five numbers must read from the part before the first tab, else the line is dropped.
        if (!(numbers >> e.device >> e.inode >> e.size >> e.seconds >> e.nanoseconds))
            continue;
        e.maker = line.substr(tab + 1, second - tab - 1);
        e.name = line.substr(second + 1);
        // An empty name, one with a slash, "." and ".." are dropped, so openat on the folder
        // reaches only a file directly in it.
        if (!e.name.empty() && e.name.find('/') == std::string::npos && e.name != "." && e.name != "..")
            entries.push_back(std::move(e));
    }
    return entries;
}

void WriteEntries(int fd, const std::vector<Entry>& entries)
{
    std::string text;
    for (const Entry& e : entries)
        text += LineOf(e);
    // The list is cut to nothing first, so a shorter list leaves no old tail; if the cut or the
    // seek fails, nothing is written and the old list stays.
    if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0)
        WriteWhole(fd, text);
}

// The folder's list, open while it lives and the folder locked
// (platform/FolderLock.h); fd() is -1 when the list cannot be had (a folder
// that cannot be written, a lock that another process keeps for over two
// seconds).
class LockedList {
public:
    LockedList(const std::string& folder, int dir, bool create) : lock_(folder)
    {
        // A Take that answers 0 has the lock, and only then is the list opened; only
        // RecordMadeFile passes create, so a check or a tidy never makes an empty list.
        if (lock_.Take(std::chrono::seconds(2)) == 0)
            fd_ = ::openat(dir, kMadeFilesList, O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    }
    ~LockedList()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    int fd() const { return fd_; }

private:
    FolderLock lock_;
    int fd_ = -1;
};

// The folder of a path and the name in it (the file system's spelling).
std::pair<std::string, std::string> Split(const std::string& path)
{
    // "/a/b.epub" gives "/a" and "b.epub", "/b" gives "/" and "b", "b" gives "." and "b", and a
    // trailing slash gives an empty name.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

int OpenFolder(const std::string& nativeFolder)
{
    return ::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

void RecordMadeFile(const std::string& path, const std::string& maker)
{
    const auto [folder, name] = Split(path);
    // An empty name or a tab or line end in name or maker would break the list's lines, so such a
    // file stays unrecorded.
    if (name.empty() || !FitsOnALine(name) || !FitsOnALine(maker))
        return;
    const int dir = OpenFolder(folder);
    if (dir < 0)
        return;
    struct stat st {};
    // The stat is taken before the lock, without following a link, so the line holds the file as
    // it was then.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        const LockedList list(folder, dir, true);
        if (list.fd() >= 0) {
            std::vector<Entry> entries = ReadEntries(list.fd());
            // An older line of the same name goes, so the name keeps one line.
            std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
            entries.push_back(EntryOf(st, maker, name));
            WriteEntries(list.fd(), entries);
        }
    }
    ::close(dir);
}

bool IsRecordedMadeFile(const std::string& path)
{
    const auto [folder, name] = Split(path);
    const int dir = OpenFolder(folder);
    if (dir < 0)
        return false;
    bool recorded = false;
    struct stat st {};
    // A name that is missing answers false, and the list is never opened for it.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const LockedList list(folder, dir, false);
        if (list.fd() >= 0)
            for (const Entry& e : ReadEntries(list.fd()))
                recorded = recorded || (e.name == name && IsTheFile(e, st));
    }
    ::close(dir);
    return recorded;
}

int RemoveUnheldMadeFiles(const std::string& folder,
                          const std::function<bool(const std::string& path, const std::string& maker)>& keep)
{
    // An empty folder means the working folder.
    const std::string native = NativePath(folder.empty() ? std::string(".") : folder);
    const int dir = OpenFolder(native);
    if (dir < 0)
        return 0;
    int removed = 0;
    {
        const LockedList list(native, dir, false);
        if (list.fd() >= 0) {
            std::vector<Entry> kept;
            for (Entry& e : ReadEntries(list.fd())) {
                // Never through a link: only the regular file recorded is looked at.
                const int fd = ::openat(dir, e.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue; // gone: forgotten
                struct stat st {};
                if (::fstat(fd, &st) != 0 || !IsTheFile(e, st)) {
                    ::close(fd); // another file now, or ours changed: no longer ours
                    continue;
                }
                struct stat named {};
                // Keep is asked first; the non-blocking exclusive flock then fails while another
                // open file holds such a lock; last the name must still lead to the same device
                // and inode, so a file put there after the open is left alone.
                const bool removable = !keep(native + "/" + e.name, e.maker) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                                       ::fstatat(dir, e.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                                       named.st_dev == st.st_dev && named.st_ino == st.st_ino;
                // Only entries that RemoveUnheldEntry reports removed are counted; the rest stay
                // listed.
                if (removable && RemoveUnheldEntry(dir, e.name, fd))
                    ++removed;
                else
                    kept.push_back(std::move(e));
                ::close(fd);
            }
            // The rewritten list holds only the kept entries, so the gone and the changed ones are
            // forgotten.
            WriteEntries(list.fd(), kept);
        }
    }
    ::close(dir);
    // Zero also when the folder or its list could not be opened.
    return removed;
}

} // namespace rt
