#include "formats/mSHAREDUnzip2.h"

#include "core/cSharedText.h"
#include "files/cSharedFileSubs.h"
#include "formats/cSHAREDUnzip2.h"
#include "platform/Guard.h"

namespace mSHAREDUnzip2 {

long ListZipContents(const std::string& archivePath, rt::Collection<std::string>& names,
                     const cSHAREDUnzip2::CancelRequestHandler& cancelRequest, bool wholeNames)
{
    long result = 2; // damaged, unless the listing says otherwise
    try {
        cSHAREDUnzip2 zip;
        zip.Zipfile(archivePath);
        zip.CancelRequest = cancelRequest;
        result = zip.Directory();
        for (long i = 1; i <= zip.FileCount(); ++i)
            names.Add(wholeNames ? cSHAREDUnzip2::BuildZipName(zip.FileDirectory(i), zip.Filename(i)) : zip.Filename(i),
                      "I" + std::to_string(i));
    } catch (...) {
        // A broken archive simply lists nothing more.
        if (result == 0)
            result = 2;
    }
    return result;
}

long UnzipSpecificFile(const std::string& archivePath, const std::string& folder,
                       const std::string& memberName, const cSHAREDUnzip2::CancelRequestHandler& cancelRequest,
                       rt::archive::Status* status, rt::archive::Placement* placed, int folderFd,
                       const std::string& copyName)
{
    const char* procedure = "sub UnzipSpecificFile";
    const char* module = "mSHAREDUnzip2";
    long result = 0;
    cSHAREDUnzip2 zip;
    bool any = false;
    std::string destination = folder;
    rt::Guard(procedure, module, [&] {
        destination = cSharedFileSubs::Instance().AddSlashIfMissing(folder);
        if (folderFd < 0) cSharedFileSubs::Instance().MkMissingDir(destination);
    });
    rt::Guard(procedure, module, [&] {
        zip.Zipfile(archivePath);
        zip.UnzipFolder(destination);
        zip.UnzipFolderFd(folderFd);
        zip.CopyName(copyName);
        // In the folder of ours the caller holds, the member replaces an
        // earlier copy of it there, once it is whole; elsewhere it takes
        // its name only while that is free.
        zip.OverwriteExisting(folderFd >= 0);
        zip.ExtractLimits(rt::archive::BookLimits());
        zip.Directory();
    });
    rt::Guard(procedure, module, [&] {
        // The member of that whole name; else, of several members of that
        // file name, the last one in the archive is the one written (earlier
        // builds wrote them all over one another).
        long last = 0;
        for (long i = 1; i <= zip.FileCount(); ++i)
            if (cSHAREDUnzip2::BuildZipName(zip.FileDirectory(i), zip.Filename(i)) == memberName)
                last = i;
        const bool whole = last != 0;
        for (long i = 1; i <= zip.FileCount() && !whole; ++i)
            if (cSharedText::Instance().StringsEqual(zip.Filename(i), memberName))
                last = i;
        for (long i = 1; i <= zip.FileCount(); ++i)
            zip.FileSelected(i, i == last);
        any = last != 0;
    });
    if (any) {
        zip.CancelRequest = cancelRequest;
        rt::Guard(procedure, module, [&] { result = zip.Unzip(); });
    }
    if (status)
        *status = zip.UnzipStatus();
    if (placed)
        *placed = zip.Placed();
    return result;
}

} // namespace mSHAREDUnzip2
