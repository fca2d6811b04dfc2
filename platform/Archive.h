#pragma once
// Zip and rar archives, read through libarchive: list the members, extract the
// chosen ones into a folder. Extraction never writes outside the folder it is
// given: members with absolute names, ".." steps, links or special kinds are
// refused and logged; a member larger than the size limit is refused (also when
// its declared size lies); encrypted members fail cleanly. Every member is
// written to a temporary file beside its target and renamed into place only
// when it is complete, replacing what is there only when the caller says the
// folder's files are our own copies (ExtractOptions::overwrite).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt::archive {

struct Member {
    // The stored name as code-page text, '/' between folders; letters the
    // code page lacks spelt out (cp1252::SpeltName, cp1252::SpeltCodePage).
    std::string name;
    long long size = -1;  // size as the archive declares it, -1 when it does not
    long long packedSize = -1; // bytes the contents take in the archive, -1 when unknown
    long long crc = -1;   // CRC-32 of the contents as the archive stores it, -1 when unknown
    double date = 0;      // modification time as a date value
    std::string method;   // the reader's name for the format and method
    bool encrypted = false;
    bool folder = false;
    bool link = false;    // a symbolic or hard link
};

enum class Status {
    Ok,
    OpenFailed,  // missing file, or not an archive this reader knows
    Damaged,     // the archive broke off while being read
    Encrypted,   // a chosen member is encrypted; no password is asked for
    Refused,     // a chosen member would land outside the folder, or is a link
    TooLarge,    // a chosen member is above the size limit
    WriteFailed, // the folder or a file in it could not be written
    DiskFull,    // the disk took no more of a member: it is full, or the user's share of it is used up
    Cancelled,   // the caller's keepGoing ended the work
};

struct Listing {
    Status status = Status::Ok;
    std::vector<Member> members; // in archive order, folders and links included
    bool stopped = false;        // the caller's keepGoing ended the listing early
};

// Asked with the member at hand: by List after each member it has read, and
// by Extract and StreamMember each time another kBytesBetweenAsks of a member
// have come out; false ends the work there. A caller that lets window
// messages run from it keeps its window answering while a long archive is
// read or a large member unpacked, and can end either at a close.
using KeepGoing = std::function<bool(const Member& member)>;
constexpr long long kBytesBetweenAsks = 256 * 1024;

// The archive modules' form of the question: raised with the member's stored
// name, setting cancel ends the work.
using CancelRequest = std::function<void(const std::string& member, bool& cancel)>;
// The question asked through handler (which must outlive the result); none
// when handler is empty.
KeepGoing AskingCancel(const CancelRequest& handler);

// Lists every member in archive order. A failure or a stop part way keeps the
// members read so far. Zip members also get their packed size and CRC from
// the zip's own directory.
Listing List(const std::string& archivePath, const KeepGoing& keepGoing = {});

// Size limits against archive bombs: bytes per member and per call, counted
// as they come out (a declared size may lie). With a ratio, a member that has
// written more than ratioFrom bytes may unpack to at most ratio times the
// bytes it took from the archive (0: no ratio limit; the members of a solid
// rar legitimately exceed any ratio).
struct Limits {
    long long memberBytes = 512LL * 1024 * 1024;
    long long totalBytes = 2048LL * 1024 * 1024;
    long long ratio = 0;
    long long ratioFrom = 1024 * 1024;
};

// What a book taken from an archive may unpack to, on every code path that
// opens or fetches one: 64 MiB a member and 256 MiB in all, counted as the
// bytes come out, which bounds what any archive bomb can write. Books are a
// few MB of text. There is no ratio limit: a text opens from an archive
// whenever it is within the member bound, however tightly it packs (a text
// that repeats itself packs past 200 to 1, and so do the members of a solid
// rar), as it opens from disk. A book fetched from an address is held to the
// member bound too. The refusals name the bound (SizeText).
Limits BookLimits();
void SetBookLimits(const Limits& limits); // tests lower them

// A size as the messages give a limit: whole megabytes from one megabyte on,
// else whole kilobytes from one kilobyte on, else bytes ("64 MB", "512 KB").
std::string SizeText(long long bytes);

struct ExtractOptions {
    // Keep the stored folders below the destination; otherwise every member
    // lands directly in it under its file name alone.
    bool keepFolders = false;
    // A member takes its name over what is there: only for a folder of ours,
    // whose files are our own copies (the reader's copy of a member in Temp),
    // and only where that folder carries our record naming the member
    // (platform/OwnedFolders.h): elsewhere the member is refused (the
    // replacement proves its reason, platform/Removal.h).
    // Off, a member whose name something already holds, or takes while the
    // member is written, is skipped (logged) and what is there stays.
    bool overwrite = false;
    // When >= 0, an open descriptor (O_DIRECTORY) of the destination folder
    // that the caller holds: every folder, temporary file and rename is made
    // relative to it, never through the folder's name again, so a folder
    // swapped for a link meanwhile is not written through. The folder path
    // then serves the messages, the log and the placement's path alone. The
    // descriptor stays the caller's to close.
    int folderFd = -1;
    // Which members to extract (by member and its 0-based archive position);
    // none given means every member.
    std::function<bool(const Member&, size_t index)> wanted;
    // Stop after the first member that was wanted.
    bool firstOnly = false;
    // The file name (code-page text) the member wanted is written under in
    // place of its own: a copy of ours whose name need not be the member's.
    // Only without keepFolders, for one member wanted; "" for its own name.
    std::string copyName;
    // This call's limits in place of CurrentLimits().
    std::optional<Limits> limits;
    // Asked while a member is written; false removes what was written of it
    // and ends the call with Cancelled.
    KeepGoing keepGoing;
};

// Where an extracted member went (the file system's spelling).
struct Placement {
    std::string path;
};

struct ExtractResult {
    Status status = Status::Ok; // the first failure, or Ok
    int extracted = 0;          // members written
    int matched = 0;            // members that were wanted
    Placement placed; // of the last member written
};

// Extracts into folder (created when missing, unless options.folderFd holds
// it; never a link). Goes on past a refused or failed member to the next one;
// the result names the first failure. Each member is written to a held
// temporary file (".quirelle-tmp-" and six letters and digits:
// platform/HeldFiles.h) in its folder and named only when whole; first the
// temporary files of that form that their process left in folder when it
// died go.
ExtractResult Extract(const std::string& archivePath, const std::string& folder,
                      const ExtractOptions& options);

// Reads the first member stored under memberName (exact) into memory, at most
// maxBytes of it; a larger member, a folder, a link, an encrypted member or a
// damaged archive give false. Nothing is written to disk.
bool ReadMember(const std::string& archivePath, const std::string& memberName, long long maxBytes,
                std::string& bytes);

// Takes a member's bytes block by block; false when they cannot be kept.
using Sink = std::function<bool(const char* bytes, size_t size)>;

// Hands the member at 0-based archive position index (as List counts) to sink
// block by block, within limits (its own bytes, the total and the ratio; the
// bytes that come out count). Ok when all of it went to sink; otherwise
// OpenFailed, Refused (a folder, link or special file), Encrypted, Damaged
// (also: no member at index), TooLarge, WriteFailed when sink returned false
// (the sink's caller knows whether for want of room: WriteFailure),
// or Cancelled when keepGoing did. Extract writes its members through the
// same pour. The blocks are the reader's own: memory stays small whatever the
// size.
Status StreamMember(const std::string& archivePath, size_t index, const Limits& limits, const Sink& sink,
                    const KeepGoing& keepGoing = {});

// The status of a member whose writing failed with errno err: DiskFull when
// the disk had no room for it (rt::OutOfRoom), WriteFailed otherwise.
Status WriteFailure(int err);

// The file part of a stored name ('/' and '\' both separate).
std::string FilePart(const std::string& storedName);

Limits CurrentLimits();
void SetLimits(const Limits& limits); // tests lower them

} // namespace rt::archive
