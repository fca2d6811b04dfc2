#include "reader/StaleSaves.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "files/MoveStaging.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/MadeFiles.h"
#include "reader/clsRecentFiles.h"

namespace fs = std::filesystem;

namespace reader {

namespace {

// True when the recent list in the data folder maker names the file at path
// (the file system's spelling): History opens it from there.
bool NamedInRecentList(const std::string& path, const std::string& maker,
                       std::map<std::string, std::vector<struct stat>>& listed)
{
    auto found = listed.find(maker);
    if (found == listed.end()) {
        // Each maker's list is read once a tidy, as the files it names are.
        clsRecentFiles list(maker);
        list.LoadRecentFilelist();
        std::vector<struct stat> files;
        for (const std::string& entry : list.RecentFiles()) {
            struct stat st {};
            if (::stat(rt::NativePath(entry).c_str(), &st) == 0)
                files.push_back(st);
        }
        found = listed.emplace(maker, std::move(files)).first;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const struct stat& named) { return named.st_dev == st.st_dev && named.st_ino == st.st_ino; });
}

} // namespace

void RecordBookInTemp(const std::string& path) { rt::RecordMadeFile(rt::NativePath(path), rt::DataFolder()); }

int RemoveStaleSaveFiles(const std::string& dataFolder, const std::string& tempFolder)
{
    int removed = 0;
    if (!dataFolder.empty())
        removed += rt::RemoveDeadMarkedFiles(dataFolder);
    if (!tempFolder.empty()) {
        removed += rt::RemoveDeadMarkedFiles(tempFolder);
        std::map<std::string, std::vector<struct stat>> listed;
        removed += rt::RemoveUnheldMadeFiles(tempFolder, [&](const std::string& path, const std::string& maker) {
            try {
                return NamedInRecentList(path, maker, listed);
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
