/*
 * Keeps the file members of one zip archive in a 1-based table and extracts them through the
 * archive layer. Directory turns each listed member that is not a folder into an Entry. It splits
 * the stored name, stores negative sizes and CRCs as 0, and keeps the packed size only as a
 * percentage. Unzip rebuilds the stored names of the selected entries, and when any entry is
 * unselected it gives Extract a filter that matches members by the same rebuilt name. Zipfile
 * empties the table, so Directory follows it.
 */
#include "formats/cSHAREDUnzip2.h"

#include <cmath>
#include <set>

#include "platform/Archive.h"
#include "platform/RtError.h"

namespace {

// Splits a stored name at its last separator into folder and file name.
void SplitZipPath(const std::string& stored, std::string& folder, std::string& name)
{
    // The name ends at its first NUL, and backslashes count as separators. "docs\\a.txt" gives
    // folder "docs" and name "a.txt", "a.txt" gives an empty folder, and "docs/" gives an empty
    // name.
    std::string path = stored.substr(0, stored.find('\0'));
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = path.substr(0, cut);
        name = path.substr(cut + 1);
    }
}

// The packed size as a whole percentage of the member's size (half to
// even), so that the packed size comes back as factor x size / 100; 0 for an
// empty member or when the archive does not tell.
long CompressionFactor(long long size, long long packedSize)
{
    // A size of 0 would divide by zero, and a negative packed size means the archive does not
    // tell.
    if (size <= 0 || packedSize < 0)
        return 0;
    // In the default rounding mode nearbyint rounds halves to even: size 200 and packed 61 give
    // 30.5, and so 30.
    return static_cast<long>(std::nearbyint(static_cast<double>(packedSize) * 100.0 / static_cast<double>(size)));
}

// The zip reader's result when the user's side cancels.
constexpr int kCancelled = 80;

int ZipResult(rt::archive::Status status)
{
    using rt::archive::Status;
    switch (status) {
    case Status::Ok: return 0;
    case Status::Refused: return 1;
    case Status::Damaged: return 2;
    case Status::OpenFailed: return 9;
    case Status::TooLarge:
    case Status::WriteFailed:
    case Status::DiskFull: return 50;
    case Status::Encrypted: return 82;
    case Status::Cancelled: return kCancelled;
    }
    // A status outside the cases above counts as a damaged archive (2).
    return 2;
}

} // namespace

const cSHAREDUnzip2::Entry& cSHAREDUnzip2::At(long lIndex) const
{
    // On an empty table every index raises the subscript error.
    if (lIndex < 1 || lIndex > FileCount())
        rt::Raise(rt::errSubscript);
    return members_[static_cast<size_t>(lIndex - 1)];
}

std::string cSHAREDUnzip2::Filename(long lIndex) const { return At(lIndex).name; }
std::string cSHAREDUnzip2::FileDirectory(long lIndex) const { return At(lIndex).folder; }
long long cSHAREDUnzip2::FileSize(long lIndex) const { return At(lIndex).size; }
long long cSHAREDUnzip2::FilePackedSize(long lIndex) const
{
    // Integer arithmetic drops the remainder: factor 33 and size 10 give 330 / 100 = 3, and factor
    // 30 and size 200 give 60.
    return At(lIndex).factor * At(lIndex).size / 100;
}
long cSHAREDUnzip2::FileCompressionRatio(long lIndex) const { return At(lIndex).factor; }
double cSHAREDUnzip2::FileDate(long lIndex) const { return At(lIndex).date; }
long cSHAREDUnzip2::FileCRC(long lIndex) const { return At(lIndex).crc; }
std::string cSHAREDUnzip2::FileCompressionMethod(long lIndex) const { return At(lIndex).method; }
bool cSHAREDUnzip2::FileEncrypted(long lIndex) const { return At(lIndex).encrypted; }
bool cSHAREDUnzip2::FileSelected(long lIndex) const { return At(lIndex).selected; }

void cSHAREDUnzip2::FileSelected(long lIndex, bool bState)
{
    // Called for its range check alone, so an index outside 1 to FileCount raises before anything
    // is written.
    At(lIndex);
    members_[static_cast<size_t>(lIndex - 1)].selected = bState;
}

void cSHAREDUnzip2::Zipfile(const std::string& sFIle)
{
    zipfile_ = sFIle;
    members_.clear();
}

std::string cSHAREDUnzip2::BuildZipName(const std::string& folder, const std::string& name)
{
    std::string full = folder.empty() ? name : folder + "/" + name;
    for (char& c : full)
        if (c == '\\')
            c = '/';
    return full;
}

void cSHAREDUnzip2::AddFileEntry(Entry entry)
{
    // Folder entries have no file part; they are not members of the table.
    if (entry.name.empty() || entry.name == std::string(1, '\0'))
        return;
    // Every entry enters the table selected, so an untouched table makes Unzip extract everything.
    entry.selected = true;
    members_.push_back(std::move(entry));
}

long cSHAREDUnzip2::Directory()
{
    const rt::archive::Listing listing = rt::archive::List(zipfile_, rt::archive::AskingCancel(CancelRequest));
    for (const rt::archive::Member& m : listing.members) {
        if (m.folder)
            continue;
        Entry entry;
        SplitZipPath(m.name, entry.folder, entry.name);
        // Negative sizes and CRCs from the listing are stored as 0.
        entry.size = m.size < 0 ? 0 : m.size;
        entry.factor = CompressionFactor(entry.size, m.packedSize);
        entry.crc = m.crc < 0 ? 0 : m.crc;
        entry.method = m.method;
        entry.date = m.date;
        entry.encrypted = m.encrypted;
        AddFileEntry(std::move(entry));
    }
    // A listing stopped through CancelRequest reports 80, whatever status the archive layer gave.
    return listing.stopped ? kCancelled : ZipResult(listing.status);
}

int cSHAREDUnzip2::Unzip()
{
    // Reset first, so that the early returns below leave UnzipStatus at Ok.
    unzipStatus_ = rt::archive::Status::Ok;
    if (zipfile_.empty())
        return 0;
    std::set<std::string> include;
    bool all = true;
    // all stays true only when no entry is unselected, and that includes an empty table. In that
    // case Extract gets no filter and takes every member.
    for (const Entry& e : members_) {
        if (e.selected)
            include.insert(BuildZipName(e.folder, e.name));
        else
            all = false;
    }
    if (!all && include.empty())
        return 0;

    rt::archive::ExtractOptions options;
    options.keepFolders = useFolderNames_;
    options.overwrite = overwriteExisting_;
    options.folderFd = unzipFolderFd_;
    options.copyName = copyName_;
    options.limits = limits_;
    options.keepGoing = rt::archive::AskingCancel(CancelRequest);
    // Members are matched by the name BuildZipName rebuilds from their split stored name, the same
    // way the set was filled. A stored "a\\b.txt" therefore meets the table's "a/b.txt", and
    // folder members are never taken.
    if (!all) {
        options.wanted = [&include](const rt::archive::Member& m, size_t) {
            std::string folder, name;
            SplitZipPath(m.name, folder, name);
            return !m.folder && include.count(BuildZipName(folder, name)) > 0;
        };
    }
    const rt::archive::ExtractResult extracted = rt::archive::Extract(zipfile_, unzipFolder_, options);
    // The status and placement are kept for UnzipStatus and Placed before the status becomes the
    // numeric result.
    unzipStatus_ = extracted.status;
    placed_ = extracted.placed;
    return ZipResult(unzipStatus_);
}
