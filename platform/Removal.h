#pragma once
// The one door for removing files. Every removal of a file or folder and every
// rename that may replace a file goes through the operations below, and each
// operation says why the file may go: a program removes only what it can name
// as its own (a temporary file it holds, a marked name no person types, a
// record that begins with its mark, one of its own fixed files) or what the
// user asked to discard. No other object of the programs or their libraries
// imports unlink, rmdir, remove, rename or their kin from the C library, Qt's
// QFile and QDir or std::filesystem: the "removals" test
// (cmake/CheckRemovals.cmake) reads the undefined symbols of every object the
// build made and names any such import outside this module's object.
//
// Paths are the file system's spelling where a parameter says so, else
// code-page text (platform/AppPaths.h).
#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/ReplaceReason.h"

namespace rt {

// --- an unheld name that carries our marker ----------------------------------

// The tidy rule of our temporary files (platform/HeldFiles.h): removes the
// regular files directly in folder (a code-page path) whose name (as the file
// system spells it) carries our marker (CarriesTemporaryMarker), ours takes
// too, and that no living process holds; answers how
// many went. A file is removed only while this process holds its exclusive
// lock and the name still leads to the file it locked; links and folders are
// never touched. Such a file that records a temporary file of ours made in
// another folder (beside a link's file, platform/HeldFiles.h) takes that
// file with it, when the record proves it ours. Never raises.
int RemoveUnheld(const std::string& folder, const std::function<bool(const std::string& name)>& ours);
// The same in the folder open at folderFd, which is read and written through
// that descriptor alone.
int RemoveUnheldIn(int folderFd, const std::function<bool(const std::string& name)>& ours);

// The tidy rule for folders of ours. A folder of ours holds one file under a
// name of its own (an archive member, the clipboard's text) and, while that
// file is written or when its writer died, marked temporary files. Its
// maker holds it with a shared flock on the folder itself from the moment
// mkdtemp made it (MakeHeldFolder; HeldFolderFor then gives it its owner's
// name), and its reader holds it so for as long as
// it uses the file (ReadingHold::TakeFolder). A cleaner takes an exclusive
// flock on the folder without waiting, so a folder that any living process
// holds (or is filling) is never touched; it works on the folder only while
// the lock is its own and the name still leads to the folder it locked, and a
// maker or reader uses a folder only once its shared lock is taken and the
// name still leads to it, so neither can remove or use what the other has
// just made (a maker whose new folder a cleaner took makes another).
//
// Removes, in parent (a code-page path), each folder named
// ".quirelle-tmp-XXXXXX" that no living process holds and that keep (called
// with the folder's path in the file system's spelling) does not keep: first
// its files, then the folder. Only a folder that holds nothing but regular
// files, at most one of them neither of our marked form nor the folder's
// record (platform/OwnedFolders.h), goes; a folder with
// anything else in it (a subfolder, a link, a second file a user put there)
// stays whole. Links are never followed. Answers how many folders went;
// never raises. An empty parent means none.
int RemoveUnheldFolders(const std::string& parent, const std::function<bool(const std::string& folder)>& keep);

// The same for the one folder of ours at path (the file system's spelling):
// true when it went. For a maker that let go of its folder and wants it gone.
bool RemoveUnheldFolder(const std::string& path);

// --- a temporary file this program made and holds ----------------------------

// Removes path (the file system's spelling), the name of the file open at
// heldFd that this process made and holds (platform/HeldFiles.h, a move's
// staging file), while the name still leads to that file: a name that now
// leads elsewhere is left alone. True when it went.
bool RemoveHeldTemporary(int heldFd, const std::string& path);
// The same for name in the folder open at folderFd (AT_FDCWD: name is a path).
bool RemoveHeldTemporaryAt(int folderFd, int heldFd, const std::string& name);

// --- a whole file of ours over one that may be replaced ----------------------

// Gives the whole file open at heldFd, made and held by this process under
// path (the file system's spelling), its final name target, replacing what
// is there for the reason why once its proof holds (platform/ReplaceReason.h).
// Answers 0, or the errno of the failure (ESTALE when path no longer leads to
// that file, EPERM when the reason does not hold for target: nothing is
// renamed).
int PutHeldTemporaryInPlace(int heldFd, const std::string& path, const std::string& target,
                            const ReplaceReason& why);
// The same for name and target, two names in the folder open at folderFd
// (AT_FDCWD: both are paths).
int PutHeldTemporaryInPlaceAt(int folderFd, int heldFd, const std::string& name, const std::string& target,
                              const ReplaceReason& why);

// --- a name that was free ----------------------------------------------------

// Gives the whole file open at heldFd, made and held by this process under
// path (the file system's spelling), the name target, which was chosen
// because it was free, without replacing anything that took it meanwhile:
// the rename refuses to replace (RenameNativeWithoutReplacing, with its
// hard-link form and its refusal where the file system has neither).
// Answers 0, or the errno of the failure: EEXIST when something is named
// target, ESTALE when path no longer leads to that file, EOPNOTSUPP where
// the file system cannot refuse to replace.
int PutHeldTemporaryUnderFreeName(int heldFd, const std::string& path, const std::string& target);
// The same for name and target, two names in the folder open at folderFd
// (AT_FDCWD: both are paths).
int PutHeldTemporaryUnderFreeNameAt(int folderFd, int heldFd, const std::string& name, const std::string& target);

// --- a record of ours, known by its mark -------------------------------------

// Removes the record at path (a code-page path): a regular file (never
// through a link) whose name ends in suffix and whose bytes begin with
// magic, as we write our records. Anything else of that name stays. True
// when it went, false when no record of ours is there; raises the system's
// failure of the removal.
bool RemoveRecord(const std::string& path, std::string_view suffix, std::string_view magic);

// --- one of the program's own fixed files ------------------------------------

// Removes the program's own fixed file at path (a code-page path in the
// folder the program keeps it in) when it is there: it must be one that is
// removed rather than written anew, by name and folder
// (IsOwnFixedFileToRemove, platform/ReplaceReason.h), else nothing is removed
// and 70 (permission denied) is raised. A file the user made a link stays a
// link: the file behind it is emptied instead. A read-only one, plain or
// behind a link (IsReadOnlyFile, platform/HeldFiles.h), stays as it is: 70.
// Raises the system's failure.
void RemoveOwnFixedFile(const std::string& path);

// --- a download of ours that turned out unusable ------------------------------

// Removes path (a code-page path), where this program's download of a file
// the user asked for has just put it under a name that was free, once the
// download is refused there (an empty file, an error page): it goes only
// while it is a regular file (never through a link) that refused still
// answers true for. True when it went; raises the system's failure.
bool RemoveRefusedDownload(const std::string& path, const std::function<bool(const std::string& path)>& refused);

// --- what the user asked to discard ------------------------------------------

class ConfirmedOverwrite;

// Moves a file the user asked to discard into the desktop's trash: the one in
// the user's data folder, or, for a file on another volume, the one the
// desktop keeps on that volume. False, with the file left where it was, when
// there is no trash to take it.
bool MoveDiscardedToTrash(const std::string& path);

// Removes a file the user asked to discard (Erase file, a converted source
// to be deleted without a trash, a file the user confirmed may be
// overwritten), as it is: a read-only file is not made writable first.
// Raises the system's failure.
void RemoveDiscardedFile(const std::string& path);

// Moves the file that source (the file system's spelling) names, open at
// sourceFd, onto the path the user confirmed may be overwritten, on the same
// file system: one rename, so the file there goes only as the moved one takes
// its name, and a rename that fails leaves both names as they were. Its proof
// is the confirmation, which names the one path it may replace. Made only
// while source still leads (not through a link) to the file open at sourceFd.
// Answers 0, or the errno of the failure (ESTALE: source leads elsewhere now;
// EXDEV: the confirmed path is on another file system).
int MoveOverConfirmedTarget(int sourceFd, const std::string& source, const ConfirmedOverwrite& confirmed);

// Removes a folder the user asked to erase; only an empty one goes. Answers
// 0 or the errno of the failure (ENOTEMPTY or EEXIST while it holds entries).
int RemoveDiscardedFolder(const std::string& path);

// The source of a move the user asked for, once its copy on another file
// system is in place: removes source (the file system's spelling) while the
// name still leads to the file open at sourceFd and the copy open at copyFd
// holds as many bytes as it. True when it went; false, with errno set
// (ESTALE: the name leads elsewhere now; EIO: the copy is not whole), when
// it stays.
bool RemoveMovedSource(int sourceFd, const std::string& source, int copyFd);

// --- a folder an operation just made -----------------------------------------

// A folder that an operation (a move into a new author folder) has just made,
// known by its place on the disk, so that the operation can take it back when
// it fails, and nothing that took its name meanwhile.
struct MadeFolder {
    std::string path; // a code-page path
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

// Makes the folder at path (a code-page path) with every level that is
// missing, parents first, and answers the levels this call's own mkdir made,
// deepest first: a level that was there, or that another process made
// meanwhile, is not among them. Stops at the first level it can neither find
// nor make (errno set).
std::vector<MadeFolder> MakeFolderLevels(const std::string& path);

// Removes a folder this operation just made and that is still empty: it goes
// only while its name still leads (not through a link) to the folder noted,
// and only when it holds nothing. True when it went.
bool RemoveMadeFolderWhileEmpty(const MadeFolder& made);

// --- renames that never replace ----------------------------------------------

// Renames source to target (the file system's spelling of both) unless
// something is named target. Where the file system has no rename that
// refuses to replace, the file takes target as a second name (a hard link,
// which refuses too) and then loses source. On a file system with neither
// (vfat, exFAT, some FUSE) the rename is refused with EOPNOTSUPP rather than
// done in a way that could replace what appeared meanwhile. False with errno
// set: EEXIST when something is named target, EXDEV for another file
// system, EOPNOTSUPP as said.
bool RenameNativeWithoutReplacing(const std::string& source, const std::string& target);
// The same with code-page paths.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
// What a log line says of a rename without replacing that failed with err.
std::string RenameFailureText(int err);

} // namespace rt
