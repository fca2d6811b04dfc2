#include "reader/StaleSaves.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "files/MoveStaging.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/MadeFiles.h"
#include "reader/clsRecentFiles.h"

namespace fs = std::filesystem;

namespace reader {

namespace {

// The files (the file system's devices and inodes) that the reader of the
// data folder maker opens again: those its recent list names (History) and
// its last book, LastUsedFile of its settings, which its next start opens.
std::vector<struct stat> OpenedAgainBy(const std::string& maker)
{
    std::vector<std::string> paths;
    clsRecentFiles list(maker);
    list.LoadRecentFilelist();
    for (const std::string& entry : list.RecentFiles())
        paths.push_back(entry);
    // The reader's settings file in that data folder (frmMain::SetUpFolders).
    cSHAREDSettings settings;
    settings.LoadSettings(maker + "/Quirelle.ini");
    paths.push_back(rt::CStr(settings.sGet("LastUsedFile", rt::Variant(""))));
    std::vector<struct stat> files;
    for (const std::string& path : paths) {
        struct stat st {};
        if (!path.empty() && ::stat(rt::NativePath(path).c_str(), &st) == 0)
            files.push_back(st);
    }
    return files;
}

// True when the reader of the data folder maker opens the file at path (the
// file system's spelling) again.
bool OpenedAgain(const std::string& path, const std::string& maker,
                 std::map<std::string, std::vector<struct stat>>& opened)
{
    auto found = opened.find(maker);
    if (found == opened.end()) // each maker's files are read once a tidy
        found = opened.emplace(maker, OpenedAgainBy(maker)).first;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const struct stat& named) { return named.st_dev == st.st_dev && named.st_ino == st.st_ino; });
}

} // namespace

void RecordBookInTemp(const std::string& path) { rt::RecordMadeFile(rt::NativePath(path), rt::DataFolder()); }

int RemoveStaleSaveFiles(const std::vector<std::string>& recordFolders, const std::string& tempFolder)
{
    int removed = 0;
    for (const std::string& folder : recordFolders)
        if (!folder.empty())
            removed += rt::RemoveDeadMarkedFiles(folder);
    if (!tempFolder.empty()) {
        removed += rt::RemoveDeadMarkedFiles(tempFolder);
        std::map<std::string, std::vector<struct stat>> opened;
        removed += rt::RemoveUnheldMadeFiles(tempFolder, [&](const std::string& path, const std::string& maker) {
            try {
                return OpenedAgain(path, maker, opened);
            } catch (...) {
                return true; // what cannot be checked stays
            }
        });
    }
    return removed;
}

int RemoveStaleMoveFiles(const std::string& bookFolder)
{
    if (bookFolder.empty())
        return 0;
    int removed = movestaging::RemoveDead(bookFolder);
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(rt::NativePath(bookFolder)), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code folderEc;
        if (!it->is_directory(folderEc) || folderEc)
            continue;
        if (const std::optional<std::string> name = rt::FromNativePath(it->path().filename().string()))
            removed += movestaging::RemoveDead(rt::AddSlashIfMissing(bookFolder) + *name);
    }
    return removed;
}

} // namespace reader
