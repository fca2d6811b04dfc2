#pragma once
// Listing and extracting members of rar archives.
#include <functional>
#include <string>

#include "platform/Archive.h"
#include "platform/Collection.h"

namespace mSHAREDUnrar {

// Asked after each member the listing reads, and each time another stretch of
// a member being extracted has been written (rt::archive::kBytesBetweenAsks),
// with its stored name; setting cancel ends the listing or the extraction there.
using CancelRequestHandler = rt::archive::CancelRequest;

// Appends the stored name (folder part included, '/' between folders) of every
// member in archive order; folder entries are left out. A missing file adds
// nothing and logs nothing; otherwise the open result is logged as "OPEN: "
// and the rar reader's number (0 when the archive opened). The result tells
// how the listing ended: 0 when the whole archive was read, otherwise the rar
// reader's number (13 for a missing file or one that is no rar archive, 12
// damaged, 22 an encrypted directory, 21 when cancelRequest ended it); the
// names read before a break stay.
long ReadRarContents(const std::string& archivePath, rt::Collection<std::string>& names,
                     const CancelRequestHandler& cancelRequest = {});

// Extracts the first member whose stored name is memberName exactly, or, when
// none is, the first whose stored name equals it ignoring case and trailing
// blanks, or else the first whose file name does. It is
// written into folder under its file name alone. The member is a
// book to open: it is held to the book limits (rt::archive::BookLimits) and
// streamed to disk. 0 for success and when no member matched; otherwise the
// rar reader's number: 13 not a rar archive, 12 damaged, 16 a member refused
// (unsafe name or link), 19 too large or not writable, 21 cancelled
// (cancelRequest), 22 encrypted. status, when given, receives how the
// extraction ended, and placed where the member went. folderFd, when not -1,
// is an open descriptor of folder that the caller holds: the member is
// written through it, never through the folder's name, and replaces an
// earlier copy of ours there (the folder must carry our record for that
// member, platform/OwnedFolders.h). Without it, the member takes its name
// only while that is free. copyName, when given, is the file name the copy
// takes in folder in place of the member's own (a name of ours).
long UnrarSpecificFile(const std::string& archivePath, const std::string& folder,
                       const std::string& memberName, const CancelRequestHandler& cancelRequest = {},
                       rt::archive::Status* status = nullptr, rt::archive::Placement* placed = nullptr,
                       int folderFd = -1, const std::string& copyName = {});

} // namespace mSHAREDUnrar
