#pragma once
// The one code path by which a book reaches the reader window: archive
// members are extracted, the file is converted by the one book load of
// formats/ (bookloaders::LoadBookFile), counted into the caption, given
// chapter breaks and its cover, recorded among the recent files, and
// paginated at its bookmark.
// The loader changes CurrentFile only to forget a book that is not there, or
// one that did not open while no other book is open; its failures reach the
// caller.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/BookLoaders.h"
#include "formats/LoadReport.h"
#include "platform/Archive.h"
#include "platform/FileReadAhead.h"
#include "reader/ArchiveBooks.h"
#include "reader/ReaderState.h"

namespace rt {
class ReadingHold;
}

namespace reader {

class IReaderWindow;

// The title line of the status window of a load.
inline constexpr const char* kProductTitle = "Quirelle - a reader that turns pages";

// The cover picture beside a book: its file name with ".jpg" for its
// extension, or added when it has none (a dot in a folder's name is no
// extension: my.books/story has my.books/story.jpg).
std::string CoverPicturePath(const std::string& book);

// "zip" or "rar" for the archive extensions (any case), else "".
std::string ArchiveKind(const std::string& path);

// The archive step: the path of the extracted member, under its own name
// (or, where the file system cannot take that name, a short name of ours with
// its extension: rt::MemberCopyName) in
// the folder of ours in the temporary folder that this data folder keeps for
// that member of that archive (platform/OwnedFolders.h: HeldFolderFor; the
// same path each time it is opened, the copy in it replaced once the new one
// is whole), held by memberHold, which the caller moves to the reader once
// the member's book replaced the open one; or "" when the
// load stops (an archive that cannot be read or is empty, Cancel, no book
// member, a member that could not be extracted, the window closing while the
// archive is listed or the member extracted). The listing lets the window's
// messages run every kMembersBetweenPumps members, the extraction every
// rt::archive::kBytesBetweenAsks bytes of the member. stopping, when given,
// runs before a message that tells why the load stops. A member whose place
// the bookmarks cannot tell from that of a book the archive holds before it
// (mSharedBookmarks::SharePlace) is refused with a message that names it and
// says why. opened, when given, receives the book picked (ArchiveBook).
std::string ArchiveMember(const std::string& archivePath, IReaderWindow& window, rt::ReadingHold& memberHold,
                          const std::function<void()>& stopping = {}, ArchiveBook* opened = nullptr);
// Lets go of the member's folder in the temporary folder that the reader
// holds while its book is open (its window has ended): a tidy may take it
// from then on, when nothing opens it again.
void ReleaseHeldMember();
inline constexpr size_t kMembersBetweenPumps = 500;
// Extraction wrappers, held to the book limits: true when the member is in
// folder under its name (placed, when given, tells where; folderFd, when not
// -1, is the folder's descriptor that the caller holds, written through;
// copyName, when given, the name the copy takes there in place of the
// member's own). A member that
// could not be extracted is said once, in a message that tells why, after
// beforeTelling when given; one that cancelRequest ended is not.
bool UnzipFile(const std::string& archive, const std::string& folder, const std::string& member,
               const rt::archive::CancelRequest& cancelRequest = {}, rt::archive::Placement* placed = nullptr,
               const std::function<void()>& beforeTelling = {}, int folderFd = -1,
               const std::string& copyName = {});
bool UnrarFile(const std::string& archive, const std::string& folder, const std::string& member,
               const rt::archive::CancelRequest& cancelRequest = {}, rt::archive::Placement* placed = nullptr,
               const std::function<void()>& beforeTelling = {}, int folderFd = -1,
               const std::string& copyName = {});
// The message for a member that was not extracted, by how its extraction
// ended: the member named in its archive (MemberInArchive), folder the one
// it was to be written to.
std::string MemberNotOpened(const std::string& member, const std::string& archive, const std::string& folder,
                            rt::archive::Status status);

// The first look's text of a plain-text book: the beginning its loader told
// (the reformatted text's first piece) with the chapter breaks the whole book
// will have. The breaks go into a book that never names "project gutenberg";
// that is decided on the whole reformatted text, not made yet, so the text as
// read (whole) decides it here: it names it, or names no "gutenberg" at all.
// None when it cannot tell and breaks would change the beginning.
std::optional<std::string> FirstLookText(const std::string& beginning, const bookloaders::WholeText& whole);

// The read ahead of a book file's bytes (rt::FileReadAhead), with what the
// check of the file's bytes against the format its extension names found
// (bookloaders::ContentFits) once it is made: the load of that file then
// does not read it to check it again.
struct BookRead {
    BookRead(rt::FileReadAhead bytes = {}) : Bytes(std::move(bytes)) {}
    rt::FileReadAhead Bytes;
    // The file checked ("" for none) and whether its bytes are of its format.
    std::string Checked;
    bool Fits = false;
    // The check's answer for file, when it was made for that file.
    std::optional<bool> FitsFor(const std::string& file) const
    {
        return !Checked.empty() && Checked == file ? std::optional<bool>(Fits) : std::nullopt;
    }
};

// Starts reading the bytes of the book the command line names (ReadBookAhead),
// when it is no archive, holds at least kLeastBookReadAhead bytes and no page
// of it is kept (KeptReadingPage.h): the read for the start's load
// (frmMain::SetStartBookRead), none otherwise.
BookRead ReadStartBookAhead(const std::string& commandLine);
inline constexpr long long kLeastBookReadAhead = 1024 * 1024;
// A book file of at least kLeastBookReadAhead bytes: its bytes are read ahead
// of its load.
bool IsLargeBookFile(const std::string& file);
// Starts the read ahead of a book file's bytes (rt::FileReadAhead), with the
// capacity behind them that its loader asks for, once its bytes are checked
// against its format (fits: the check's answer when it is made already);
// none for a file whose bytes are not of the format its extension names (its
// load stops at that check), nor for one its loader refuses from its head
// (bookloaders::RefusedAtItsHead).
BookRead ReadBookAhead(const std::string& file, std::optional<bool> fits = {});

// Tells the user that the book at path is not there.
void TellBookMissing(const std::string& path);
// How a message names an archive's member: its file name "in" the archive.
std::string MemberInArchive(const std::string& member, const std::string& archive);

// What the reader's loads report (formats/LoadReport.h): their status lines
// go to the status window, which paints between their steps.
bookloaders::LoadReport StatusWindowReport();

// Loads the book, reporting as StatusWindowReport says; returns when
// pagination has ended or the load stopped. The folder of a Palm database
// book whose head the load read (bookloaders::LoadedBook::BookFolder) becomes
// the default folder for the next book, whether the book opens or not.
// A book that is not there is said, closes the book that was open and is no
// longer the current file. readAhead: the read of the file's bytes the caller
// started (the start's); without one, a large book's read starts here. The
// load owns the read: its loader takes the bytes, and every way out of the
// load before that (a file missing or refused, an archive, a failure)
// cancels it. The file's bytes are checked against its format once a load
// (not again when the read's check was made for it). A file refused at that
// check or by its loader (bookloaders::BookRefused) is said once; the book
// that was open stays open and current, whole (its pictures, its cover, its
// cached pages), and nothing is recorded for the refused file. A load that
// stops early gives that book back before it tells why, and tells nothing
// once a quit was taken. A quit or close taken while the load lets messages
// run ends the load at its next piece, quietly, with no book opened.
void LoadFile(ReaderState& state, IReaderWindow& window, std::string Filename, BookRead readAhead = {});

// The reading page of the load under way has reached the screen: logs
// "Reading page on screen after <n> ms" (since the load started), once a load.
void ReadingPageShown(ReaderState& state);


} // namespace reader
