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

namespace reader {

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

} // namespace reader
