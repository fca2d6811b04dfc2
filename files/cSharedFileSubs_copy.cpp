// Copying and moving files. A copy is written in chunks to a temporary file
// beside the destination, held while it is written (platform/HeldFiles.h),
// given the source's date, and renamed over the
// destination only when complete, so a failed copy leaves an existing
// destination as it was. A move never replaces an existing file and works
// across file systems (copy into a locked staging file, link it in place,
// then erase the source); a move over a file the user confirmed may go
// replaces it only by the rename that puts the moved file in its place. Each
// move first clears the staging files that moves of ended processes left in
// its two folders.
#include "files/cSharedFileSubs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/cSHAREDDelay.h"
#include "core/cSharedLogging.h"
#include "files/FileSubsInternal.h"
#include "files/MoveStaging.h"
#include "platform/AppPaths.h"
#include "platform/Collection.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"
#include "platform/HeldFiles.h"
#include "platform/Removal.h"
#include "platform/UniqueFd.h"

namespace {

constexpr long long kChunk = 256000;
constexpr long long kReportEvery = 1500000;

std::int32_t Clamp32(long long v)
{
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(v);
}

void WriteAll(int fd, const char* data, long long size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            filesubs::RaiseErrno(errno);
        }
        data += n;
        size -= n;
    }
}

void ReadExactly(int fd, char* data, long long size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            filesubs::RaiseErrno(errno);
        }
        if (n == 0)
            rt::Raise(rt::errInputPastEnd); // the source shrank while it was copied
        data += n;
        size -= n;
    }
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(rt::NativePath(a).c_str(), &sa) == 0 && ::stat(rt::NativePath(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Runs step; the errno of a system call that failed in it is kept in failure
// before the failure goes on, so a move hands back the real reason (a disk
// without room says so).
template <class Step>
auto KeepingErrno(int& failure, Step step)
{
    try {
        return step();
    } catch (const rt::SystemCallFailure& e) {
        failure = e.error();
        throw;
    }
}

} // namespace

double cSharedFileSubs::ReadCopyFileSize() { return CopyFileSize; }
double cSharedFileSubs::ReadCopyFileProgress() { return CopyFileProgress; }

std::int32_t cSharedFileSubs::CopyFileWithRetCode(const std::string& Sourcefilename,
                                                  const rt::UserNamedPath& DestFilename, CopyBar Bar)
{
    copyBar_ = std::move(Bar);
    std::optional<rt::UserNamedPath> named = DestFilename;
    if (FileOnly(named->path()).empty() && !named->path().empty())
        named = named->Within(FileOnly(Sourcefilename));
    if (!named)
        return 52; // the source names no file to copy into the folder
    const std::string dest = named->path();
    if (!FileExists(Sourcefilename)) {
        cSharedLogging::Instance().LogEvent(Sourcefilename + " doesn't exist, can't copy it");
        return 53;
    }
    if (FileExists(dest) && isReadonly(dest) && !MakeReadWrite(dest)) {
        cSharedLogging::Instance().LogEvent(dest + " is read only, can't change it to read write, can't update it");
        return 75;
    }
    if (SameFile(Sourcefilename, dest))
        return 0; // copying a file onto itself changes nothing
    try {
        return CopyFileWithProgress(Sourcefilename, *named, true) ? 0 : 1;
    } catch (...) {
        return rt::ToRtError(std::current_exception()).number();
    }
}

// The chunked copy into a temporary file beside the destination; raises the
// runtime failure of a read or write. The temporary file never outlives it.
bool cSharedFileSubs::CopyFileWithProgress(const std::string& Sourcefilename, const rt::UserNamedPath& Dest,
                                           bool UseProgress)
{
    const std::string& DestFilename = Dest.path();
    CopyFileSize = 0;
    CopyFileProgress = 0;
    const rt::UniqueFd source(::open(rt::NativePath(Sourcefilename).c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        filesubs::RaiseErrno(errno);

    // ".<name>.quirelle-tmp-XXXXXX", held while it is written (platform/HeldFiles.h),
    // named only when whole.
    rt::HeldFile temp(rt::TemporaryPatternOf(rt::NativePath(DestFilename)));
    CopyContents(source.get(), temp.fd(), Sourcefilename, DestFilename, UseProgress);
    // CopyContents has waited for the disk to hold the copy. The destination
    // is the one the user named for the copy, which a copy replaces.
    const int failure =
        temp.PutInPlace(rt::NativePath(DestFilename), false, rt::ReplaceReason::UserNamedTarget(Dest));
    if (failure != 0)
        filesubs::RaiseErrno(failure);
    return true;
}

void cSharedFileSubs::CopyContents(int Source, int Target, const std::string& Sourcefilename,
                                   const std::string& DestFilename, bool UseProgress)
{
    CopyFileSize = 0;
    CopyFileProgress = 0;
    struct stat st {};
    if (::fstat(Source, &st) != 0)
        filesubs::RaiseErrno(errno);
    const long long length = st.st_size;
    CopyFileSize = static_cast<double>(length);

    std::vector<char> buffer(static_cast<size_t>(std::min(length, kChunk)));
    long long remaining = length;
    long long done = 0;
    long long sinceReport = 0;
    while (remaining > kChunk) {
        ReadExactly(Source, buffer.data(), kChunk);
        WriteAll(Target, buffer.data(), kChunk);
        remaining -= kChunk;
        done += kChunk;
        sinceReport += kChunk;
        CopyFileProgress = static_cast<double>(done);
        if (UseProgress && sinceReport >= kReportEvery) {
            if (Progress)
                Progress(DestFilename, Clamp32(done), Clamp32(length));
            if (copyBar_)
                copyBar_(static_cast<double>(done), static_cast<double>(length), Sourcefilename);
            Pacer().RegularDoEvents();
            sinceReport = 0;
        }
    }
    if (remaining > 0) {
        ReadExactly(Source, buffer.data(), remaining);
        WriteAll(Target, buffer.data(), remaining);
        CopyFileProgress = static_cast<double>(length);
    }
    // The copy carries the source's permissions and its date to the second.
    ::fchmod(Target, st.st_mode & 0777);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec, 0}};
    ::futimens(Target, times);
    if (::fsync(Target) != 0)
        filesubs::RaiseErrno(errno);
}

bool cSharedFileSubs::CopyFile(const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename, CopyBar Bar)
{
    bool result = false;
    rt::Guard("CopyFile", filesubs::Module(),
              [&] { result = CopyFileWithRetCode(Sourcefilename, DestFilename, std::move(Bar)) == 0; });
    return result;
}

bool cSharedFileSubs::CopyFileIfNewer(const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename)
{
    bool result = false;
    rt::Guard("CopyFileIfNewer", filesubs::Module(), [&] {
        const double destDate = FileDate(DestFilename.path());
        const double sourceDate = FileDate(Sourcefilename);
        if (sourceDate > destDate)
            result = CopyFile(Sourcefilename, DestFilename, nullptr);
    });
    return result;
}

void cSharedFileSubs::RemoveDeadStaging(const std::string& Sourcefilename, const std::string& DestFilename)
{
    movestaging::RemoveDead(PathOnly(Sourcefilename));
    if (PathOnly(DestFilename) != PathOnly(Sourcefilename))
        movestaging::RemoveDead(PathOnly(DestFilename));
}

bool cSharedFileSubs::MoveFile(const std::string& Sourcefilename, const std::string& DestFilename)
{
    return MoveFileWorker(Sourcefilename, DestFilename, nullptr);
}

bool cSharedFileSubs::MoveFileOver(const std::string& Sourcefilename, const rt::ConfirmedOverwrite& Dest)
{
    return MoveFileWorker(Sourcefilename, Dest.path(), &Dest);
}

bool cSharedFileSubs::MoveFileWorker(const std::string& Sourcefilename, const std::string& DestFilename,
                                     const rt::ConfirmedOverwrite* over)
{
    bool result = false;
    int failure = EIO; // the reason handed back when the move fails
    RemoveDeadStaging(Sourcefilename, DestFilename);
    // Without a confirmation the destination is never replaced, so a file
    // there keeps its mode too.
    rt::Guard(over ? "MoveFileOver" : "MoveFile", filesubs::Module(), [&] {
        const std::string from = rt::NativePath(Sourcefilename);
        const std::string to = rt::NativePath(DestFilename);
        const rt::UniqueFd moved(::open(from.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (moved.get() < 0 || ::fstat(moved.get(), &st) != 0) {
            failure = errno;
            return;
        }
        // The same file system: one rename, which takes the name from the
        // confirmed file, or else takes it only while it is free.
        if (over) {
            failure = rt::MoveOverConfirmedTarget(moved.get(), from, *over);
        } else {
            failure = rt::RenameNativeWithoutReplacing(from, to) ? 0 : errno;
            if (failure == EOPNOTSUPP)
                cSharedLogging::Instance().LogEvent("Cannot move " + Sourcefilename + " to " + DestFilename +
                                                    ": " + rt::RenameFailureText(failure));
        }
        if (failure == 0) {
            result = true;
            return;
        }
        if (failure != EXDEV || !S_ISREG(st.st_mode))
            return;
        // Another file system: a whole copy in a staging file beside the
        // target takes its name, and only then does the source go.
        struct stat existing {};
        if (!over && ::lstat(to.c_str(), &existing) == 0) {
            failure = EEXIST;
            return;
        }
        const rt::UniqueFd source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (source.get() < 0) {
            failure = errno;
            return;
        }
        failure = EIO;
        const movestaging::Staging staging = KeepingErrno(failure, [&] { return movestaging::Staging(DestFilename); });
        KeepingErrno(failure, [&] { CopyContents(source.get(), staging.fd(), Sourcefilename, DestFilename, false); });
        if (over) {
            failure = rt::MoveOverConfirmedTarget(staging.fd(), staging.path(), *over);
            if (failure != 0)
                return;
        } else if (::link(staging.path().c_str(), to.c_str()) != 0) {
            failure = errno;
            // A file system without hard links (vfat, exFAT, some FUSE) has no
            // way to take the name without replacing: the reason a rename on
            // that file system gives.
            if (failure == EPERM || failure == EOPNOTSUPP || failure == ENOSYS) {
                struct stat taken {};
                failure = ::lstat(to.c_str(), &taken) == 0 ? EEXIST : EOPNOTSUPP;
            }
            return;
        }
        if (rt::RemoveMovedSource(source.get(), from, staging.fd())) {
            result = true;
            return;
        }
        failure = errno;
        // The source stays. A copy that took a free name is taken back; one
        // that stands where the user's replaced file was stays: the book is
        // then in both places.
        if (!over)
            rt::RemoveHeldTemporary(staging.fd(), to);
    });
    if (!result)
        errno = failure;
    return result;
}

void cSharedFileSubs::CopyFolder(const std::string& SourceFolder, const rt::UserNamedPath& DestFolder,
                                 const std::string& ExtensionList, double AfterDate)
{
    const std::string base = AddSlashIfMissing(SourceFolder);
    rt::Collection<std::string> files;
    FillFilesRecursed(base, "", "", files);
    for (long i = 1; i <= files.Count(); ++i) {
        const std::string entry = files.Item(i);
        const bool nested = entry.find_first_of("/\\") != std::string::npos;
        const std::string within = nested ? AddSlashIfMissing(PathOnly(entry)) : "";
        MkMissingDir(AddSlashIfMissing(AddSlashIfMissing(DestFolder.path()) + within));
        // Each file lands in the folder the user named, below it, one folder
        // level at a time.
        std::optional<rt::UserNamedPath> into = DestFolder;
        size_t from = 0;
        for (size_t end = entry.find_first_of("/\\"); into; end = entry.find_first_of("/\\", from)) {
            into = into->Within(entry.substr(from, end == std::string::npos ? end : end - from));
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
        if (into)
            CopyFile(base + entry, *into, nullptr);
    }
}
