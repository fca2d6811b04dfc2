#pragma once
// One-call zip operations for the rest of the suite.
#include <string>
#include <vector>

namespace mSHAREDUnzip2 {

// Appends the file name (without folder) of every member, in archive order, to
// names; the n-th name added is the member the listing calls "I" n. A missing
// or broken archive adds nothing; failures are ignored.
void ListZipContents(const std::string& archivePath, std::vector<std::string>& names);

// Extracts every member whose file name equals memberName (ignoring case and
// trailing blanks) into folder, under its file name alone, replacing what is
// there; creates the folder when missing. 0 when nothing matched; otherwise the
// result of cSHAREDUnzip2::Unzip.
long UnzipSpecificFile(const std::string& archivePath, const std::string& folder,
                       const std::string& memberName);

} // namespace mSHAREDUnzip2
