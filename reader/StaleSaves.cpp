#include "reader/StaleSaves.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "files/FileDates.h"
#include "files/MoveStaging.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "platform/Removal.h"
#include "reader/clsRecentFiles.h"

namespace fs = std::filesystem;

namespace reader {

namespace {

// The folders (the file system's devices and inodes) of the files that the
// reader of dataFolder opens again: those its recent list names (History)
// and its last book, LastUsedFile of its settings, which its next start
// opens. This reader's own
// list also names the books it keeps back for the next write of the file.
std::vector<struct stat> FoldersOpenedAgain(const std::string& dataFolder)
{
    std::vector<std::string> paths;
    clsRecentFiles other(dataFolder);
    clsRecentFiles& own = clsRecentFiles::Instance();
    clsRecentFiles& list = own.RecentListFile() == other.RecentListFile() ? own : other;
    list.LoadRecentFilelist();
    for (const std::string& entry : list.RecentFiles())
        paths.push_back(entry);
    // The reader's settings file in its data folder (frmMain::SetUpFolders).
    cSHAREDSettings settings;
    settings.LoadSettings(dataFolder + "/Quirelle.ini");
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

// True when the data folder (code-page text) is there to be asked: a folder
// that can be reached. One on a disk that is not mounted, or behind a folder
// this user may not enter, is not.
bool CanReach(const std::string& dataFolder)
{
    struct stat st {};
    return !dataFolder.empty() && ::stat(rt::NativePath(dataFolder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when a folder of ours whose last change is st's changed last, or was
// last marked used by the reader that opened its book, within the days that
// the copies of a data folder out of reach are kept.
bool UsedWithinUnreachableKeep(const struct stat& st)
{
    const double changed = filedates::FileTimeToDate(st.st_mtime);
    return changed != 0 && rt::Clock().Now() - changed < kUnreachableDataFolderKeepDays;
}

// True when the folder at path (the file system's spelling) holds nothing.
bool HoldsNothing(const std::string& path)
{
    std::error_code ec;
    fs::directory_iterator it(fs::path(path), ec);
    return !ec && it == fs::directory_iterator();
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
        // Each data folder is looked at, and its lists read, once a tidy,
        // when a folder of its is there to be judged: none for a data folder
        // out of reach.
        std::map<std::string, std::optional<std::vector<struct stat>>> opened;
        removed += rt::RemoveUnheldFolders(tempFolder, [&](const std::string& folder) {
            try {
                // A folder that does not say whose it is (an earlier build's,
                // or one whose maker died before it wrote its record) may be
                // opened again by any data folder's History: it stays, unless
                // nothing is in it.
                const std::optional<rt::FolderOwner> owner = rt::ReadFolderOwner(folder);
                if (!owner)
                    return !HoldsNothing(folder);
                struct stat st {};
                if (::stat(folder.c_str(), &st) != 0)
                    return true;
                auto named = opened.find(owner->dataFolder);
                if (named == opened.end()) {
                    std::optional<std::vector<struct stat>> folders;
                    if (CanReach(owner->dataFolder))
                        folders = FoldersOpenedAgain(owner->dataFolder);
                    named = opened.emplace(owner->dataFolder, std::move(folders)).first;
                }
                // A data folder out of reach (a portable copy on a disk that
                // is not mounted) cannot say whether its History names the
                // copy: the copy waits for it, but not for ever.
                if (!named->second)
                    return UsedWithinUnreachableKeep(st);
                return std::any_of(named->second->begin(), named->second->end(), [&](const struct stat& kept) {
                    return kept.st_dev == st.st_dev && kept.st_ino == st.st_ino;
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
