#include "reader/StaleSaves.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "files/MoveStaging.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"

namespace fs = std::filesystem;

namespace reader {

namespace {

// Files written whole through a temporary "<name>.XXXXXX" beside them.
const char* const kReplacedFiles[] = {"recent.txt"};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bool IsSaveLeftover(const std::string& name, bool inData)
{
    if (!inData) {
        const std::string prefix = ".quirelle-";
        return name.compare(0, prefix.size(), prefix) == 0 && rt::EndsInRandomPart(name, prefix.size());
    }
    if (EndsWith(name, ".ini.saving") && name.size() > std::string(".ini.saving").size())
        return true;
    for (const char* file : kReplacedFiles) {
        const std::string prefix = std::string(file) + ".";
        if (name.compare(0, prefix.size(), prefix) == 0 && rt::EndsInRandomPart(name, prefix.size()))
            return true;
    }
    return false;
}

int RemoveStaleSaveFiles(const std::string& dataFolder, const std::string& tempFolder)
{
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& [folder, inData] : {std::pair {dataFolder, true}, std::pair {tempFolder, false}}) {
        if (folder.empty())
            continue;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(rt::NativePath(folder)), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc) || fileEc)
                continue;
            const std::optional<std::string> name = rt::FromNativePath(it->path().filename().string());
            if (!name || !IsSaveLeftover(*name, inData))
                continue;
            const auto written = it->last_write_time(fileEc);
            if (fileEc || now - written < std::chrono::minutes(1))
                continue;
            if (fs::remove(it->path(), fileEc) && !fileEc)
                ++removed;
        }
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
