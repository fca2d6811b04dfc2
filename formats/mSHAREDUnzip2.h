#pragma once
// One-call zip operations for the rest of the suite.
#include <string>

#include "formats/cSHAREDUnzip2.h"
#include "platform/Collection.h"

namespace mSHAREDUnzip2 {

// Adds the file name (without folder) of every member, in archive order, to
// names under the key "I" and the member's number ("I1", "I2", ...). The result
// tells how the listing ended (cSHAREDUnzip2::Directory): 0 when the whole
// archive was read, otherwise the zip reader's number (9 for a missing file or
// one that is no zip archive, 80 when cancelRequest ended it); the names read
// before a break stay.
// With wholeNames, each member's whole stored name (folder, "/", file name)
// in place of its file name: what tells members in folders apart.
long ListZipContents(const std::string& archivePath, rt::Collection<std::string>& names,
                     const cSHAREDUnzip2::CancelRequestHandler& cancelRequest = {}, bool wholeNames = false);

// Extracts the last member whose whole stored name is memberName exactly
// (as ListZipContents gives it with wholeNames), or, when none is, the last
// whose file name equals memberName (ignoring case and trailing blanks), into
// folder, under its file name alone; creates the
// folder when missing. The
// member is a book to open: it is held to the book limits
// (rt::archive::BookLimits) and streamed to disk. 0 when nothing matched;
// otherwise the result of cSHAREDUnzip2::Unzip. cancelRequest is raised as a
// member is written (cancel ends the extraction, 80); status, when given,
// receives how the extraction ended, and placed where the last member went.
// folderFd, when not -1, is an open descriptor of folder that the caller
// holds: the member is written through it, never through the folder's name,
// and replaces an earlier copy of ours there once the new one is whole (the
// folder must carry our record for that member, platform/OwnedFolders.h).
// Without it, the member takes its name only while that is free. copyName,
// when given, is the file name the copy takes in folder in place of the
// member's own (a name of ours).
long UnzipSpecificFile(const std::string& archivePath, const std::string& folder,
                       const std::string& memberName, const cSHAREDUnzip2::CancelRequestHandler& cancelRequest = {},
                       rt::archive::Status* status = nullptr, rt::archive::Placement* placed = nullptr,
                       int folderFd = -1, const std::string& copyName = {});

} // namespace mSHAREDUnzip2
