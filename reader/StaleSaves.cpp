#include "reader/StaleSaves.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "files/MoveStaging.h"
#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "reader/BookPattern.h"

namespace fs = std::filesystem;

namespace reader {

namespace {

// Files written whole through a held temporary "<name>.quirelle-XXXXXX" beside
// them ("<name>.XXXXXX" in earlier builds).
const char* const kReplacedFiles[] = {"recent.txt"};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A book the reader put into its temporary folder: a name the archive
// picker takes for a book (an archive member) or a clipboard text's.
bool IsBookInTemp(const std::string& name)
{
    const std::optional<std::string> spelt = rt::FromNativePath(name);
    if (!spelt)
        return false;
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    return InBookPattern(cp1252::ToUpper(files.ExtOnly(files.FileOnly(*spelt))));
}

} // namespace

bool IsSaveLeftover(const std::string& name, bool inData)
{
    if (rt::IsQuirelleTemporary(name))
        return true;
    if (!inData)
        return IsBookInTemp(name);
    if (EndsWith(name, ".ini.saving") && name.size() > std::string(".ini.saving").size())
        return true;
    // The data folder is ours alone: the unmarked form goes too.
    for (const char* file : kReplacedFiles)
        if (rt::IsTemporaryOf(name, file) || rt::IsUnmarkedTemporaryOf(name, file))
            return true;
    return false;
}

int RemoveStaleSaveFiles(const std::string& dataFolder, const std::string& tempFolder)
{
    int removed = 0;
    if (!dataFolder.empty())
        removed += rt::RemoveUnheld(dataFolder, [](const std::string& name) { return IsSaveLeftover(name, true); });
    if (!tempFolder.empty())
        removed += rt::RemoveUnheld(tempFolder, [](const std::string& name) { return IsSaveLeftover(name, false); });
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
