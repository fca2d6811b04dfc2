// Folder listings: the files or sub-folders of one folder or a whole tree,
// filtered by extension and last-modified date, as names or file records.
// Entries of one folder come in name order without regard to case, as the
// file systems of the original platform return them. A name is only ever
// compared, never used as a pattern; linked folders are followed, but a
// folder already entered in the same walk is not entered again.
#include "files/cSharedFileSubs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "core/cSHAREDDelay.h"
#include "files/FileDates.h"
#include "files/FileSubsInternal.h"
#include "files/cSHAREDFiletype.h"
#include "platform/AppPaths.h"
#include "platform/Collection.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Guard.h"

namespace {

using Entry = rt::FolderEntry;
using rt::ReadFolder;

std::string WithSlash(const std::string& path)
{
    // An empty path stays empty, so joining it with a name gives a relative name. Either slash
    // counts as already present.
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return path;
    return path + "/";
}

double LocalDate(time_t seconds) { return filedates::FileTimeToDate(seconds); }

// The entry filter: extension (the text after the last ".", found anywhere
// in the list without regard to case) and the date cut-offs.
bool Passes(const Entry& e, const std::string& extensions, bool after, bool before, double cutoff)
{
    // The entry is dropped when its extension is not in the list.
    if (!rt::ExtensionListed(e.name, extensions))
        return false;
    if (after || before) {
        const double modified = LocalDate(e.st.st_mtim.tv_sec);
        if (after && modified < cutoff)
            return false;
        // When both after and before are set, only the after cut-off applies. Example: with after
        // set and cutoff D, a file modified exactly at D passes and one modified before D is
        // dropped.
        if (!after && before && modified > cutoff)
            return false;
    }
    return true;
}

cSHAREDFiletype Record(const Entry& e, const std::string& folder, const std::string& relative)
{
    cSHAREDFiletype r;
    r.strFilenameOnly = e.name;
    r.strPathOnly = folder;
    r.strRelativePath = relative;
    // The size is clamped to the int32 maximum, so a 5,000,000,000-byte file reports 2147483647.
    r.lFileSize = e.st.st_size > std::numeric_limits<std::int32_t>::max()
                      ? std::numeric_limits<std::int32_t>::max()
                      : static_cast<std::int32_t>(e.st.st_size);
    r.dFileModDate = LocalDate(e.st.st_mtim.tv_sec);
    // No creation time is kept here; the status change time stands in for it.
    r.dFileCreateDate = LocalDate(std::min(e.st.st_ctim.tv_sec, e.st.st_mtim.tv_sec));
    return r;
}

// Folders entered by the recursive walk under way, by device and inode.
using Visited = std::set<std::pair<dev_t, ino_t>>;
// Null outside a recursive walk. Enter dereferences it, so Enter may only run while a WalkScope is
// alive.
Visited* g_visited = nullptr;

// Holds the visited set for the outermost recursive call.
class WalkScope {
public:
    // The first scope, created while no set exists, becomes the owner. Nested calls find the
    // pointer set and share the owner's set, so it lives exactly as long as the outermost call.
    WalkScope() : owner_(g_visited == nullptr)
    {
        if (owner_)
            g_visited = &set_;
    }
    ~WalkScope()
    {
        if (owner_)
            g_visited = nullptr;
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    bool owner_;
    Visited set_;
};

// True the first time a folder is entered in this walk.
bool Enter(const std::string& folder)
{
    struct stat st {};
    // stat follows links, so a linked folder is identified by its target. A folder that cannot be
    // stat'ed is skipped like one already entered.
    if (::stat(rt::NativePath(folder).c_str(), &st) != 0)
        return false;
    // insert reports false for a device/inode pair already present, which stops link loops and
    // second visits.
    return g_visited->insert({st.st_dev, st.st_ino}).second;
}

// Rethrows the active exception as a runtime error, so it must only be called inside a catch
// block.
[[noreturn]] void PassOn() { throw rt::ToRtError(std::current_exception()); }

} // namespace

void cSharedFileSubs::FillFolders(const std::string& BasePath, rt::Collection<std::string>& SubFolders)
{
    try {
        const std::string base = WithSlash(BasePath);
        int count = 0;
        for (const Entry& e : ReadFolder(base)) {
            // Names get a trailing "/" so callers can append them straight onto a relative folder
            // path. The collection is added to, never cleared.
            if (e.folder)
                SubFolders.Add(e.name + "/");
            // The pacer gets a turn every 20 entries, whether or not they are folders.
            if (++count >= 20) {
                Pacer().RegularDoEvents();
                count = 0;
            }
        }
    } catch (...) {
        PassOn();
    }
}

void cSharedFileSubs::FillFilesWorker(const std::string& BasePath, const std::string& ValidExtensionList,
                                      rt::Collection<std::string>* AllFiles,
                                      rt::Collection<cSHAREDFiletype>* AllObjects, bool AfterCutoff,
                                      bool BeforeCutoff, double CutoffDate)
{
    try {
        const std::string base = WithSlash(BasePath);
        int count = 0;
        for (const Entry& e : ReadFolder(base)) {
            if (e.folder)
                continue;
            if (++count >= 20) {
                Pacer().RegularDoEvents();
                count = 0;
            }
            if (!Passes(e, ValidExtensionList, AfterCutoff, BeforeCutoff, CutoffDate))
                continue;
            // When both collections are given, only the records are filled. Entries are keyed by
            // their bare name.
            if (AllObjects)
                AllObjects->Add(Record(e, base, ""), e.name);
            else if (AllFiles)
                AllFiles->Add(e.name, e.name);
        }
    } catch (...) {
        PassOn();
    }
}

void cSharedFileSubs::FillFilesRecursedWorker(const std::string& BasePath, const std::string& BaseFolder,
                                              const std::string& ValidExtensionList,
                                              rt::Collection<std::string>* AllFiles,
                                              rt::Collection<cSHAREDFiletype>* AllObjects, bool AfterCutoff,
                                              bool BeforeCutoff, double CutoffDate)
{
    WalkScope scope;
    try {
        // Checked on entering each folder, so setting StopFillFiles ends the walk at the next
        // folder boundary.
        if (StopFillFiles)
            return;
        const std::string base = WithSlash(BasePath);
        // Reports how many entries have been collected so far, before this folder is read.
        if (Count)
            Count(static_cast<std::int32_t>(AllObjects ? AllObjects->Count() : AllFiles ? AllFiles->Count() : 0));
        const std::string folder = WithSlash(BaseFolder);
        if (!Enter(base + folder))
            return;
        rt::Collection<std::string> subFolders;
        FillFolders(base + folder, subFolders);
        // Sub-folders are walked before this folder's own files, so deeper files are added first.
        for (long i = 1; i <= subFolders.Count(); ++i)
            FillFilesRecursedWorker(base, folder + subFolders.Item(i), ValidExtensionList, AllFiles, AllObjects,
                                    AfterCutoff, BeforeCutoff, CutoffDate);
        for (const Entry& e : ReadFolder(base + folder)) {
            if (e.folder)
                continue;
            Pacer().RegularDoEvents();
            if (!Passes(e, ValidExtensionList, AfterCutoff, BeforeCutoff, CutoffDate))
                continue;
            // The key is the path below BasePath, for example "sub/a.txt" for a.txt in folder
            // "sub/".
            const std::string relative = folder + e.name;
            if (AllObjects)
                AllObjects->Add(Record(e, base + folder, folder), relative);
            else if (AllFiles)
                AllFiles->Add(relative, relative);
        }
        Pacer().RegularDoEvents();
    } catch (...) {
        PassOn();
    }
}

void cSharedFileSubs::FillFiles(const std::string& BasePath, const std::string& ValidExtensionList,
                                rt::Collection<std::string>& AllFiles)
{
    FillFilesWorker(BasePath, ValidExtensionList, &AllFiles, nullptr, false, false, 0);
}

void cSharedFileSubs::FillFilesAfterDate(const std::string& BasePath, const std::string& ValidExtensionList,
                                         rt::Collection<std::string>& AllFiles, double CutoffDate)
{
    FillFilesWorker(BasePath, ValidExtensionList, &AllFiles, nullptr, true, false, CutoffDate);
}

void cSharedFileSubs::FillFilesBeforeDate(const std::string& BasePath, const std::string& ValidExtensionList,
                                          rt::Collection<std::string>& AllFiles, double CutoffDate)
{
    FillFilesWorker(BasePath, ValidExtensionList, &AllFiles, nullptr, false, true, CutoffDate);
}

void cSharedFileSubs::FillFileObjects(const std::string& BasePath, const std::string& ValidExtensionList,
                                      rt::Collection<cSHAREDFiletype>& AllFiles)
{
    FillFilesWorker(BasePath, ValidExtensionList, nullptr, &AllFiles, false, false, 0);
}

void cSharedFileSubs::FillFilesRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                        const std::string& ValidExtensionList, rt::Collection<std::string>& AllFiles)
{
    // Cleared at the start so a stop left from an earlier walk does not end this one at once.
    StopFillFiles = false;
    FillFilesRecursedWorker(BasePath, BaseFolder, ValidExtensionList, &AllFiles, nullptr, false, false, 0);
}

void cSharedFileSubs::FillFileObjectsRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                              const std::string& ValidExtensionList,
                                              rt::Collection<cSHAREDFiletype>& AllFiles)
{
    StopFillFiles = false;
    FillFilesRecursedWorker(BasePath, BaseFolder, ValidExtensionList, nullptr, &AllFiles, false, false, 0);
}

void cSharedFileSubs::FillFilesAfterDateRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                                 const std::string& ValidExtensionList,
                                                 rt::Collection<std::string>& AllFiles, double CutoffDate)
{
    StopFillFiles = false;
    FillFilesRecursedWorker(BasePath, BaseFolder, ValidExtensionList, &AllFiles, nullptr, true, false, CutoffDate);
}

void cSharedFileSubs::FillFilesBeforeDateRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                                  const std::string& ValidExtensionList,
                                                  rt::Collection<std::string>& AllFiles, double CutoffDate)
{
    StopFillFiles = false;
    FillFilesRecursedWorker(BasePath, BaseFolder, ValidExtensionList, &AllFiles, nullptr, false, true, CutoffDate);
}

// Unlike the file walks, this does not clear StopFillFiles. BaseFolder is joined as given, so it
// must be "" or end with a slash. Example: base "/data/", BaseFolder "" and sub-folder "a/" adds
// "a/", then recurses with "a/". Each folder is added before its own sub-folders.
void cSharedFileSubs::FillFoldersRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                          rt::Collection<std::string>& AllFolders)
{
    WalkScope scope;
    rt::Guard("FillFoldersRecursed", filesubs::Module(), [&] {
        if (StopFillFiles)
            return;
        const std::string base = WithSlash(BasePath);
        if (!Enter(base + BaseFolder))
            return;
        rt::Collection<std::string> subFolders;
        FillFolders(base + BaseFolder, subFolders);
        Pacer().RegularDoEvents();
        for (long i = 1; i <= subFolders.Count(); ++i) {
            const std::string folder = BaseFolder + subFolders.Item(i);
            AllFolders.Add(folder);
            // The recursion goes through this same function, whose inner WalkScope shares the
            // outer visited set.
            FillFoldersRecursed(base, folder, AllFolders);
        }
    });
}

cSHAREDFiletype cSharedFileSubs::FileObject(const std::string& Filename)
{
    cSHAREDFiletype r;
    r.strPathOnly = PathOnly(Filename);
    r.strFilenameOnly = FileOnly(Filename);
    // For a missing file only the path and name are filled in; the size and dates keep their
    // defaults.
    if (FileExists(Filename)) {
        r.dFileModDate = FileDate(Filename);
        r.lFileSize = FileSize(Filename);
    }
    return r;
}
