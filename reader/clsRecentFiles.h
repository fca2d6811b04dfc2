#pragma once
// The books the reader has opened, oldest first, in recent.txt in the data
// folder: one full path per line, CR LF after each, at most 200 lines after a
// rewrite (201 between a rewrite and the append that follows it). The file is
// the truth: every operation that reads the list reloads it first, so nothing
// needs saving at exit.
//
// Several readers may share one data folder: every change of the file (a
// rewrite, an append, the clear) reads, changes and replaces it under the
// folder's lock (platform/FolderLock.h), the lock the settings stores are
// saved under, so what another program added in the meantime is kept. A
// change that finds another program holding the lock waits for it, at most
// ten seconds (less under a OneLockWait), and then fails (error 55).
//
// A book that MoveToNewest could not write is kept back in this instance and
// written with the next change of the file or by SaveKept (the quit); the
// list read meanwhile shows it as the newest entry. The first such book that
// another program's lock kept back is told to the user, once until the list
// is written again; a change under a OneLockWait leaves the telling to the
// step that waits.
#include <functional>
#include <string>
#include <vector>

#include "core/cSHAREDSettings.h"
#include "platform/Collection.h"

class clsRecentFiles {
public:
    // The list in the data folder, or in another folder.
    clsRecentFiles();
    explicit clsRecentFiles(const std::string& folder);

    // The paths in file order, as the last load found them, then the books
    // kept back for the next change of the file.
    const rt::Collection<std::string>& RecentFiles() const { return recentFiles_; }
    const std::string& RecentListFile() const { return recentListFile_; }

    void LoadRecentFilelist();
    // Drops blank entries and all but the newest 200, then rewrites the file.
    void SaveRecentFilelist();
    // Appends the path unless an equal one (trimmed, any case) is listed.
    void AddToRecentFileList(const std::string& NewFilename);
    // Deletes the file; the list is then empty. A list that is read-only
    // (plain or behind a link) is neither deleted nor emptied: the user is
    // told, and false answered. False also when the file could not go
    // otherwise (logged).
    bool ClearRecentFileList();
    // Removes the newest entry equal to the path, then rewrites the file.
    // Failures reach the caller.
    void RemoveFromRecentFileList(const std::string& FiletoFind);
    // What RemoveFromRecentFileList then AddToRecentFileList leave (the path
    // made the newest entry), written once, and not at all when it already
    // is the newest entry, the only one equal to it, in a list within bounds.
    // A path it cannot write is kept back (see above).
    void MoveToNewest(const std::string& path);
    // Writes the books kept back, telling nobody: Saved (also when none is
    // kept), Busy when another program kept the folder's lock, DiskFull,
    // ReadOnly when the list (plain or behind a link) or its folder is
    // read-only, which it stays, NoFolder when the folder it goes into
    // (through a link, the link's file's) is not there, or Failed (logged).
    // Those not written stay kept back.
    cSHAREDSettings::SaveOutcome SaveKept();
    bool KeepsBooksBack() const { return !kept_.empty(); }
    // The user was told that books kept back could not be saved, and they
    // have not been written since.
    bool ToldKeptBack() const { return toldKept_; }

    static constexpr long kMaxEntries = 200;

    // Test seam: the steps of a change of the file. The hook runs at each;
    // WaitForLock only when another program holds the folder's lock, before
    // the change waits for it; Write once the list is read and changed, just
    // before it is written.
    enum class ChangeStep { WaitForLock, Write };
    static void SetChangeStepForTests(std::function<void(ChangeStep)> hook);

    // The program's one list, made and loaded by the start-up.
    static clsRecentFiles& Instance();

private:
    bool AlreadyInRecentFileList(const std::string& path);
    // Removes the newest entry equal to the path (trimmed, any case), if any.
    void RemoveNewestEqual(const std::string& path);
    // Drops blank entries and all but the newest kMaxEntries.
    void TidyList();
    // The file's entries, without the books kept back.
    void ReadList();
    // Makes each book kept back the newest entry (as MoveToNewest does).
    void AddKept();
    // Writes the list with the books kept back, which then are no longer kept.
    void WriteList();
    // Keeps path back as the newest of the books kept back.
    void KeepBack(const std::string& path);
    // Runs change with the list's folder locked; raises error 55 when another
    // program keeps the lock beyond the wait.
    void Locked(const std::function<void()>& change) const;

    rt::Collection<std::string> recentFiles_;
    std::string recentListFile_;
    // Books not yet written, oldest first; whether the user was told.
    std::vector<std::string> kept_;
    bool toldKept_ = false;
};
