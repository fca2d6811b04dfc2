/*
 * Implements the name, path, existence, folder, attribute, erase and runtime-file-number parts of
 * cSharedFileSubs on POSIX calls and rt runtime helpers. Most members run their body through
 * Guarded, which logs any exception to the shared action log and returns a fixed fallback (false,
 * 0 or -1), so callers see a failure as a value. A few members catch silently instead. The
 * filesubs helpers choose, from the active library form, the module and procedure names written to
 * that log. FindSep counts positions from 1, so 0 can mean none.
 */
#include "files/cSharedFileSubs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "core/cSHAREDDelay.h"
#include "core/cSharedLogging.h"
#include "files/FileSubsInternal.h"
#include "platform/AppPaths.h"
#include "platform/Blanks.h"
#include "platform/FileSystem.h"
#include "platform/FileTable.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"
#include "platform/Removal.h"

namespace filesubs {

// The older library form records its own module and procedure names; Module and Proc choose
// between the two namings.
bool Older() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

const char* Module() { return Older() ? "FileSubs" : "cFile"; }

const char* Proc(const char* current, const char* older) { return Older() ? older : current; }

void LogFailure(const rt::RtError& e, std::string_view procedure, const std::string& suffix)
{
    // A failure while logging is swallowed, so reporting an error never raises a second one out of
    // the caller's handler.
    try {
        cSharedLogging::Instance().AddAction(rt::FailureText(e) + suffix, std::string(procedure), Module());
    } catch (...) {
        // The trail could not take it either; nothing is left to record it in.
    }
}

void RaiseErrno(int err) { rt::RaiseErrno(err); }

bool Stat(const std::string& name, struct stat& st) { return rt::StatPath(name, st); }

std::string ReadOnlyLine(const std::string& name)
{
    return name + " is read only, can't change it to read write, can't update it";
}

} // namespace filesubs

using namespace filesubs;

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

// 1-based position of the first separator at or after start; 0 when none.
size_t FindSep(const std::string& s, size_t start)
{
    // Start is 1-based and becomes the 0-based index start - 1, while start 0 also searches from
    // the beginning. The hit is returned 1-based, so 0 stays free to mean none.
    for (size_t i = start == 0 ? 0 : start - 1; i < s.size(); ++i)
        if (IsSep(s[i]))
            return i + 1;
    return 0;
}

std::string Backslashes(std::string s)
{
    // Every backslash becomes '/', so later searches look for one separator only.
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Runs body under the error convention; a failure is recorded and the
// fallback comes back.
template <class T, class F>
T Guarded(std::string_view procedure, T fallback, F&& body)
{
    // An exception of any type is converted to a runtime error for the log, and the fallback is
    // returned in place of the body's value.
    try {
        return body();
    } catch (...) {
        LogFailure(rt::ToRtError(std::current_exception()), procedure);
        return fallback;
    }
}

} // namespace

cSharedFileSubs& cSharedFileSubs::Instance()
{
    static cSharedFileSubs instance;
    return instance;
}

cSharedFileSubs::cSharedFileSubs() = default;
cSharedFileSubs::~cSharedFileSubs() = default;

// --- names and paths ---------------------------------------------------------

std::string cSharedFileSubs::FileOnly(const std::string& PathPlusFile)
{
    return rt::FileOnly(PathPlusFile);
}

std::string cSharedFileSubs::FileExPath(const std::string& Filename) { return FileOnly(Filename); }

std::string cSharedFileSubs::PathOnly(const std::string& PathPlusFile)
{
    return rt::PathOnly(PathPlusFile);
}

std::string cSharedFileSubs::ExtractPath(const std::string& PathPlusFile)
{
    return rt::ExtractPath(PathPlusFile);
}

// Everything after the last dot, without it: "a.tar.gz" gives "gz", and no dot gives "". The
// search covers the whole path, so "dir.v1/file" gives "v1/file".
std::string cSharedFileSubs::ExtOnly(const std::string& Filename)
{
    const size_t p = Filename.rfind('.');
    return p == std::string::npos ? std::string() : Filename.substr(p + 1);
}

std::string cSharedFileSubs::ExtOnlyWithDot(const std::string& Filename)
{
    const size_t p = Filename.rfind('.');
    return p == std::string::npos ? std::string() : Filename.substr(p);
}

std::string cSharedFileSubs::FileWithoutExt(const std::string& Filename)
{
    const size_t p = Filename.rfind('.');
    return p == std::string::npos ? Filename : Filename.substr(0, p);
}

std::string cSharedFileSubs::Fileroot(const std::string& Filename) { return FileWithoutExt(Filename); }

std::string cSharedFileSubs::DriveOnly(const std::string& DrivePlusFolder)
{
    return rt::DriveOnly(DrivePlusFolder);
}

std::string cSharedFileSubs::FolderExDrive(const std::string& DrivePlusFolder)
{
    const std::string& s = DrivePlusFolder;
    // A leading pair of separators marks a network name, and the search for the next separator
    // starts at 1-based position 3. Everything after that separator is kept, so "\\srv\share\dir"
    // gives "share\dir". A drive name "C:\a\b" gives "a\b"; anything else gives "".
    if (s.size() >= 2 && IsSep(s[0]) && IsSep(s[1])) {
        // A network name: drop the server, keep the share.
        const size_t p = FindSep(s, 3);
        return p == 0 ? std::string() : s.substr(p);
    }
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == ':' && IsSep(s[i + 1]))
            return s.substr(i + 2);
    return std::string();
}

std::string cSharedFileSubs::AddSlashIfMissing(const std::string& Path)
{
    return rt::AddSlashIfMissing(Path);
}

std::string cSharedFileSubs::AddForwardSlashIfMissing(const std::string& Url)
{
    if (Url.empty() || Url.back() == '/')
        return Url;
    return Url + "/";
}

std::string cSharedFileSubs::RemoveSlashFromEnd(const std::string& Path)
{
    if (!Path.empty() && Path.back() == '/')
        return Path.substr(0, Path.size() - 1);
    return Path;
}

std::string cSharedFileSubs::ExtractUNCShare(const std::string& StringToCheck)
{
    // p1 is the separator after the server and p2 the one after the share: for "\\srv\share\dir"
    // p1 is 6 and p2 is 12, giving "\\srv\share". Without a third separator the text comes back
    // whole.
    const size_t p1 = FindSep(StringToCheck, 3);
    const size_t p2 = FindSep(StringToCheck, p1 + 1);
    return p2 == 0 ? StringToCheck : StringToCheck.substr(0, p2 - 1);
}

std::string cSharedFileSubs::ExtractUNCPath(const std::string& StringToCheck)
{
    // Uses the same positions as ExtractUNCShare but keeps the rest from the share's trailing
    // separator on: "\dir" in that example, or "" when there is none.
    const size_t p1 = FindSep(StringToCheck, 3);
    const size_t p2 = FindSep(StringToCheck, p1 + 1);
    return p2 == 0 ? std::string() : StringToCheck.substr(p2 - 1);
}

std::string cSharedFileSubs::LastFolder(const std::string& StringToCheck)
{
    const std::string s = Backslashes(StringToCheck);
    if (s.empty())
        return s;
    // The search starts before the last character so a trailing "/" is not the split: "a\b\c\"
    // becomes "a/b/c/" and gives "c".
    const size_t p = s.size() >= 2 ? s.rfind('/', s.size() - 2) : std::string::npos;
    std::string tail = p == std::string::npos ? s : s.substr(p + 1);
    std::string out;
    for (char c : tail)
        if (c != '/')
            out += c;
    return out;
}

std::string cSharedFileSubs::Combine(const std::string& Path, const std::string& PathOrFile)
{
    if (Path.empty())
        return PathOrFile;
    if (PathOrFile.empty())
        return Path;
    // One leading "/" of the second part is dropped so the joint keeps only the separator
    // AddSlashIfMissing supplies; an empty side returns the other unchanged.
    const std::string tail = PathOrFile[0] == '/' ? PathOrFile.substr(1) : PathOrFile;
    return AddSlashIfMissing(Path) + tail;
}

void cSharedFileSubs::CleanString(std::string& StringToClean)
{
    std::string s = StringToClean;
    // Listed characters become blanks first. The device names are compared on the whole text
    // before trimming, so only an exact "PRN" becomes "PRN1".
    for (char& c : s)
        if (std::string_view("\\/:*?<>|&,%").find(c) != std::string_view::npos)
            c = ' ';
    if (s == "PRN" || s == "CON" || s == "NUL" || s == "AUX")
        s += "1";
    for (char& c : s)
        if (c == '"')
            c = ' ';
    StringToClean = rt::TrimBlanks(s);
}

// --- existence, folders and attributes ---------------------------------------

bool cSharedFileSubs::FileExists(const std::string& Filename)
{
    return Guarded("FileExists", false, [&] { return rt::FileExists(Filename); });
}

bool cSharedFileSubs::FolderExists(const std::string& Foldername)
{
    try {
        return rt::FolderExists(Foldername);
    } catch (...) {
        return false;
    }
}

bool cSharedFileSubs::isReadonly(const std::string& Filename)
{
    return Guarded(Proc("isReadonly", "isReadOnly"), false, [&] {
        struct stat st {};
        // Read-only means none of the owner, group or other write bits is set; a path that cannot
        // be stat'ed counts as not read-only.
        return Stat(Filename, st) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    });
}

bool cSharedFileSubs::MakeReadWrite(const std::string& Filename)
{
    return Guarded("MakeReadWrite", false, [&] {
        struct stat st {};
        if (!FileExists(Filename) || !Stat(Filename, st))
            return false;
        // 07777 keeps the existing permission, setuid, setgid and sticky bits, and only owner
        // write is added.
        return ::chmod(rt::NativePath(Filename).c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
    });
}

bool cSharedFileSubs::MakeFolderReadWrite(const std::string& Foldername)
{
    return Guarded("MakeFolderReadWrite", false, [&] {
        struct stat st {};
        if (!FolderExists(Foldername) || !Stat(Foldername, st))
            return false;
        return ::chmod(rt::NativePath(Foldername).c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
    });
}

bool cSharedFileSubs::MkMissingDir(const std::string& Foldername)
{
    // A blank or already present folder returns false before anything is tried.
    if (IsBlank(Foldername) || FolderExists(Foldername))
        return false;
    return Guarded("MkMissingDir", false, [&] {
        auto make = [&](const std::string& folder) {
            if (!FolderExists(folder) && ::mkdir(rt::NativePath(folder).c_str(), 0777) != 0)
                RaiseErrno(errno);
        };
        if (Foldername.find('/') == std::string::npos) {
            make(Foldername);
            return true;
        }
        // Every level is created in turn, parents first; the root of an
        // absolute path is never created.
        std::string prefix = Foldername[0] == '/' ? "/" : "";
        size_t start = 0;
        while (start <= Foldername.size()) {
            size_t end = Foldername.find('/', start);
            if (end == std::string::npos)
                end = Foldername.size();
            const std::string part = Foldername.substr(start, end - start);
            if (!part.empty()) {
                prefix += part + "/";
                make(prefix);
            }
            start = end + 1;
        }
        return true;
    });
}

bool cSharedFileSubs::MkMissingDirNoRecurse(const std::string& Foldername)
{
    if (IsBlank(Foldername) || FolderExists(Foldername))
        return false;
    ::mkdir(rt::NativePath(Foldername).c_str(), 0777);
    return true;
}

// --- erasing -------------------------------------------------------------------

bool cSharedFileSubs::EraseFile(const std::string& Filename, EraseReason Why)
{
    try {
        if (FileExists(Filename)) {
            // The program's own fixed files use their own removal without the permission change,
            // and any other file first gets owner write back. A missing file counts as erased and
            // gives true.
            if (Why == EraseReason::OwnFixedFile) {
                rt::RemoveOwnFixedFile(Filename);
            } else {
                MakeReadWrite(Filename);
                rt::RemoveDiscardedFile(Filename);
            }
        }
        return true;
    } catch (...) {
        // Only the current library form adds the file name to the logged failure.
        LogFailure(rt::ToRtError(std::current_exception()), "EraseFile",
                   Older() ? std::string() : " erasing " + Filename);
        return false;
    }
}

bool cSharedFileSubs::EraseFolder(const std::string& Foldername)
{
    if (!FolderExists(Foldername))
        return false;
    try {
        // ENOTEMPTY and EEXIST give false without a log entry. Any other error number is raised,
        // and it is logged below unless it becomes the path/file access error.
        if (const int err = rt::RemoveDiscardedFolder(Foldername); err != 0) {
            // A folder that still holds entries is an expected refusal.
            if (err == ENOTEMPTY || err == EEXIST)
                return false;
            RaiseErrno(err);
        }
        return true;
    } catch (...) {
        const rt::RtError e = rt::ToRtError(std::current_exception());
        if (e.number() != rt::errPathFileAccess)
            LogFailure(e, "EraseFolder", " erasing " + Foldername);
        return false;
    }
}

// --- file numbers and size -------------------------------------------------------

std::int16_t cSharedFileSubs::CreateOutputFile(const std::string& Filename)
{
    return Guarded(Proc("CreateOutputFile", "createoutputfile"), std::int16_t(-1), [&]() -> std::int16_t {
        // An existing read-only file whose write bit cannot be restored is refused with -1 and an
        // event line rather than overwritten.
        if (FileExists(Filename) && isReadonly(Filename) && !MakeReadWrite(Filename)) {
            cSharedLogging::Instance().LogEvent(ReadOnlyLine(Filename), false);
            return -1;
        }
        // The next free runtime file number is opened for output and handed to the caller, who
        // must close it.
        const int n = rt::FreeFile();
        rt::Open(n, Filename, rt::OpenMode::Output);
        return static_cast<std::int16_t>(n);
    });
}

std::int16_t cSharedFileSubs::OpenOutputFile(const std::string& Filename) { return CreateOutputFile(Filename); }

std::int16_t cSharedFileSubs::OpenAppendFile(const std::string& Filename)
{
    try {
        // A missing file is created through CreateOutputFile, so appending shares its read-only
        // check.
        if (!FileExists(Filename))
            return CreateOutputFile(Filename);
        if (isReadonly(Filename) && !MakeReadWrite(Filename)) {
            cSharedLogging::Instance().LogEvent(ReadOnlyLine(Filename), false);
            return -1;
        }
        const int n = rt::FreeFile();
        rt::Open(n, Filename, rt::OpenMode::Append);
        return static_cast<std::int16_t>(n);
    } catch (...) {
        // Any failure gives -1 with nothing logged, unlike CreateOutputFile.
        return -1;
    }
}

std::int16_t cSharedFileSubs::OpenFile(const std::string& Filename)
{
    try {
        if (!FileExists(Filename))
            return -1;
        const int n = rt::FreeFile();
        rt::Open(n, Filename, rt::OpenMode::Input);
        return static_cast<std::int16_t>(n);
    } catch (...) {
        return -1;
    }
}

std::int32_t cSharedFileSubs::FileSize(const std::string& Filename)
{
    return Guarded("FileSize", std::int32_t(0), [&]() -> std::int32_t {
        struct stat st {};
        if (!FileExists(Filename) || !Stat(Filename, st))
            return 0;
        // A size past the 32-bit maximum raises an overflow, which Guarded logs and turns into 0,
        // the same value a missing file gives.
        if (st.st_size > std::numeric_limits<std::int32_t>::max())
            rt::Raise(rt::errOverflow);
        return static_cast<std::int32_t>(st.st_size);
    });
}
