// Last-modified dates of files and folders, read and set in local time to the
// whole second.
#include "files/cSharedFileSubs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "files/FileDates.h"
#include "files/FileSubsInternal.h"
#include "platform/AppPaths.h"
#include "platform/DateValue.h"
#include "platform/Guard.h"

namespace filedates {

// Turns seconds since the epoch into local calendar fields and builds the date value from them.
// tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1. The result is 0 when
// localtime_r cannot convert the time.
double FileTimeToDate(time_t seconds)
{
    struct tm local {};
    if (!localtime_r(&seconds, &local))
        return 0;
    return rt::MakeDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec});
}

} // namespace filedates

using filedates::FileTimeToDate;

// Gives 0 for a missing file. A stat that fails after the existence check is raised, then caught,
// logged under "FileDate", and also gives 0. Only the whole seconds of the modification time are
// used.
double cSharedFileSubs::FileDate(const std::string& Filename)
{
    double result = 0;
    try {
        if (!FileExists(Filename))
            return 0;
        struct stat st {};
        if (!filesubs::Stat(Filename, st))
            filesubs::RaiseErrno(errno);
        result = FileTimeToDate(st.st_mtim.tv_sec);
    } catch (...) {
        filesubs::LogFailure(rt::ToRtError(std::current_exception()), "FileDate");
        result = 0;
    }
    return result;
}

double cSharedFileSubs::FolderDate(const std::string& Foldername)
{
    try {
        if (Foldername.empty())
            return 0;
        std::string name = Foldername;
        // Drops one trailing slash, but a lone "/" is kept because of the size check.
        if (name.size() > 1 && (name.back() == '\\' || name.back() == '/'))
            name.pop_back();
        struct stat st {};
        if (!filesubs::Stat(name, st) || !S_ISDIR(st.st_mode))
            return 0;
        return FileTimeToDate(st.st_mtim.tv_sec);
    } catch (...) {
        filesubs::LogFailure(rt::ToRtError(std::current_exception()), "FolderDate");
        return 0;
    }
}

bool cSharedFileSubs::SetFileDateTime(const std::string& Filename, double TheDate)
{
    if (!FileExists(Filename))
        return false;
    const rt::DateParts parts = rt::SplitDate(TheDate);
    struct tm local {};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    local.tm_sec = parts.second;
    // -1 lets mktime decide whether daylight saving applies to that local time.
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    // mktime returns -1 for a real time one second before the epoch too, so only -1 together with
    // EOVERFLOW is taken as failure.
    if (when == static_cast<time_t>(-1) && errno == EOVERFLOW)
        return false;
    // The date is set through a handle opened for writing: a read-only file
    // (no write permission bits, whoever runs the program) keeps its date.
    if (isReadonly(Filename))
        return false;
    // O_NONBLOCK keeps the open from waiting, for example on a FIFO with no reader.
    const int fd = ::open(rt::NativePath(Filename).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // UTIME_OMIT leaves the access time unchanged; only the modification time is set, to a whole
    // second.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    const bool ok = ::futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}
