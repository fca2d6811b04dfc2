#include "reader/ArchiveBooks.h"

#include <algorithm>

#include "files/cSharedFileSubs.h"
#include "formats/mSHAREDUnrar.h"
#include "formats/mSHAREDUnzip2.h"
#include "platform/Cp1252.h"
#include "reader/BookLoader.h"
#include "reader/BookPattern.h"

namespace reader {

long ListArchiveMembers(const std::string& archivePath, rt::Collection<std::string>& members,
                        const rt::archive::CancelRequest& cancelRequest)
{
    return ArchiveKind(archivePath) == "zip"
               ? mSHAREDUnzip2::ListZipContents(archivePath, members, cancelRequest, true)
               : mSHAREDUnrar::ReadRarContents(archivePath, members, cancelRequest);
}

bool IsBookMember(const std::string& member)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    return InBookPattern(cp1252::ToUpper(files.ExtOnly(files.FileOnly(member))));
}

std::optional<std::vector<std::string>> BooksInArchive(const std::string& archivePath)
{
    if (ArchiveKind(archivePath).empty()) return std::nullopt;
    rt::Collection<std::string> members;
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
    return std::count_if(books.begin(), books.end(), [&](const std::string& book) {
               return cp1252::EqualsNoCase(files.FileOnly(book), name);
           }) <= 1;
}

} // namespace reader
