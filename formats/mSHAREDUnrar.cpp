/*
 * Lists and extracts rar members through rt::archive and turns its Status into the rar reader's
 * numbers. ReadRarContents lists file members and honours cancelRequest. UnrarSpecificFile lists
 * the archive again without cancelRequest, picks one member index by three ever looser name
 * matches, and extracts only that index under the book limits. Both do their work inside
 * rt::Guard, with result set beforehand to the value a caller gets if the body does not finish.
 */
#include "formats/mSHAREDUnrar.h"

#include "core/cSharedLogging.h"
#include "core/cSharedText.h"
#include "files/cSharedFileSubs.h"
#include "platform/Archive.h"
#include "platform/Guard.h"

namespace mSHAREDUnrar {
namespace {

// The rar reader's number for an operation its caller ended.
constexpr long kCancelled = 21;

// TooLarge, WriteFailed and DiskFull all map to 19.
long RarResult(rt::archive::Status status)
{
    using rt::archive::Status;
    switch (status) {
    case Status::Ok: return 0;
    case Status::Damaged: return 12;
    case Status::OpenFailed: return 13;
    case Status::Refused: return 16;
    case Status::TooLarge:
    case Status::WriteFailed:
    case Status::DiskFull: return 19;
    case Status::Encrypted: return 22;
    case Status::Cancelled: return kCancelled;
    }
    // A value outside the listed enumerators ends here and counts as damaged (12).
    return 12;
}

bool SameMemberName(const std::string& first, const std::string& second)
{
    return cSharedText::Instance().StringsEqual(first, second);
}

} // namespace

long ReadRarContents(const std::string& archivePath, rt::Collection<std::string>& names,
                     const CancelRequestHandler& cancelRequest)
{
    // A missing file returns 13 before any listing, so nothing is added and nothing is logged.
    if (!cSharedFileSubs::Instance().FileExists(archivePath))
        return RarResult(rt::archive::Status::OpenFailed);
    long result = RarResult(rt::archive::Status::Damaged);
    rt::Guard("ReadRarContents", "", [&] {
        const rt::archive::Listing listing = rt::archive::List(archivePath, rt::archive::AskingCancel(cancelRequest));
        // The log gets 0 whenever the archive opened, even if the listing later broke: a damaged
        // archive logs "OPEN: 0" but returns 12.
        const bool opened = listing.status != rt::archive::Status::OpenFailed;
        cSharedLogging::Instance().LogEvent("OPEN: " + std::to_string(opened ? 0 : RarResult(listing.status)));
        for (const rt::archive::Member& m : listing.members)
            if (!m.folder)
                names.Add(m.name);
        // Cancellation outranks the listing's status, so a stopped listing always returns 21.
        result = listing.stopped ? kCancelled : RarResult(listing.status);
    });
    return result;
}

long UnrarSpecificFile(const std::string& archivePath, const std::string& folder,
                       const std::string& memberName, const CancelRequestHandler& cancelRequest,
                       rt::archive::Status* status, rt::archive::Placement* placed, int folderFd,
                       const std::string& copyName)
{
    long result = 0;
    rt::archive::Status ended = rt::archive::Status::Ok;
    rt::Guard("sub UnrarSpecificFile", "", [&] {
        const rt::archive::Listing listing = rt::archive::List(archivePath);
        // Only an open failure ends here; any other listing status still lets the search run over
        // the members that were read.
        if (listing.status == rt::archive::Status::OpenFailed) {
            ended = listing.status;
            result = RarResult(ended);
            return;
        }
        // The whole stored name as listed, then as the picker of earlier
        // builds handed it back: its case aside, or the file name alone.
        long chosen = -1;
        for (size_t i = 0; i < listing.members.size() && chosen < 0; ++i)
            if (!listing.members[i].folder && listing.members[i].name == memberName)
                chosen = static_cast<long>(i);
        for (size_t i = 0; i < listing.members.size() && chosen < 0; ++i)
            if (!listing.members[i].folder && SameMemberName(listing.members[i].name, memberName))
                chosen = static_cast<long>(i);
        // For example, memberName "book.txt" matches a stored "novels/book.txt" only here, and
        // only when no earlier pass matched.
        for (size_t i = 0; i < listing.members.size() && chosen < 0; ++i)
            if (!listing.members[i].folder &&
                SameMemberName(rt::archive::FilePart(listing.members[i].name), memberName))
                chosen = static_cast<long>(i);
        // With no match, result stays 0, status receives Ok and placed is left untouched.
        if (chosen < 0)
            return;
        rt::archive::ExtractOptions options;
        options.firstOnly = true;
        // In the folder of ours the caller holds, the member replaces an
        // earlier copy of it there, once it is whole; elsewhere it takes
        // its name only while that is free.
        options.overwrite = folderFd >= 0;
        options.limits = rt::archive::BookLimits();
        options.folderFd = folderFd;
        options.copyName = copyName;
        options.keepGoing = rt::archive::AskingCancel(cancelRequest);
        // Selects by index, not by name, so among several members of one name only the chosen one
        // is written.
        options.wanted = [chosen](const rt::archive::Member&, size_t index) {
            return static_cast<long>(index) == chosen;
        };
        const rt::archive::ExtractResult extracted = rt::archive::Extract(archivePath, folder, options);
        // If Extract never reached the chosen index, the result is damaged (12).
        ended = extracted.matched ? extracted.status : rt::archive::Status::Damaged;
        if (placed)
            *placed = extracted.placed;
        result = RarResult(ended);
    });
    if (status)
        *status = ended;
    return result;
}

} // namespace mSHAREDUnrar
