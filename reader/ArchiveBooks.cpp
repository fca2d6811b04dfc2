/*
 * Lists the members of zip and rar archives and picks out those whose extension marks them as
 * books. It also recovers which archive book a copied member belongs to from the record of the
 * folder holding the copy. HistoryRows uses that to show History entries by member name, falling
 * back to whole names where file names clash.
 */
#include "reader/ArchiveBooks.h"

#include <algorithm>
#include <unordered_map>

#include "files/cSharedFileSubs.h"
#include "formats/mSHAREDUnrar.h"
#include "formats/mSHAREDUnzip2.h"
#include "platform/Cp1252.h"
#include "platform/FsPath.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "reader/BookLoader.h"
#include "reader/BookPattern.h"

namespace reader {

long ListArchiveMembers(const std::string& archivePath, rt::Collection<std::string>& members,
                        const rt::archive::CancelRequest& cancelRequest)
{
    // Only a kind of "zip" goes to the zip reader; every other path is read as rar. BooksInArchive
    // rules out paths of no archive kind before calling this.
    return ArchiveKind(archivePath) == "zip"
               ? mSHAREDUnzip2::ListZipContents(archivePath, members, cancelRequest, true)
               : mSHAREDUnrar::ReadRarContents(archivePath, members, cancelRequest);
}

bool IsBookMember(const std::string& member)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    // The test uses the upper-cased extension of the file part alone, so folders inside the
    // archive play no part.
    return InBookPattern(cp1252::ToUpper(files.ExtOnly(files.FileOnly(member))));
}

std::optional<std::vector<std::string>> BooksInArchive(const std::string& archivePath)
{
    if (ArchiveKind(archivePath).empty()) return std::nullopt;
    rt::Collection<std::string> members;
    // A listing that did not read the whole archive gives none, rather than a partial list.
    if (ListArchiveMembers(archivePath, members) != 0) return std::nullopt;
    return BooksAmong(members);
}

std::vector<std::string> BooksAmong(const rt::Collection<std::string>& members)
{
    std::vector<std::string> books;
    for (const std::string& member : members)
        if (IsBookMember(member)) books.push_back(member);
    return books;
}

bool FileNameNamesItAlone(const std::vector<std::string>& books, const std::string& member)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string name = files.FileOnly(member);
    // The comparison ignores case, and member itself counts if it is in books. For example,
    // a/book.txt and b/book.txt give 2, so neither is named alone.
    return std::count_if(books.begin(), books.end(), [&](const std::string& book) {
               return cp1252::EqualsNoCase(files.FileOnly(book), name);
           }) <= 1;
}

std::optional<ArchiveBook> BookOfMemberCopy(const std::string& copyPath)
{
    // Only a folder of ours has a record: any other path is its own book.
    const rt::FsPath folder = rt::OwnFolderHolding(rt::FsPath::Of(copyPath));
    return BookOfRecord(folder.empty() ? std::nullopt : rt::ReadFolderOwner(folder.native()));
}

std::optional<ArchiveBook> BookOfRecord(const std::optional<rt::FolderOwner>& owner)
{
    if (!owner || owner->archive.empty() || owner->member.empty())
        return std::nullopt;
    // The record's count goes into RecordBooks, and Books stays none.
    return ArchiveBook{owner->archive, owner->member, std::nullopt, owner->books};
}

// Works in two passes. The first gathers each entry's file name and counts file names regardless
// of case. The second swaps a shared name for the whole name. A plain path's whole name is its
// file name, so two plain notes.txt entries stay as they are.
std::vector<std::string> HistoryRows(const std::vector<std::string>& paths)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    std::vector<std::string> names;
    std::vector<std::string> wholeNames;
    std::unordered_map<std::string, int> sharing;
    for (const std::string& path : paths) {
        const std::optional<ArchiveBook> book = BookOfMemberCopy(path);
        names.push_back(files.FileOnly(book ? book->Member : path));
        wholeNames.push_back(book ? book->Member : names.back());
        ++sharing[cp1252::ToUpper(names.back())];
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (sharing[cp1252::ToUpper(names[i])] > 1) names[i] = wholeNames[i];
    return names;
}

} // namespace reader
