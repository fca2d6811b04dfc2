#include "platform/Removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/RtError.h"
#include "platform/UserNamedPath.h"

namespace rt {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the name in dir (AT_FDCWD: a path) leads, without following a
// link, to the file open at fd.
bool NameLeadsTo(int dir, const std::string& name, int fd)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(open, named);
}

// True when the trash in the user's data folder can be used. Qt's trash
// hand-over puts the file into "files" and "info" below the current folder
// when it cannot make that trash, so the data folder is made first, and a
// trash that cannot be made is never handed a file.
bool HomeTrashReady()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    const QFileInfo trash(data + "/Trash");
    return trash.exists() ? trash.isDir() : QFileInfo(data).isWritable();
}

// Removes the regular file at path (a code-page path; never through a link)
// when ours, handed the file open for reading, answers true for it, and only
// while the name still leads to the file ours looked at. True when it went;
// raises the system's failure of the removal.
bool RemoveRegularFileIf(const std::string& path, const std::function<bool(int fd)>& ours)
{
    const std::string native = NativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    int failure = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ours(fd) && NameLeadsTo(AT_FDCWD, native, fd)) {
        removed = ::unlink(native.c_str()) == 0;
        if (!removed && errno != ENOENT)
            failure = errno;
    }
    ::close(fd);
    if (failure != 0)
        RaiseErrno(failure);
    return removed;
}

// The listing of the folder at native (the file system's spelling); none
// when it cannot be read.
DIR* OpenListing(const std::string& native)
{
    const int dir = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return nullptr;
    DIR* listing = ::fdopendir(dir);
    if (!listing)
        ::close(dir);
    return listing;
}

// Takes the exclusive lock of the file or folder open at fd without waiting:
// true once it is this process's.
bool LockedHere(int fd)
{
    int lock = 0;
    while ((lock = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return lock == 0;
}

// Removes name in the open folder dir while lockedFd, opened from that name
// without following a link, holds the file's exclusive lock and the name
// still leads to that file.
bool RemoveUnheldEntry(int dir, const std::string& name, int lockedFd)
{
    return NameLeadsTo(dir, name, lockedFd) && ::unlinkat(dir, name.c_str(), 0) == 0;
}

// When the file open at recordFd (held by this process) is a record of a
// temporary file of ours made in another folder, beside a link's file
// (HeldFile's constructor for a Replacement, platform/HeldFiles.h): removes
// the file it names, and only that one, when it is provably ours: a regular
// file (never through a link) whose name is of our marked form beside a
// final name, the very file recorded (the record holds what
// ElsewhereRecordOf gives for it: its device, inode and birth time), held by
// no living process while this one takes its lock, the name still leading
// to it. A record cut short names nothing, and whatever it cannot prove
// stays.
void RemoveRecordedElsewhere(int recordFd)
{
    std::string text(PATH_MAX + kElsewhereRecordMark.size() + 128, '\0');
    const ssize_t n = ::pread(recordFd, text.data(), text.size(), 0);
    if (n <= 0)
        return;
    text.resize(static_cast<size_t>(n));
    if (!text.starts_with(kElsewhereRecordMark))
        return;
    const size_t start = kElsewhereRecordMark.size();
    const size_t end = text.find('\n', start);
    if (end == std::string::npos || end == start)
        return;
    const std::string path = text.substr(start, end - start);
    const size_t slash = path.rfind('/');
    if (path.front() != '/' || FinalNameOfTemporary(path.substr(slash + 1)).empty())
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && text.substr(start) == ElsewhereRecordOf(path, fd) &&
        LockedHere(fd) && NameLeadsTo(AT_FDCWD, path, fd))
        ::unlink(path.c_str());
    ::close(fd);
}

// Removes the folder of ours name in the folder open at parent (parentPath
// its path, the file system's spelling), files first: the one place where
// folders of ours go. They are ours by their marked name (".quirelle-tmp-"
// and six letters and digits, which only MakeHeldFolder and HeldFolderFor
// give a folder) and by what they hold (regular files only, at
// most one of them neither of our marked form nor our record: the one file
// we put there); a
// folder that any living process holds, that keep keeps, or that holds
// anything else stays whole. The lock protocol is RemoveUnheldFolders'.
bool RemoveFolderOfOurs(int parent, const std::string& parentPath, const std::string& name,
                        const std::function<bool(const std::string& folder)>& keep)
{
    if (!IsQuirelleTemporary(name))
        return false;
    // Never through a link: only a folder of that name is looked at.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat locked {}, named {};
    if (::fstat(fd, &locked) == 0 && S_ISDIR(locked.st_mode) && LockedHere(fd) &&
        ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, named) &&
        !(keep && keep(parentPath + "/" + name))) {
        std::vector<std::string> files;
        bool onlyOurs = true;
        int unmarked = 0;
        const int listed = ::dup(fd);
        DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!listing) {
            onlyOurs = false;
            if (listed >= 0)
                ::close(listed);
        }
        while (const struct dirent* entry = listing ? ::readdir(listing) : nullptr) {
            const std::string file = entry->d_name;
            if (file == "." || file == "..")
                continue;
            struct stat st {};
            if (::fstatat(fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
                (!CarriesTemporaryMarker(file) && file != kFolderRecordName && ++unmarked > 1)) {
                onlyOurs = false;
                break;
            }
            files.push_back(file);
        }
        if (listing)
            ::closedir(listing);
        if (onlyOurs) {
            for (const std::string& file : files)
                ::unlinkat(fd, file.c_str(), 0);
            removed = ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
        }
    }
    ::close(fd);
    return removed;
}

// Renames source to target, two names in the folder open at dir (AT_FDCWD:
// two paths), unless something is named target: the contract of
// RenameNativeWithoutReplacing.
bool RenameWithoutReplacingAt(int dir, const std::string& source, const std::string& target)
{
    if (::renameat2(dir, source.c_str(), dir, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a second name, then the
    // first one goes (the file keeps the other).
    if (::linkat(dir, source.c_str(), dir, target.c_str(), 0) == 0) {
        ::unlinkat(dir, source.c_str(), 0);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    // No hard links either: any rename left could replace what appears
    // under target meanwhile, so none is made.
    struct stat st {};
    errno = ::fstatat(dir, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : EOPNOTSUPP;
    return false;
}

} // namespace

// --- an unheld name that carries our marker ----------------------------------

int RemoveUnheld(const std::string& folder, const std::function<bool(const std::string& name)>& ours)
{
    const int dir = ::open(NativePath(folder.empty() ? std::string(".") : folder).c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    const int removed = RemoveUnheldIn(dir, ours);
    ::close(dir);
    return removed;
}

int RemoveUnheldIn(int folderFd, const std::function<bool(const std::string& name)>& ours)
{
    const int listed = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return 0;
    }
    // The listing's own position starts at the beginning, whatever the caller read.
    ::rewinddir(listing);
    const int dir = ::dirfd(listing);
    int removed = 0;
    while (const struct dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !CarriesTemporaryMarker(name) || !ours(name))
            continue;
        // Never through a link: only a regular file of that name is looked at.
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat locked {};
        if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && LockedHere(fd) && NameLeadsTo(dir, name, fd)) {
            // A record of a temporary file elsewhere goes after what it names.
            RemoveRecordedElsewhere(fd);
            if (RemoveUnheldEntry(dir, name, fd))
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

int RemoveUnheldFolders(const std::string& parent, const std::function<bool(const std::string& folder)>& keep)
{
    if (parent.empty())
        return 0;
    const std::string native = NativePath(parent);
    DIR* listing = OpenListing(native);
    if (!listing)
        return 0;
    const int dir = ::dirfd(listing);
    std::vector<std::string> marked;
    while (const struct dirent* entry = ::readdir(listing))
        if ((entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) && IsQuirelleTemporary(entry->d_name))
            marked.push_back(entry->d_name);
    int removed = 0;
    for (const std::string& name : marked)
        removed += RemoveFolderOfOurs(dir, native, name, keep) ? 1 : 0;
    ::closedir(listing);
    return removed;
}

bool RemoveUnheldFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string parentPath = slash == 0 ? "/" : path.substr(0, slash);
    const int parent = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool removed = RemoveFolderOfOurs(parent, parentPath, path.substr(slash + 1), {});
    ::close(parent);
    return removed;
}

// --- a temporary file this program made and holds ----------------------------

bool RemoveHeldTemporary(int heldFd, const std::string& path) { return RemoveHeldTemporaryAt(AT_FDCWD, heldFd, path); }

bool RemoveHeldTemporaryAt(int folderFd, int heldFd, const std::string& name)
{
    return NameLeadsTo(folderFd, name, heldFd) && ::unlinkat(folderFd, name.c_str(), 0) == 0;
}

// --- a whole file of ours over one that may be replaced ----------------------

int PutHeldTemporaryInPlace(int heldFd, const std::string& path, const std::string& target,
                            const ReplaceReason& why)
{
    return PutHeldTemporaryInPlaceAt(AT_FDCWD, heldFd, path, target, why);
}

int PutHeldTemporaryInPlaceAt(int folderFd, int heldFd, const std::string& name, const std::string& target,
                              const ReplaceReason& why)
{
    if (const int refused = ProofOfReplacing(folderFd, target, why); refused != 0)
        return refused;
    if (!NameLeadsTo(folderFd, name, heldFd))
        return ESTALE;
    return ::renameat(folderFd, name.c_str(), folderFd, target.c_str()) == 0 ? 0 : errno;
}

// --- a name that was free ----------------------------------------------------

int PutHeldTemporaryUnderFreeName(int heldFd, const std::string& path, const std::string& target)
{
    return PutHeldTemporaryUnderFreeNameAt(AT_FDCWD, heldFd, path, target);
}

int PutHeldTemporaryUnderFreeNameAt(int folderFd, int heldFd, const std::string& name, const std::string& target)
{
    if (!NameLeadsTo(folderFd, name, heldFd))
        return ESTALE;
    return RenameWithoutReplacingAt(folderFd, name, target) ? 0 : errno;
}

// --- a record of ours, known by its mark -------------------------------------

bool RemoveRecord(const std::string& path, std::string_view suffix, std::string_view magic)
{
    if (!std::string_view(path).ends_with(suffix))
        return false;
    return RemoveRegularFileIf(path, [&](int fd) {
        std::string head(magic.size(), '\0');
        return ::read(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) && head == magic;
    });
}

// --- one of the program's own fixed files ------------------------------------

void RemoveOwnFixedFile(const std::string& path)
{
    if (!IsOwnFixedFileToRemove(path))
        Raise(errPermissionDenied);
    const std::string native = NativePath(path);
    // A fixed file its owner made read-only, plain or behind a link, is
    // neither removed nor emptied.
    if (IsReadOnlyFile(native))
        Raise(errPermissionDenied);
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ReplaceWholeFile(path, "", ReplaceReason::OwnFixedFile);
        return;
    }
    if (::unlink(native.c_str()) != 0 && errno != ENOENT)
        RaiseErrno(errno);
}

// --- a download of ours that turned out unusable ------------------------------

bool RemoveRefusedDownload(const std::string& path, const std::function<bool(const std::string& path)>& refused)
{
    return RemoveRegularFileIf(path, [&](int) { return refused(path); });
}

// --- what the user asked to discard ------------------------------------------

bool MoveDiscardedToTrash(const std::string& path)
{
    return HomeTrashReady() && QFile::moveToTrash(QString::fromStdString(NativePath(path)));
}

void RemoveDiscardedFile(const std::string& path)
{
    if (::unlink(NativePath(path).c_str()) != 0)
        RaiseErrno(errno);
}

int MoveOverConfirmedTarget(int sourceFd, const std::string& source, const ConfirmedOverwrite& confirmed)
{
    if (!NameLeadsTo(AT_FDCWD, source, sourceFd))
        return ESTALE;
    const std::string target = NativePath(confirmed.path());
    return ::renameat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str()) == 0 ? 0 : errno;
}

int RemoveDiscardedFolder(const std::string& path)
{
    return ::rmdir(NativePath(path).c_str()) == 0 ? 0 : errno;
}

std::vector<MadeFolder> MakeFolderLevels(const std::string& path)
{
    std::vector<MadeFolder> made;
    size_t end = 0;
    while (end != std::string::npos) {
        end = path.find('/', end + 1);
        const std::string level = path.substr(0, end);
        if (level.empty() || level == "/" || level.back() == '/')
            continue;
        const std::string native = NativePath(level);
        if (::mkdir(native.c_str(), 0777) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        struct stat st {};
        if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            made.insert(made.begin(), {level, static_cast<unsigned long long>(st.st_dev),
                                       static_cast<unsigned long long>(st.st_ino)});
    }
    return made;
}

bool RemoveMadeFolderWhileEmpty(const MadeFolder& made)
{
    std::string native = NativePath(made.path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    const size_t slash = native.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat st {};
    const bool same = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
                      static_cast<unsigned long long>(st.st_dev) == made.device &&
                      static_cast<unsigned long long>(st.st_ino) == made.inode;
    // Removing a folder takes only an empty one.
    const bool gone = same && ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
    ::close(dir);
    return gone;
}

bool RemoveMovedSource(int sourceFd, const std::string& source, int copyFd)
{
    struct stat original {}, copy {};
    if (::fstat(sourceFd, &original) != 0 || ::fstat(copyFd, &copy) != 0)
        return false;
    if (copy.st_size != original.st_size) {
        errno = EIO;
        return false;
    }
    if (!NameLeadsTo(AT_FDCWD, source, sourceFd)) {
        errno = ESTALE;
        return false;
    }
    return ::unlink(source.c_str()) == 0;
}

// --- renames that never replace ----------------------------------------------

bool RenameNativeWithoutReplacing(const std::string& source, const std::string& target)
{
    return RenameWithoutReplacingAt(AT_FDCWD, source, target);
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    return RenameNativeWithoutReplacing(NativePath(from), NativePath(to));
}

std::string RenameFailureText(int err)
{
    if (err == EOPNOTSUPP)
        return "this file system cannot rename without replacing";
    return std::strerror(err);
}

} // namespace rt
