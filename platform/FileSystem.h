#pragma once
// Plain file-system steps on code-page names, below every service that logs:
// they record nothing themselves. Failures that a caller must see are raised
// as runtime errors (76 path not found, 61 disk full, 70 permission denied, 75
// access error); queries answer false, -1 or nothing instead.
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Removal.h"
#include "platform/RtError.h"

namespace rt {

// --- names (both "/" and "\" separate folders) ----------------------------

// The name behind the last separator.
std::string FileOnly(const std::string& pathPlusFile);
// Everything up to and with the last separator; "./" when there is none.
std::string PathOnly(const std::string& pathPlusFile);
// Everything up to and with the last separator; "" when there is none.
std::string ExtractPath(const std::string& pathPlusFile);
// path with a "/" at its end (an empty path stays empty).
std::string AddSlashIfMissing(const std::string& path);
// The drive letter of "C:\..."; a name that starts with a separator whole.
std::string DriveOnly(const std::string& drivePlusFolder);

// The system's temporary folder, with a "/" at its end.
std::string SystemTempFolder();

// --- queries ----------------------------------------------------------------

// stat of a code-page name; false when it cannot be read.
bool StatPath(const std::string& name, struct stat& st);
bool FileExists(const std::string& name);
// A drive letter with ":" names a root that is taken as present.
bool FolderExists(const std::string& name);
// Bytes in the file; -1 when there is no such file.
long long FileLength(const std::string& name);

struct FolderEntry {
    std::string name;
    struct stat st {};
    bool folder = false;
};
// The entries of a folder (not "." and ".."), in name order without regard
// to case; links are described by what they point at. A missing or
// unreadable folder has none; names the code page cannot hold are passed over.
std::vector<FolderEntry> ReadFolder(const std::string& folder);
// True when the name's extension (the text after its last ".") occurs in
// extensions, without regard to case; an empty list lets every name pass.
bool ExtensionListed(const std::string& name, const std::string& extensions);

// --- changes ----------------------------------------------------------------

// True for the errno of a write that found no room: the disk is full, or the
// user's share of it is used up.
bool OutOfRoom(int err);
// The runtime failure raised for a failed system call: the runtime's number
// and description, and the errno it came from, which a caller that hands
// reasons on (a move's errno) keeps.
class SystemCallFailure : public RtError {
public:
    SystemCallFailure(int number, int err) : RtError(number), err_(err) {}
    int error() const noexcept { return err_; }

private:
    int err_;
};
// Raises the SystemCallFailure for a failed system call's errno: 76 path not
// found, 61 no room, 70 permission denied, 75 anything else.
[[noreturn]] void RaiseErrno(int err);
// Raises the runtime failure of a write that failed with err: 61 when it
// found no room (OutOfRoom), 75 for anything else.
[[noreturn]] void RaiseWriteFailure(int err);
// The whole file, bytes unchanged.
std::string ReadWholeFile(const std::string& name);
// The file's first bytes, at most maxBytes of them.
std::string ReadFileHead(const std::string& name, size_t maxBytes);
// Reads the file from its start a piece of at most pieceBytes at a time,
// handing each to take, until take answers false or the file ends: no more
// than one piece is held at once. Raises as ReadFileHead when it cannot be
// opened.
void ReadFileInPieces(const std::string& name, size_t pieceBytes,
                      const std::function<bool(std::string_view piece)>& take);
// What tells a file, as it stands, from another one or from itself changed:
// which file it is, its size and its times of change.
struct FileStamp {
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    long long Size = 0;
    long long Modified = 0; // nanoseconds
    long long Changed = 0;  // nanoseconds, its entry included (a rename, new rights)
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file the name leads to now; none when there is none.
std::optional<FileStamp> StampOf(const std::string& name);
// A regular file's whole bytes and the stamp they belong to; none when the
// name leads to no regular file, it cannot be read, or it changed while it
// was read. Touches no file number: any thread may call it.
struct StampedBytes {
    std::string Bytes;
    FileStamp Stamp;
};
// The bytes have capacity for at least extraCapacity more behind them. The
// read is given up (none) once stopped, asked before each piece, answers
// true.
std::optional<StampedBytes> ReadStampedFile(const std::string& name, size_t extraCapacity = 0,
                                            const std::function<bool()>& stopped = {});
// Writes all of bytes to an open file, resuming a write cut short: 0, or the
// failure (errno's, ENOSPC when the system takes no more).
int WriteWhole(int fd, std::string_view bytes);
// Writes text as the whole file (replacing it) or appends it.
void WriteWholeFile(const std::string& name, const std::string& text);
void AppendWholeFile(const std::string& name, const std::string& text);
// Writes text as the whole file name, which may be replaced for the reason
// why (platform/Removal.h), through a temporary file beside it,
// ".<name>.quirelle-tmp-" and six letters and digits, held by the writer while it
// is written and renamed over the old file once the disk holds it whole
// (platform/HeldFiles.h), so on any failure the old file stays as it was. A
// link is written through to its file; the file keeps the permissions of the
// one it replaces. Raises 70 when the folder refuses the temporary file or the
// file there may not be written, 61 when the text cannot all be written, 75
// otherwise.
void ReplaceWholeFile(const std::string& name, const std::string& text, const ReplaceReason& why);
// The same for a file of the program's own that it can make again and checks
// whole when it reads it (a record kept to save work): the file is renamed
// over the old one without waiting for the disk to hold it, so a crash soon
// after may leave it empty or cut short, never half the old one. Raises as
// ReplaceWholeFile.
void ReplaceRemakeableFile(const std::string& name, const std::string& text);
// Removes the temporary files of name that writes of it left when their
// process died: ".<name>.quirelle-tmp-" and six letters and digits beside it, held
// by no living writer. Only that marked form goes: the folder may be the
// user's, where "<name>." and other characters may be a file of the user's
// ("out.brn.backup", "out.brn.quirelle-backup"). Answers how many went; never raises.
int RemoveDeadTemporariesOf(const std::string& name);
// Gives the owner write access; false when the name is no file or that failed.
bool MakeWritable(const std::string& name);
// Leaves the newest count records of folder (by modification time) and
// removes the older ones, and the temporary files of records that no living
// writer holds (".<name><suffix>.quirelle-tmp-" and six letters and digits). A
// record is a regular file whose name ends in suffix and whose bytes begin
// with magic, as we write them: any other file there is left alone.
void KeepNewestFiles(const std::string& folder, std::string_view suffix, size_t count, std::string_view magic);
// Removes every record of ours from folder: the files KeepNewestFiles counts
// (a regular file whose name ends in suffix and whose bytes begin with magic)
// and what writes of them left when their process died. Any other file
// there stays, and so does the folder. Raises the system's failure.
void RemoveRecords(const std::string& folder, std::string_view suffix, std::string_view magic);

// --- new files beside others, never replacing one ----------------------------

// folder + name when nothing of that name (no file, folder or link) is in
// folder, else the first free "<root> (2)<.ext>", "<root> (3)<.ext>", ...
std::string FreePathInFolder(const std::string& folder, const std::string& name);
// Gives something the first free form of name in folder: take(candidate)
// answers 0 once it has that name, else the errno of its no-replace rename.
// Should another file take the free name first (EEXIST), the next free one is
// tried, at most 100 in all. Answers the name taken and 0, or the last
// candidate and its error.
struct FreeNameTaken {
    std::string path;
    int error = 0;
};
FreeNameTaken TakeFreeNameInFolder(const std::string& folder, const std::string& name,
                                   const std::function<int(const std::string& candidate)>& take);
// The n-th form of name in a folder (base, ending in its separator): the
// name itself for 1, else "<root> (n)<.ext>".
std::string NameInSeries(const std::string& base, const std::string& name, int n);
// The first of name's forms in folder before the first free one (name,
// "<root> (2)<.ext>", ...) that is a file holding exactly bytes; "" when none
// is: what WriteNewFile would write is already there.
std::string FileHoldingInSeries(const std::string& folder, const std::string& name, std::string_view bytes);
// Writes bytes as a new file in folder under the first free form of name: a
// temporary file beside it (".quirelle-tmp-" and six letters and digits, held
// by the writer: platform/HeldFiles.h), written whole and flushed to the
// disk, is renamed to that name without replacing anything (should another
// file take the name first, the next free one is tried). Returns the full
// path written; "" when nothing was written, with errno EOPNOTSUPP when the
// file system cannot rename without replacing (platform/Removal.h).
std::string WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes);
// The same with the contents written by writeContents into the open file
// descriptor of the temporary file; when it answers false nothing is named
// (errno as the writer left it). A flush that fails leaves its errno too.
std::string WriteNewFile(const std::string& folder, const std::string& name,
                         const std::function<bool(int fd)>& writeContents);
// True for a name (no folder) of the form WriteNewFile's temporary files have.
bool IsNewFileTemporary(const std::string& name);
// Removes the temporary files that WriteNewFile calls in folder left when
// their process died; a write still running keeps its file. Answers how many
// went; never raises.
int RemoveDeadNewFiles(const std::string& folder);
// Removes the files in folder whose names carry our marker
// (CarriesTemporaryMarker, platform/HeldFiles.h) that no living process holds:
// what any write of ours left there when its process died. Only the marked
// forms go, so the folder may be the user's. Answers how many went; never
// raises.
int RemoveDeadMarkedFiles(const std::string& folder);

} // namespace rt
