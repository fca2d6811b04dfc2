/*
 * Gives the runtime its file-system steps on code-page names: names are turned into native ones
 * through NativePath before system calls, and native names read from a folder pass back through
 * FromNativePath, which may refuse one. Whole-file reads and writes go through the runtime's
 * numbered file table (FreeFile, Open, Print or ReadAll, Close), and the number is closed again
 * when a step throws. Stamped reads and in-place replacement work on raw descriptors instead. New
 * files are written as held temporaries and then renamed to the first free name of a numbered
 * series, while tidying removes temporaries that no living process holds.
 */
#include "platform/FileSystem.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>

#include "platform/AppPaths.h"
#include "platform/HeldFiles.h"
#include "platform/Removal.h"
#include "platform/Cp1252.h"
#include "platform/FileTable.h"
#include "platform/Processors.h"
#include "platform/RtError.h"

namespace rt {

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Used on error paths, where a second failure from Close would otherwise replace the exception
// already being rethrown.
void CloseQuietly(int number)
{
    try {
        Close(number);
    } catch (...) {
    }
}

// Something of that name is there, a dangling link included.
bool NameTaken(const std::string& path)
{
    struct stat st {};
    // Any lstat failure, not only ENOENT, counts as free.
    return ::lstat(NativePath(path).c_str(), &st) == 0;
}


void WriteWith(const std::string& name, const std::string& text, OpenMode mode)
{
    // Open raises before it puts anything in the table, so a failed Open leaves no number behind;
    // after that the number is closed on both paths.
    const int n = FreeFile();
    Open(n, name, mode);
    try {
        Print(n, text);
    } catch (...) {
        CloseQuietly(n);
        throw;
    }
    // Close erases the entry first and may still raise when the final fclose fails, for instance
    // on a full disk; that failure reaches the caller.
    Close(n);
}

} // namespace

std::string FileOnly(const std::string& pathPlusFile)
{
    const size_t p = pathPlusFile.find_last_of("/\\");
    // For "a/b\\c.txt" the backslash is the last separator of either kind, giving "c.txt"; a name
    // that ends in a separator gives "".
    return p == std::string::npos ? pathPlusFile : pathPlusFile.substr(p + 1);
}

std::string PathOnly(const std::string& pathPlusFile)
{
    const size_t p = pathPlusFile.find_last_of("/\\");
    // PathOnly and ExtractPath differ only for a bare name, "./" here and "" there; "dir/x" gives
    // "dir/" in both.
    return p == std::string::npos ? std::string("./") : pathPlusFile.substr(0, p + 1);
}

std::string ExtractPath(const std::string& pathPlusFile)
{
    const size_t p = pathPlusFile.find_last_of("/\\");
    return p == std::string::npos ? std::string() : pathPlusFile.substr(0, p + 1);
}

std::string AddSlashIfMissing(const std::string& path)
{
    // Only "/" is checked here, so a path ending in "\\" still gets "/" appended.
    if (path.empty() || path.back() == '/')
        return path;
    return path + "/";
}

std::string DriveOnly(const std::string& drivePlusFolder)
{
    if (drivePlusFolder.empty())
        return std::string();
    if (IsSep(drivePlusFolder[0]))
        return drivePlusFolder;
    // Otherwise the first character alone is taken as the drive: "C:\\x" gives "C".
    return drivePlusFolder.substr(0, 1);
}

std::string SystemTempFolder()
{
    const QByteArray utf8 = QDir::tempPath().toUtf8();
    // Qt gives the folder in UTF-8; when FromNativePath cannot hold the name in the code page, the
    // answer is an empty string rather than a path.
    std::string path = FromNativePath(std::string(utf8.constData(), static_cast<size_t>(utf8.size()))).value_or("");
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool StatPath(const std::string& name, struct stat& st)
{
    // An empty name answers false without any system call.
    if (name.empty())
        return false;
    return ::stat(NativePath(name).c_str(), &st) == 0;
}

bool FileExists(const std::string& name)
{
    struct stat st {};
    // stat follows links, so a link to a file counts as a file and a dangling link as nothing.
    return StatPath(name, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& name)
{
    if (name.empty())
        return false;
    // Two or three characters with ':' second, such as "C:" or "C:/", are taken as a drive root
    // without asking the system.
    if (name.size() <= 3 && name.size() >= 2 && name[1] == ':')
        return true;
    std::string folder = name;
    // A trailing "/" is dropped before stat, except on "/" itself, which would become empty and be
    // refused by StatPath.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    return StatPath(folder, st) && S_ISDIR(st.st_mode);
}

long long FileLength(const std::string& name)
{
    struct stat st {};
    // Folders give -1 just as missing names do.
    if (!StatPath(name, st) || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

std::vector<FolderEntry> ReadFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    const std::string native = NativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    // A folder that cannot be opened gives an empty list, the same answer as an empty folder.
    if (!dir)
        return entries;
    while (const dirent* d = ::readdir(dir)) {
        const std::string raw = d->d_name;
        if (raw == "." || raw == "..")
            continue;
        const auto name = FromNativePath(raw);
        if (!name)
            continue;
        FolderEntry e;
        e.name = *name;
        // stat describes a link's target; when that fails, as for a dangling link, lstat describes
        // the link itself, and only an entry neither can read is dropped.
        if (::stat((native + "/" + raw).c_str(), &e.st) != 0 && ::lstat((native + "/" + raw).c_str(), &e.st) != 0)
            continue;
        e.folder = S_ISDIR(e.st.st_mode);
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    // stable_sort keeps readdir order between names that differ only in case, such as "A.txt" and
    // "a.txt".
    std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return cp1252::ToLower(a.name) < cp1252::ToLower(b.name);
    });
    return entries;
}

bool ExtensionListed(const std::string& name, const std::string& extensions)
{
    if (extensions.empty())
        return true;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    // With extensions "txt;doc" and name "A.TXT", "TXT" is searched for in the list without case;
    // a nonzero answer counts as found.
    return cp1252::FindNoCase(extensions, name.substr(dot + 1)) != 0;
}

bool OutOfRoom(int err) { return err == ENOSPC || err == EDQUOT; }

void RaiseErrno(int err)
{
    // Any errno not named below, EIO or EBUSY for instance, falls to the general access error.
    int number = errPathFileAccess;
    if (err == ENOENT || err == ENOTDIR)
        number = errPathNotFound;
    else if (OutOfRoom(err))
        number = errDiskFull;
    else if (err == EACCES || err == EPERM || err == EROFS)
        number = errPermissionDenied;
    throw SystemCallFailure(number, err);
}

// Unlike RaiseErrno, it carries no errno and turns neither a missing path nor a refused permission
// into its own number.
void RaiseWriteFailure(int err) { Raise(OutOfRoom(err) ? errDiskFull : errPathFileAccess); }

std::string ReadWholeFile(const std::string& name)
{
    const int n = FreeFile();
    // Binary opens with "rb" and ReadAll hands back the bytes as they are; the number is closed
    // before any exception passes on.
    Open(n, name, OpenMode::Binary);
    std::string content;
    try {
        content = ReadAll(n);
    } catch (...) {
        CloseQuietly(n);
        throw;
    }
    Close(n);
    return content;
}

namespace {

FileStamp StampFrom(const struct stat& st)
{
    constexpr long long kBillion = 1000000000LL;
    FileStamp stamp;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    stamp.Size = st.st_size;
    // Seconds times 10^9 plus nanoseconds in one value: 2 s and 5 ns become 2000000005.
    stamp.Modified = st.st_mtim.tv_sec * kBillion + st.st_mtim.tv_nsec;
    stamp.Changed = st.st_ctim.tv_sec * kBillion + st.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

std::optional<FileStamp> StampOf(const std::string& name)
{
    struct stat st {};
    if (!StatPath(name, st))
        return std::nullopt;
    return StampFrom(st);
}

namespace {

// Reads the regular file the name leads to with read(fd, size), which
// answers whether it read all it wanted; the stamp of the file when it did
// and the file was unchanged through the read, none otherwise. Opened
// without waiting: a name that leads to a pipe gives nothing at once.
template <class Read>
std::optional<FileStamp> ReadUnchanged(const std::string& name, Read&& read)
{
    const int fd = ::open(NativePath(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileStamp> stamp;
    try {
        struct stat before {};
        struct stat after {};
        // Both fstat calls look at the same open descriptor, so a size or time that changed during
        // the read makes the stamps differ and the answer none.
        if (::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) &&
            read(fd, static_cast<unsigned long long>(before.st_size)) && ::fstat(fd, &after) == 0 &&
            StampFrom(after) == StampFrom(before))
            stamp = StampFrom(before);
    } catch (...) {
        // Unreadable, or the reader failed: nothing is given.
    }
    ::close(fd);
    return stamp;
}

} // namespace

std::optional<StampedBytes> ReadStampedFile(const std::string& name, size_t extraCapacity,
                                            const std::function<bool()>& stopped)
{
    std::string bytes;
    const std::optional<FileStamp> stamp = ReadUnchanged(name, [&](int fd, unsigned long long size) {
        bytes = ReadRegularFile(fd, 0, static_cast<size_t>(size), extraCapacity, stopped);
        // Complete only when exactly the size fstat gave arrived: a stop through stopped or a file
        // that shrank gives fewer bytes, and a read failure raised by ReadRegularFile is caught in
        // ReadUnchanged; either way the answer is none.
        return bytes.size() == size;
    });
    if (!stamp)
        return std::nullopt;
    return StampedBytes{std::move(bytes), *stamp};
}

std::string ReadFileHead(const std::string& name, size_t maxBytes)
{
    std::FILE* f = std::fopen(NativePath(name).c_str(), "rb");
    if (!f)
        RaiseErrno(errno);
    std::string bytes(maxBytes, '\0');
    const size_t got = std::fread(bytes.data(), 1, maxBytes, f);
    std::fclose(f);
    // The string is sized for maxBytes first and cut to what fread delivered, so a 10-byte file
    // asked for 4096 gives 10 bytes.
    bytes.resize(got);
    return bytes;
}

void ReadFileInPieces(const std::string& name, size_t pieceBytes,
                      const std::function<bool(std::string_view piece)>& take)
{
    std::FILE* f = std::fopen(NativePath(name).c_str(), "rb");
    if (!f)
        RaiseErrno(errno);
    // One buffer is reused for every piece, so a view handed to take holds only until take
    // returns; a pieceBytes of 0 reads nothing.
    std::string piece(pieceBytes, '\0');
    try {
        for (size_t got = 0; (got = std::fread(piece.data(), 1, pieceBytes, f)) > 0;) {
            if (!take(std::string_view(piece.data(), got)))
                break;
        }
    } catch (...) {
        // The file is closed before an exception from take passes on.
        std::fclose(f);
        throw;
    }
    std::fclose(f);
}

// Output opens with "wb", which empties an existing file first; Append opens with "ab" and writes
// at its end; both create a missing file.
void WriteWholeFile(const std::string& name, const std::string& text) { WriteWith(name, text, OpenMode::Output); }

void AppendWholeFile(const std::string& name, const std::string& text) { WriteWith(name, text, OpenMode::Append); }

int WriteWhole(int fd, std::string_view bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 for a nonempty rest sets no errno, so it is answered as ENOSPC;
        // EINTR retries the same rest. Ten bytes written as 6 then 4 leave done at 10 and answer
        // 0.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

namespace {

// Writes name through a held temporary file beside it (platform/HeldFiles.h)
// and raises the runtime's failure: 70 when the folder refuses the temporary
// file or the file there may not be written, 61 when the disk takes no more,
// 75 otherwise.
void ReplaceWith(const std::string& name, const std::string& text, bool waitForDisk, const ReplaceReason& why)
{
    bool made = false;
    const int failure = ReplaceThroughHeldFile(NativePath(name), [&](int fd) {
        made = true;
        return WriteWhole(fd, text);
    }, waitForDisk, why);
    if (failure == 0)
        return;
    // made is set only once the writer callback runs, so a failure before it came from making the
    // temporary or reaching the file and is judged as a permission or access error, not as a
    // write.
    if (!made)
        Raise(failure == EACCES || failure == EPERM || failure == EROFS ? errPermissionDenied : errPathFileAccess);
    // Once the writer ran, the failure counts as a write's: no room gives disk full, anything else
    // the access error.
    RaiseWriteFailure(failure);
}

} // namespace

void ReplaceWholeFile(const std::string& name, const std::string& text, const ReplaceReason& why)
{
    ReplaceWith(name, text, true, why);
}

void ReplaceRemakeableFile(const std::string& name, const std::string& text)
{
    ReplaceWith(name, text, false, ReplaceReason::OwnFixedFile);
}

int RemoveDeadTemporariesOf(const std::string& name)
{
    const std::string file = FileOnly(name);
    const std::string nativeFile = NativePath(file);
    // The folder is name with its file part cut off the end, so "dir/out.brn" searches "dir/" and
    // a bare name gives an empty folder string; the file part is compared in native form, as
    // folder entries are native.
    return RemoveUnheld(name.substr(0, name.size() - file.size()),
                        [&](const std::string& entry) { return IsTemporaryOf(entry, nativeFile); });
}

bool MakeWritable(const std::string& name)
{
    struct stat st {};
    if (!StatPath(name, st) || S_ISDIR(st.st_mode))
        return false;
    // Keeps every existing permission bit, special ones included (07777), and only adds owner
    // write; stat and chmod both follow a link to its target.
    return ::chmod(NativePath(name).c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

namespace {

bool BeginsWith(const std::string& path, std::string_view magic)
{
    // O_NOFOLLOW makes a link fail to open, so a link is not taken for a record; O_NONBLOCK keeps
    // a pipe from holding the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string head(magic.size(), '\0');
    // A single read must return the whole magic; a shorter file or a short read counts as not
    // beginning with it.
    const bool begins = ::read(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) && head == magic;
    ::close(fd);
    return begins;
}

} // namespace

void KeepNewestFiles(const std::string& folder, std::string_view suffix, size_t count, std::string_view magic)
{
    // What writes of the records left when their process died.
    const std::string tail = NativePath(std::string(suffix));
    RemoveUnheld(folder, [&](const std::string& name) {
        const std::string finalName = FinalNameOfTemporary(name);
        // Compared in native form; a final name that is only the suffix itself does not count.
        return finalName.size() > tail.size() && finalName.ends_with(tail);
    });
    std::vector<FolderEntry> entries = ReadFolder(folder);
    std::erase_if(entries, [&](const FolderEntry& e) {
        return e.folder || !S_ISREG(e.st.st_mode) || !std::string_view(e.name).ends_with(suffix);
    });
    // Within the count nothing goes: no file needs to be opened.
    if (entries.size() <= count)
        return;
    // A link to a regular file passes the filter above, since ReadFolder describes its target, and
    // is dropped here, where BeginsWith will not open it.
    std::erase_if(entries, [&](const FolderEntry& e) { return !BeginsWith(NativePath(folder + "/" + e.name), magic); });
    if (entries.size() <= count)
        return;
    // Oldest first, by seconds and then nanoseconds; std::sort is not stable, so records with
    // equal times may fall in either order.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.st.st_mtim.tv_sec != b.st.st_mtim.tv_sec ? a.st.st_mtim.tv_sec < b.st.st_mtim.tv_sec
                                                          : a.st.st_mtim.tv_nsec < b.st.st_mtim.tv_nsec;
    });
    // With count 2 and five records, i runs from 0 to 2, so the three oldest are removed.
    for (size_t i = 0; i + count < entries.size(); ++i)
        RemoveRecord(folder + "/" + entries[i].name, suffix, magic);
}

void RemoveRecords(const std::string& folder, std::string_view suffix, std::string_view magic)
{
    KeepNewestFiles(folder, suffix, 0, magic);
}

std::string NameInSeries(const std::string& base, const std::string& name, int n)
{
    if (n == 1)
        return base + name;
    const size_t dot = name.rfind('.');
    // A leading dot is no extension: ".profile" with n 2 gives ".profile (2)", while "a.tar.gz"
    // gives "a.tar (2).gz", since only the last dot splits.
    const std::string root = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    return base + root + " (" + std::to_string(n) + ")" + ext;
}

std::string FreePathInFolder(const std::string& folder, const std::string& name)
{
    const std::string base = AddSlashIfMissing(folder);
    for (int n = 1;; ++n) {
        const std::string candidate = NameInSeries(base, name, n);
        // The name is free only at the moment lstat looks, which is why TakeFreeNameInFolder
        // retries on EEXIST.
        if (!NameTaken(candidate))
            return candidate;
    }
}

std::string FileHoldingInSeries(const std::string& folder, const std::string& name, std::string_view bytes)
{
    const std::string base = AddSlashIfMissing(folder);
    for (int n = 1;; ++n) {
        const std::string candidate = NameInSeries(base, name, n);
        // Walks the same series as FreePathInFolder but stops with "" at the first free name, so a
        // matching file after a gap in the numbering is not found.
        if (!NameTaken(candidate))
            return {};
        struct stat st {};
        // Sizes are compared first, so only a regular file of the same size is read whole.
        if (!::stat(NativePath(candidate).c_str(), &st) && S_ISREG(st.st_mode) &&
            static_cast<unsigned long long>(st.st_size) == bytes.size()) {
            try {
                if (ReadWholeFile(candidate) == bytes)
                    return candidate;
            } catch (...) {
                // A file that cannot be read holds nothing known.
            }
        }
    }
}

bool IsNewFileTemporary(const std::string& name) { return IsQuirelleTemporary(name); }

int RemoveDeadNewFiles(const std::string& folder) { return RemoveUnheld(folder, IsNewFileTemporary); }

int RemoveDeadMarkedFiles(const std::string& folder) { return RemoveUnheld(folder, CarriesTemporaryMarker); }

std::string WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    return WriteNewFile(folder, name, [&bytes](int fd) { return WriteWhole(fd, bytes) == 0; });
}

std::string WriteNewFile(const std::string& folder, const std::string& name,
                         const std::function<bool(int fd)>& writeContents)
{
    // Held while it is written and named: should the program die meanwhile,
    // a tidy (RemoveDeadMarkedFiles, RemoveDeadNewFiles) knows the file for a dead one.
    std::optional<HeldFile> temp;
    try {
        // The nothrow form reports a failure through fd() and error() instead of throwing;
        // anything that still throws gives "".
        temp.emplace(TemporaryPatternIn(NativePath(folder)), HeldFile::Naming::Pattern, std::nothrow);
    } catch (...) {
        return {};
    }
    if (temp->fd() < 0) {
        errno = temp->error();
        return {};
    }
    const int fd = temp->fd();
    bool written = writeContents(fd);
    // On the disk before it has a name: a caller may let the file's source go.
    written = written && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (!written) {
        // errno is saved because destroying the HeldFile runs its own cleanup, which could
        // overwrite it.
        const int failure = errno;
        temp.reset();
        errno = failure;
        return {};
    }
    const FreeNameTaken taken = TakeFreeNameInFolder(folder, name, [&](const std::string& target) {
        // The rename never replaces: a name taken between the check and the rename fails with
        // EEXIST, and the next free name is tried.
        return RenameNativeWithoutReplacing(temp->path(), NativePath(target)) ? 0 : errno;
    });
    if (taken.error == 0) {
        temp->LetNameGo();
        return taken.path;
    }
    // Said to the caller through errno, once the temporary file is gone.
    temp.reset();
    errno = taken.error;
    return {};
}

FreeNameTaken TakeFreeNameInFolder(const std::string& folder, const std::string& name,
                                   const std::function<int(const std::string& candidate)>& take)
{
    constexpr int kTries = 100;
    // error starts as EEXIST only to enter the loop; any other answer from take, 0 included, ends
    // it, and after 100 EEXIST answers the last candidate is answered with EEXIST.
    FreeNameTaken taken{{}, EEXIST};
    for (int attempt = 0; attempt < kTries && taken.error == EEXIST; ++attempt) {
        taken.path = FreePathInFolder(folder, name);
        taken.error = take(taken.path);
    }
    return taken;
}

} // namespace rt
