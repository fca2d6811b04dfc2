#pragma once
// Listing and extracting members of rar archives.
#include <string>

#include "platform/Collection.h"

namespace mSHAREDUnrar {

// Appends the stored name (folder part included, '/' between folders) of every
// member in archive order; folder entries are left out. A missing file adds
// nothing and logs nothing; otherwise the open result is logged as "OPEN: "
// and the rar reader's number (0 when the archive opened).
void ReadRarContents(const std::string& archivePath, rt::Collection<std::string>& names);

// Extracts the first member whose stored name equals memberName (ignoring case
// and trailing blanks), or, when none does, the first whose file name does, so
// that a member inside a folder is found by the name the picker shows. It is
// written into folder under its file name alone. 0 for success and when no
// member matched; otherwise the rar reader's number: 13 not a rar archive,
// 12 damaged, 16 a member refused (unsafe name or link), 19 too large or not
// writable, 22 encrypted.
long UnrarSpecificFile(const std::string& archivePath, const std::string& folder,
                       const std::string& memberName);

} // namespace mSHAREDUnrar
