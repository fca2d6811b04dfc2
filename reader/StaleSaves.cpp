#include "reader/StaleSaves.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "files/MoveStaging.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/Removal.h"
#include "reader/clsRecentFiles.h"

namespace fs = std::filesystem;

namespace reader {

namespace {

// The folders (the file system's devices and inodes) of the files that this
// data folder's reader opens again: those its recent list names (History)
// and its last book, LastUsedFile of its settings, which its next start opens.
std::vector<struct stat> FoldersOpenedAgain()
{
    std::vector<std::string> paths;
    clsRecentFiles list(rt::DataFolder());
    list.LoadRecentFilelist();
    for (const std::string& entry : list.RecentFiles())
        paths.push_back(entry);
    // The reader's settings file in its data folder (frmMain::SetUpFolders).
    cSHAREDSettings settings;
    settings.LoadSettings(rt::DataFolder() + "/Quirelle.ini");
    paths.push_back(rt::CStr(settings.sGet("LastUsedFile", rt::Variant(""))));
    // A file that is not there is not opened again.
    std::vector<struct stat> folders;
    for (const std::string& path : paths) {
        struct stat st {};
        if (!path.empty() && ::stat(rt::NativePath(path).c_str(), &st) == 0 &&
            ::stat(rt::NativePath(rt::PathOnly(path)).c_str(), &st) == 0)
            folders.push_back(st);
    }
    return folders;
}

} // namespace

int RemoveStaleSaveFiles(const std::vector<std::string>& recordFolders, const std::string& tempFolder)
{
    int removed = 0;
    for (const std::string& folder : recordFolders)
        if (!folder.empty())
            removed += rt::RemoveDeadMarkedFiles(folder);
    if (!tempFolder.empty()) {
        removed += rt::RemoveDeadMarkedFiles(tempFolder);
        // Read once a tidy, when a folder of ours is there to be judged.
        std::optional<std::vector<struct stat>> opened;
        removed += rt::RemoveUnheldFolders(tempFolder, [&](const std::string& folder) {
            try {
                if (!opened)
                    opened = FoldersOpenedAgain();
                struct stat st {};
                if (::stat(folder.c_str(), &st) != 0)
                    return true;
                return std::any_of(opened->begin(), opened->end(), [&](const struct stat& named) {
                    return named.st_dev == st.st_dev && named.st_ino == st.st_ino;
                });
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
