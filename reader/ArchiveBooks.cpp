#include "reader/ArchiveBooks.h"

#include "files/cSharedFileSubs.h"
#include "formats/mSHAREDUnrar.h"
#include "formats/mSHAREDUnzip2.h"
#include "platform/Cp1252.h"
#include "reader/BookLoader.h"
#include "reader/BookPattern.h"

namespace reader {

int32_t BooksAmong(const rt::Collection<std::string>& members)
{
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    int32_t books = 0;
    for (const std::string& member : members)
        if (InBookPattern(cp1252::ToUpper(files.ExtOnly(files.FileOnly(member))))) ++books;
    return books;
}

int32_t BooksInArchive(const std::string& archivePath)
{
    const std::string kind = ArchiveKind(archivePath);
    if (kind.empty()) return 0;
    rt::Collection<std::string> members;
    const long result = kind == "zip" ? mSHAREDUnzip2::ListZipContents(archivePath, members)
                                      : mSHAREDUnrar::ReadRarContents(archivePath, members);
    return result == 0 ? BooksAmong(members) : 0;
}

} // namespace reader
