#pragma once
// Identifies the operating system. The suite runs on Linux, which answers as
// the modern system family does (so callers take their current branch), and
// names itself by its kernel name ("Linux").
#include <cstdint>
#include <string>

class cSharedOSInfo {
public:
    // The process-wide instance, created on first use.
    static cSharedOSInfo& Instance();

    // Platform ids: 0 = Win32s, 1 = the 95/98/ME family, 2 = the NT family.
    bool IsWindows95();
    bool IsWindowsNT();
    bool IsXPorGreater();
    std::int32_t GetWinPlatform();
    // The short system name; "" when the system cannot tell.
    std::string fOSName();
};
