#pragma once
// Our temporary files, one scheme. A file of ours that is written through a
// temporary file is held by its writer while it is written (an exclusive
// flock on the temporary file for as long as its temporary name exists) and
// given its final name only when it is whole (renamed into place after the
// last write, once the disk holds it where a crash must not cost the old
// file). A temporary file that nobody holds is therefore left by a process
// that died in the middle of its write (the kernel drops the lock with the
// process), whatever its age and whatever process came after it.
//
// One tidy rule goes with it: RemoveUnheld (platform/Removal.h) removes, in
// a folder we write to, the files of ours that no living process holds. A
// file a running reader still uses is held too, with a shared lock
// (ReadingHold), and stays.
//
// Names: each temporary file or folder of this scheme carries the marker
// ".quirelle-tmp-" and six letters and digits (mkstemp's, mkdtemp's) at the
// end of a hidden name, a form no person types by accident:
// ".<name>.quirelle-tmp-XXXXXX" beside the file it becomes
// (TemporaryPatternOf), ".quirelle-tmp-XXXXXX" where there is no final name
// (TemporaryPatternIn: an archive member's while it is written, a new file's
// before its free name is known, a probe of a folder, a folder of ours). A
// tidy takes only that form, in every folder: no folder is taken to be ours
// alone (the data folder may be the user's home), so a file of the user's
// ("x.quirelle-backup", "draft.quirelle-copy01") is never taken for one of
// ours by the shape of its name. The forms that earlier builds left
// ("<name>.quirelle-XXXXXX", ".quirelle-XXXXXX", ".quirelle-new-XXXXXX",
// "<name>.XXXXXX", "<name>.ini.saving") cannot be told from a user's files
// with certainty and stay.
//
// A file of ours reached through a link is written beside the link's file, in
// a folder no tidy of ours looks into: a record held beside the link names
// that temporary file, and the tidy of the link's folder takes the file the
// record proves ours (HeldFile's constructor for a Replacement).
//
// A file of ours that must keep a name of its own (an archive member, the
// clipboard's text) is put alone in a folder of ours ("Temp/.quirelle-tmp-
// XXXXXX/book.txt", MakeHeldFolder or HeldFolderFor), which its reader holds: see
// RemoveUnheldFolders (platform/Removal.h) for the folder's lock.
//
// The locks are flock's: they belong to the open file description, so two
// opens of one file hold apart even within one process, as two processes do.
// The lock and the name are made to agree both ways: a cleaner removes a file
// only while it holds the lock and the name still leads to the file it
// locked, and a writer (or reader) uses a file only once it holds the lock
// and the name still leads to its own file, so neither can remove or use
// what the other has just made. On a file system without locks nothing is
// removed.
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/FsPath.h"
#include "platform/Removal.h"

namespace rt {

struct Replacement;

class HeldFile {
public:
    // How the constructor names the new file.
    enum class Naming {
        Pattern, // the name ends in six "X", which mkstemp turns into a free name
        Exact,   // the name as given; EEXIST when anything of that name is there
    };

    // A new empty file of name (the file system's spelling), readable and
    // writable by its owner only, and locked. Raises the file system's
    // failure when no file can be made.
    explicit HeldFile(const std::string& name, Naming naming = Naming::Pattern);
    // The same without raising: fd() is -1 and error() the failure's errno
    // when no file could be made.
    HeldFile(const std::string& name, Naming naming, std::nothrow_t);
    // A new empty file ".quirelle-tmp-XXXXXX" (six letters and digits drawn
    // at random until a free name turns up) in the folder open at folderFd,
    // as the constructors above make theirs: made, named, put in place and
    // removed relative to that descriptor alone, never through the folder's
    // name. The descriptor is duplicated, so the caller may close its own.
    // fd() is -1 and error() the failure's errno when no file could be made.
    HeldFile(int folderFd, std::nothrow_t);
    // The new whole version of into.file (ReplacementOf), made as the
    // constructors above make theirs, beside into.file in its own folder
    // (TemporaryPatternOf). A file there that is read-only (IsReadOnlyFile),
    // plain or behind a link, is never replaced nor made writable: EACCES.
    // No file (ENOENT) for a link whose file cannot be reached. When the
    // name asked was a link at a name of ours (into.why.asked(), a reason
    // other than the user's naming), the temporary file lies in
    // the folder of the link's file, which no tidy of ours looks into: a
    // record of it is held beside the name asked (TemporaryPatternOf of
    // it, starting with kElsewhereRecordMark, then ElsewhereRecordOf the
    // temporary file), which goes once the file is in place or removed.
    // Should the process die meanwhile, the tidy of the link's folder
    // (RemoveUnheld) removes the temporary file the record names, and only
    // that very file, then the record. A record that cannot be made (the
    // link's folder is read-only, or its file system gives no birth time to
    // prove the file by) does not stop the write; the temporary file then
    // stays should the process die. fd() is -1 and error() the failure's
    // errno when no file could be made.
    HeldFile(const Replacement& into, std::nothrow_t);
    // Removes the name (unless it was let go) while the lock is still held,
    // then closes the file.
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    int fd() const { return fd_; }
    int error() const { return error_; }
    // The file system's spelling of the file's path; for a file made in a
    // folder descriptor, its name in that folder.
    const std::string& path() const { return path_; }
    // The name no longer leads to this file (it was renamed): the destructor
    // leaves it alone. The lock is kept until the file is closed.
    void LetNameGo() { path_.clear(); }
    // Gives the whole file its final name: renames it over target (the file
    // system's spelling), replacing what is there for the reason why
    // (platform/Removal.h), after waiting until the disk holds the file when
    // waitForDisk. For a file made in a folder descriptor, target is a name
    // in that folder. Answers 0 or the failure's errno; once renamed, the
    // name is let go.
    int PutInPlace(const std::string& target, bool waitForDisk, const ReplaceReason& why);
    // Gives the whole file the name target, which was free when it was
    // chosen, without replacing anything that took it meanwhile
    // (PutHeldTemporaryUnderFreeName): EEXIST when something is named target
    // now, EOPNOTSUPP where the file system cannot refuse to replace. Waits
    // for the disk first when waitForDisk. For a file made in a folder
    // descriptor, target is a name in that folder. Answers 0 or the
    // failure's errno; once renamed, the name is let go.
    int TakeFreeName(const std::string& target, bool waitForDisk);

private:
    // Makes the file as the constructor of a name does.
    void Make(const std::string& name, Naming naming);
    // Writes what proves this file into record_, or lets record_ go when
    // nothing proves it (see the constructor for a Replacement).
    void Record();

    int folder_ = -1; // the folder descriptor the file was made in; -1: path_ is a path
    int fd_ = -1;
    int error_ = 0;
    std::string path_;
    // The record of this file beside the link that led to its folder; it
    // goes after this file's name.
    std::unique_ptr<HeldFile> record_;
};

// What a new whole version of the file at path (the file system's spelling)
// replaces, and for what reason. A link at path is written through: the new
// version is made beside the file the link leads to, in that file's own
// folder, and takes its place there, so the link stays and still leads to it;
// the reason is then proved on path (ReplaceReason::ReachedThrough). A link
// that leads to no file yet is written through alike, where the folder of
// the file it names is; one whose file cannot be reached gets no file ("").
// One rule for every file written whole, so no writer replaces a user's link
// with a plain file that the link's file no longer follows.
struct Replacement {
    std::string file; // the file system's spelling: where the new version goes; "" for none
    ReplaceReason why;
};
Replacement ReplacementOf(const std::string& path, const ReplaceReason& why);

// Writes the whole file at path (the file system's spelling; a link there is
// written through to its file, ReplacementOf), which may be replaced for the
// reason why (platform/ReplaceReason.h), through a held temporary file beside it,
// ".<name>.quirelle-tmp-" and six letters and digits: write fills the temporary
// file's descriptor and answers 0 or the errno of its failure (what it raises
// goes through, the temporary file removed). The file keeps the permissions
// of the one it replaces; a new one takes 0666 less the umask; a file there
// that may not be written is not replaced (EACCES), nor one that why does
// not prove may be (EPERM; through a link, the proof is made on path, which
// must still lead to the file). Answers 0 or the errno of the failure; on any
// failure the file at path is as it was and no temporary file is left.
int ReplaceThroughHeldFile(const std::string& path, const std::function<int(int fd)>& write, bool waitForDisk,
                           const ReplaceReason& why);

// True when a file is at path (the file system's spelling; through a link,
// the link's file) and it is read-only: no write permission in its mode (so
// also for root, whom the mode does not stop), or none for this process.
bool IsReadOnlyFile(const std::string& path);

// How a record of a temporary file made in another folder begins
// (HeldFile's constructor for a Replacement).
constexpr std::string_view kElsewhereRecordMark = "quirelle temporary elsewhere\n";
// What such a record holds after its mark, of the temporary file at path
// (the file system's spelling), open at fd: the path, then what proves the
// very file, its device and inode and its birth time. A file that takes a
// dead temporary file's name and its freed inode number is born later, so a
// tidy that finds the record's text differ from this file's leaves it. ""
// when the file system gives no birth time: nothing can prove the file then.
std::string ElsewhereRecordOf(const std::string& path, int fd);

// The permissions open() gives a new file: 0666 less the process's umask.
unsigned NewFileMode();
// The mode a file written over file takes: that file's own, or a new file's
// when there is none.
mode_t ReplacedFileMode(const std::string& file);

// The marker every temporary file and folder of this scheme carries, at the
// end of a hidden name, followed by six letters and digits.
constexpr std::string_view kTemporaryMarker = ".quirelle-tmp-";

// mkstemp's pattern for a temporary file beside path that becomes path:
// ".<name>.quirelle-tmp-XXXXXX" in path's folder.
std::string TemporaryPatternOf(const std::string& path);

// mkstemp's (or mkdtemp's) pattern for a temporary file or folder in folder
// that has no final name there: "<folder>/.quirelle-tmp-XXXXXX".
std::string TemporaryPatternIn(const std::string& folder);

// The final name (no folder) of a temporary file named name beside it
// (TemporaryPatternOf): name less its leading "." and its marker and random
// part; "" when name is not of that form.
std::string FinalNameOfTemporary(const std::string& name);

// True when name (no folder) is the form a temporary file beside its final
// name finalName has (TemporaryPatternOf): ".", finalName, ".quirelle-tmp-"
// and six letters and digits.
bool IsTemporaryOf(const std::string& name, const std::string& finalName);

// True for a name (no folder) of exactly ".quirelle-tmp-" and six letters and
// digits: a temporary file or folder with no final name (TemporaryPatternIn).
bool IsQuirelleTemporary(const std::string& name);
// The folder holding file when that folder's name is of our marked form, a
// folder of ours; empty otherwise.
FsPath OwnFolderHolding(const FsPath& file);

// True for a name (no folder) that carries our marker as a temporary file of
// this scheme does: a leading "." and a name ending in ".quirelle-tmp-" and
// six letters and digits (either form above).
bool CarriesTemporaryMarker(const std::string& name);

// A file that a reader holds while it uses it: a shared lock on an open
// descriptor of it, so that RemoveUnheld leaves the file alone for as long as
// any reader that holds it lives. Several readers may hold one file.
class ReadingHold {
public:
    ReadingHold() = default;
    ~ReadingHold() { Release(); }
    ReadingHold(const ReadingHold&) = delete;
    ReadingHold& operator=(const ReadingHold&) = delete;

    // Holds the regular file at path (the file system's spelling), letting go
    // of what was held before. False, holding nothing, when no regular file
    // is there, a cleaner is removing it, or the name led to another file by
    // the time the lock was taken.
    bool Take(const std::string& path);
    // The same for the folder of ours at path (MakeHeldFolder): a folder, not
    // reached through a link, whose name is of our marked form.
    bool TakeFolder(const FsPath& path);
    void Release();
    // The descriptor of what is held, -1 for nothing: a folder's files are
    // made and read through it, never through the folder's name again.
    int fd() const { return fd_; }
    // Holds what other held, which holds nothing from then on; what this held
    // before is let go.
    void TakeOver(ReadingHold& other);
    // Gives what is held the time of now as its last change, as a reader
    // does to the folder of the book it opens: a tidy that cannot ask the
    // folder's own reader judges it by that time. False when nothing is held
    // or the time cannot be set.
    bool MarkUsedNow();
    // The path that reaches the entry name inside the folder held, through
    // the held descriptor and never through the folder's name again (a
    // folder swapped for a link meanwhile leads nowhere else): for the
    // program's file functions, which take code-page text, so name is
    // code-page text and so is the path. Its folder part,
    // "/proc/self/fd/<n>/", is spelt alike on both sides: the name is
    // converted once, where the path reaches the system. "" when nothing is
    // held or the system offers no such path (no /proc).
    std::string PathThrough(const std::string& name) const;
    // A name on the file system's side is never put into such a path.
    std::string PathThrough(const FsPath& name) const = delete;

private:
    // Holds the regular file (or, with folder, the folder) at path.
    bool Hold(const std::string& path, bool folder);

    int fd_ = -1;
};

// The file path (the file system's spelling) leads to: through a link (and
// the links it leads to), the file the last one names, as an absolute path,
// also when no file is there yet, where its folder is; the path itself for
// anything but a link. "" for a link whose file cannot be reached: its
// folder is not there, the links go round, or one cannot be read.
std::string FileBehindLink(const std::string& path);
// The folder a file written at path (the file system's spelling; through a
// link, the file the last link names) would go into, when no folder is there
// to take it: that folder as the links name it. "" when a file is at path,
// the folder is there, or the links go round or cannot be read.
std::string MissingFolderOf(const std::string& path);

// A new folder of ours in parent (the file system's spelling): mkdtemp's
// ".quirelle-tmp-XXXXXX" (readable by its owner only), held by hold from the
// moment it is made (TakeFolder), before anything is written into it.
// Answers its path, or "" with errno telling why no folder could be made.
std::string MakeHeldFolder(const std::string& parent, ReadingHold& hold);

// True when name ends in six letters and digits from position from on, as
// the names mkstemp makes from its six "X" do.
bool EndsInRandomPart(const std::string& name, size_t from);

} // namespace rt
