/*
 * Answers platform questions with fixed values. GetWinPlatform always returns 2, so IsWindowsNT
 * and IsXPorGreater are true and IsWindows95 is false. fOSName returns uname's sysname, or "" when
 * uname fails.
 */
#include "core/cSharedOSInfo.h"

#include <sys/utsname.h>

namespace {
// The family whose answers lead callers to their modern branches.
constexpr std::int32_t kModernFamily = 2;
} // namespace

cSharedOSInfo& cSharedOSInfo::Instance()
{
    static cSharedOSInfo instance;
    return instance;
}

std::int32_t cSharedOSInfo::GetWinPlatform() { return kModernFamily; }

bool cSharedOSInfo::IsWindows95() { return (GetWinPlatform() & 1) != 0; }

bool cSharedOSInfo::IsWindowsNT() { return (GetWinPlatform() & 2) != 0; }

bool cSharedOSInfo::IsXPorGreater() { return GetWinPlatform() == kModernFamily; }

std::string cSharedOSInfo::fOSName()
{
    utsname info {};
    if (uname(&info) != 0)
        return std::string();
    return info.sysname;
}
