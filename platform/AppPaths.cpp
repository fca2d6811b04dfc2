/*
 * Works out where the program runs from and where it writes. The program folder and name come from
 * the /proc/self/exe link unless the setters replaced them. DataFolder takes QUIRELLE_HOME first,
 * then the program folder if it is writable, then the desktop data home plus "/Quirelle", making
 * that folder when it can. Paths go to and from the file system's spelling through FsPath.
 */
#include "platform/AppPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/FsPath.h"

namespace rt {
namespace {

// An empty value means no override, so each call reads the executable link again.
std::string g_programFolder;
std::string g_programName;

std::string ExecutablePath()
{
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

} // namespace

std::string ProgramFolder()
{
    if (!g_programFolder.empty())
        return g_programFolder;
    const std::filesystem::path exe(ExecutablePath());
    // If the folder cannot be spelt in the code page, "." is used instead.
    return FromNativePath(exe.parent_path().string()).value_or(".");
}

std::string ProgramName()
{
    if (!g_programName.empty())
        return g_programName;
    const std::filesystem::path exe(ExecutablePath());
    return FromNativePath(exe.stem().string()).value_or("Quirelle");
}

std::string DataFolder()
{
    if (const char* home = std::getenv("QUIRELLE_HOME"); home && *home) {
        std::error_code ec;
        // Creation errors are ignored, and the variable's value is returned as given.
        std::filesystem::create_directories(home, ec);
        return FromNativePath(home).value_or(home);
    }
    const std::string program = ProgramFolder();
    // A program installed in a read-only folder falls through to the user's data home, for example
    // ~/.local/share/Quirelle.
    if (access(NativePath(program).c_str(), W_OK) == 0)
        return program;
    std::string base = DesktopDataHome();
    // With neither XDG_DATA_HOME nor HOME set, files go to /tmp/Quirelle.
    if (base.empty())
        base = "/tmp";
    const std::string folder = base + "/Quirelle";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return FromNativePath(folder).value_or(folder);
}

std::string DownloadsFolder() { return DataFolder() + "/Downloads"; }

std::string DesktopDataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share";
    return {};
}

std::string CurrentFolder()
{
    std::error_code ec;
    const auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : FromNativePath(p.string()).value_or(p.string());
}

void SetProgramFolder(const std::string& folder) { g_programFolder = folder; }
void SetProgramName(const std::string& name) { g_programName = name; }

std::string NativePath(const std::string& path) { return FsPath::Of(path).native(); }

std::optional<std::string> FromNativePath(const std::string& native)
{
    return FsPath::Given(native).CodePage();
}

} // namespace rt
