#pragma once
// Where the programs live and where they write. Paths are 8-bit texts in the
// code page; NativePath turns one into the file system's UTF-8 (the
// conversion of platform/FsPath.h, whose type keeps a path on that side).
#include <optional>
#include <string>

namespace rt {

// The folder of the running program, without a trailing separator.
std::string ProgramFolder();
// The running program's file name without extension.
std::string ProgramName();
// The one folder the programs write their own files to: QUIRELLE_HOME when set,
// else the program folder when it is writable, else the XDG data folder.
std::string DataFolder();
// The folder the downloads the user opens from an address are saved in: the
// data folder's "Downloads".
std::string DownloadsFolder();
// The desktop's data folder of the user, where its file-type entries live
// (XDG_DATA_HOME, else ~/.local/share), in the file system's spelling; "" when
// neither is known.
std::string DesktopDataHome();
// The process's current folder.
std::string CurrentFolder();

// Test seams: pretend the program runs from another folder or under another name.
void SetProgramFolder(const std::string& folder);
void SetProgramName(const std::string& name);

// A code-page path as the file system's UTF-8 bytes.
std::string NativePath(const std::string& path);
// A file-system name as code-page text; nothing when the code page cannot hold it.
std::optional<std::string> FromNativePath(const std::string& native);

} // namespace rt
