#pragma once
// The books an archive holds: its members whose extension the book pattern
// holds (reader/BookPattern.h), as the archive step tells a member the user
// may open from one that only shows grey in the pick window. A member is
// known by its whole name as the archive lists it, folders inside the
// archive included (a/book.txt and b/book.txt are two books).
#include <optional>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/Collection.h"
#include "platform/OwnedFolders.h"

namespace reader {

// A book of an archive, as the step that opens it learns it once: where the
// user picks the member, or where History (or the last book) opens the
// member's copy, whose folder's record names it. It travels with the open
// book; nothing later works it out again from a path or the disk.
struct ArchiveBook {
    // The archive, one spelling whatever link or relative path named it.
    std::string Archive;
    // The member's whole name as the archive lists it (folders inside the
    // archive included, letters the code page lacks spelt out); a record of
    // an earlier build may name it by its file name alone.
    std::string Member;
    // Only for reading the places earlier builds kept: the archive's books
    // as listed when the book was opened (none when it could not be read),
    // and the count an earlier build's record told (0 when none).
    std::optional<std::vector<std::string>> Books;
    int RecordBooks = 0;
};

// Adds the whole name of every member of the zip or rar archive at
// archivePath to members, in archive order (folders left out); the result as
// the archive's own listing gives it (0 when the whole archive was read).
long ListArchiveMembers(const std::string& archivePath, rt::Collection<std::string>& members,
                        const rt::archive::CancelRequest& cancelRequest = {});
// True when the member's name is of a book's kind.
bool IsBookMember(const std::string& member);
// The whole names of the books of the zip or rar archive at archivePath,
// listed afresh; none when it cannot be read whole.
std::optional<std::vector<std::string>> BooksInArchive(const std::string& archivePath);
// The books among an archive's members as its listing names them, in its order.
std::vector<std::string> BooksAmong(const rt::Collection<std::string>& members);
// True when at most one of books has member's file name (case aside): the
// file name names that one book alone. member is a book's whole name, or its
// file name alone.
bool FileNameNamesItAlone(const std::vector<std::string>& books, const std::string& member);
// The book of an archive whose member's copy is at copyPath, as the record of
// its folder of ours names it; none for any other path.
std::optional<ArchiveBook> BookOfMemberCopy(const std::string& copyPath);
// The book a folder's record names; none for a record that names no member
// of an archive.
std::optional<ArchiveBook> BookOfRecord(const std::optional<rt::FolderOwner>& owner);
// How History shows its entries, newest last as given: a member's copy by the
// member's file name, or by its whole name where another entry shows the
// same file name (as the member list shows members that share one); any
// other entry by its file name.
std::vector<std::string> HistoryRows(const std::vector<std::string>& paths);

} // namespace reader
