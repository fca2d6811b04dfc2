#include "platform/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Trail.h"
#include "platform/AppPaths.h"
#include "platform/ArchiveLibrary.h"
#include "platform/Cp1252.h"
#include "platform/DateValue.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/Removal.h"
#include "platform/UniqueFd.h"
#include "platform/ZipDirectory.h"

namespace rt::archive {
namespace {

Limits g_limits;
Limits g_bookLimits{64LL * 1024 * 1024, 256LL * 1024 * 1024}; // no ratio limit (BookLimits)

// The archive library, loaded on first use. Every reader starts in
// OpenReader, which makes sure it is there; past that it is.
const ArchiveLibrary& Lib() { return ArchiveLibrary::Get(); }

struct ReaderDeleter {
    void operator()(struct archive* a) const { Lib().read_free(a); }
};
using Reader = std::unique_ptr<struct archive, ReaderDeleter>;

void Log(const std::string& text)
{
    RecordInTrail(text, "Extract", "Archive");
}

Reader OpenReader(const std::string& archivePath)
{
    if (!Lib().loaded) {
        Log(Lib().failure);
        return nullptr;
    }
    Reader a(Lib().read_new());
    if (!a)
        return nullptr;
    Lib().read_support_format_zip(a.get());
    Lib().read_support_format_rar(a.get());
    Lib().read_support_format_rar5(a.get());
    if (Lib().read_open_filename(a.get(), NativePath(archivePath).c_str(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return a;
}

bool Ascii(const char* text)
{
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

std::string StoredName(struct archive_entry* e)
{
    // A name of plain ASCII reads the same in every character set: it is
    // taken as stored, without the reader's conversions (which cost more
    // than the rest of a member's listing).
    if (const char* raw = Lib().entry_pathname(e); raw && Ascii(raw))
        return cp1252::SpeltCodePage(raw);
    // Letters the code page lacks are spelt out (cp1252::SpeltName), so two
    // names stay two members.
    if (const char* utf8 = Lib().entry_pathname_utf8(e))
        return cp1252::SpeltName(utf8);
    // Names the reader cannot convert are taken byte for byte.
    const char* raw = Lib().entry_pathname(e);
    if (!raw)
        return {};
    return cp1252::LooksLikeUtf8(raw) ? cp1252::SpeltName(raw) : cp1252::SpeltCodePage(raw);
}

double DateOf(struct archive_entry* e)
{
    if (!Lib().entry_mtime_is_set(e))
        return 0;
    const time_t t = Lib().entry_mtime(e);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return 0;
    return MakeDate(DateParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                              local.tm_min, local.tm_sec});
}

Member Describe(struct archive* a, struct archive_entry* e)
{
    Member m;
    m.name = StoredName(e);
    m.size = Lib().entry_size_is_set(e) ? Lib().entry_size(e) : -1;
    m.date = DateOf(e);
    if (const char* format = Lib().format_name(a))
        m.method = format;
    m.encrypted = Lib().entry_is_encrypted(e) != 0;
    const auto type = Lib().entry_filetype(e);
    m.folder = type == AE_IFDIR;
    m.link = type == AE_IFLNK || Lib().entry_hardlink(e) != nullptr;
    return m;
}

// The steps of a stored name below the destination; nothing when the name
// would leave it (absolute, a drive, "..") or names nothing.
std::optional<std::vector<std::string>> SafeSteps(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return std::nullopt;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return std::nullopt;
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string step = name.substr(start, end - start);
        if (step == "..")
            return std::nullopt;
        if (!step.empty() && step != ".")
            steps.push_back(step);
        start = end + 1;
    }
    if (steps.empty())
        return std::nullopt;
    return steps;
}

bool IsRealFolder(const std::string& nativePath)
{
    struct stat st {};
    return lstat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder named step in the folder open at parent, opened (and made when
// missing) without following a link: a step that is a link or a file is
// refused, so nothing is followed out of the destination.
UniqueFd OpenFolderStep(int parent, const std::string& step)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, step.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT && ::mkdirat(parent, step.c_str(), 0755) == 0)
        fd = ::openat(parent, step.c_str(), kFlags);
    return UniqueFd(fd);
}

// A folder below the destination: its descriptor and its path (the file
// system's spelling) for messages and the placement.
struct Folder {
    UniqueFd fd;
    std::string path;
};

// Opens (or makes) the folders of the first count steps below the folder
// open at base, whose path is basePath; nothing when one cannot be.
std::optional<Folder> MakeFolders(int base, const std::string& basePath, const std::vector<std::string>& steps,
                                  size_t count)
{
    Folder folder{UniqueFd(::fcntl(base, F_DUPFD_CLOEXEC, 0)), basePath};
    if (folder.fd.get() < 0)
        return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
        const std::string step = NativePath(steps[i]);
        UniqueFd next = OpenFolderStep(folder.fd.get(), step);
        if (next.get() < 0)
            return std::nullopt;
        folder.fd = std::move(next);
        folder.path += "/" + step;
    }
    return folder;
}

// What the member being read may still unpack to: its own limit, what is
// left of the call's total and, once it is past ratioFrom, ratio times the
// archive bytes the reader has taken for it so far. Made when the member's
// header has been read, before any of its data.
class Budget {
public:
    Budget(struct archive* a, const Limits& limits, long long before)
        : a_(a), limits_(limits), before_(before), start_(Lib().filter_bytes(a, 0))
    {
    }

    bool Allows(long long memberBytes) const
    {
        if (memberBytes > limits_.memberBytes || OverTotal(memberBytes))
            return false;
        if (limits_.ratio <= 0 || memberBytes <= limits_.ratioFrom)
            return true;
        // The bytes the reader consumed, not the packed size the archive declares.
        const long long packed = std::max(1LL, static_cast<long long>(Lib().filter_bytes(a_, 0)) - start_);
        return (memberBytes - 1) / limits_.ratio < packed;
    }

    bool OverTotal(long long memberBytes) const { return before_ + memberBytes > limits_.totalBytes; }

private:
    struct archive* a_;
    Limits limits_;
    long long before_;
    long long start_;
};

const char* Reason(Status status)
{
    switch (status) {
    case Status::Refused: return "link or special file";
    case Status::Encrypted: return "encrypted";
    case Status::TooLarge: return "too large";
    case Status::Damaged: return "damaged";
    case Status::Cancelled: return "cancelled";
    case Status::DiskFull: return "no space left on the disk";
    default: return "cannot be written";
    }
}

// Why the member whose header was just read cannot be unpacked as it stands,
// with before bytes already unpacked in this call; Ok when it can.
Status Unfit(const Member& m, struct archive_entry* e, const Limits& limits, long long before)
{
    if (m.folder || m.link || Lib().entry_filetype(e) != AE_IFREG)
        return Status::Refused;
    if (m.encrypted || Lib().entry_is_data_encrypted(e))
        return Status::Encrypted;
    // A declared size over the limits is refused before any byte is read.
    if (m.size > limits.memberBytes || before + std::max(m.size, 0LL) > limits.totalBytes)
        return Status::TooLarge;
    return Status::Ok;
}

struct Poured {
    Status status = Status::Ok;
    long long bytes = 0; // what came out of the member
    bool fatal = false;  // the reader cannot go on to another member
};

// The one pour of a member's data, for Extract and StreamMember alike: the
// member m whose header was just read goes to sink block by block within
// budget, and keepGoing is asked after each kBytesBetweenAsks. The reader's
// own blocks go straight to sink, with no copy between; a block that starts
// past the bytes so far leaves a hole, poured as zeros; one that starts before
// them breaks the member.
Poured Pour(struct archive* a, struct archive_entry* e, const Member& m, const Budget& budget, const Sink& sink,
            const KeepGoing& keepGoing)
{
    static const char kZeros[64 * 1024] = {};
    Poured out;
    long long nextAsk = kBytesBetweenAsks;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = Lib().read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return out;
        if (r < ARCHIVE_OK || offset < out.bytes) {
            out.status = Lib().entry_is_data_encrypted(e) ? Status::Encrypted : Status::Damaged;
            out.fatal = r == ARCHIVE_FATAL;
            return out;
        }
        const long long end = offset + static_cast<long long>(size);
        // The declared size may lie: count what really comes out.
        if (!budget.Allows(end)) {
            out.status = Status::TooLarge;
            out.fatal = budget.OverTotal(end);
            return out;
        }
        for (long long hole = offset - out.bytes; hole > 0; hole -= static_cast<long long>(sizeof kZeros)) {
            if (!sink(kZeros, static_cast<size_t>(std::min<long long>(hole, sizeof kZeros)))) {
                out.status = Status::WriteFailed;
                return out;
            }
        }
        if (size > 0 && !sink(static_cast<const char*>(block), size)) {
            out.status = Status::WriteFailed;
            return out;
        }
        out.bytes = end;
        if (keepGoing && out.bytes >= nextAsk) {
            while (nextAsk <= out.bytes)
                nextAsk += kBytesBetweenAsks;
            if (!keepGoing(m)) {
                out.status = Status::Cancelled;
                out.fatal = true;
                return out;
            }
        }
    }
}

class Extraction {
public:
    // Writes below the folder open at base (basePath: its path, for messages
    // and the placement).
    Extraction(struct archive* a, int base, std::string basePath, const ExtractOptions& options)
        : a_(a), base_(base), basePath_(std::move(basePath)), options_(options),
          limits_(options.limits.value_or(g_limits))
    {
    }

    ExtractResult result;
    bool stop = false;

    void Member(const archive::Member& m, struct archive_entry* e)
    {
        if (m.link || (!m.folder && Lib().entry_filetype(e) != AE_IFREG)) {
            Refuse(m, Status::Refused);
            return;
        }
        const auto steps = SafeSteps(m.name);
        if (!steps) {
            Refuse(m, "name leaves the destination folder", Status::Refused);
            return;
        }
        if (m.folder) {
            if (options_.keepFolders && !MakeFolders(base_, basePath_, *steps, steps->size()))
                Refuse(m, "folder cannot be created", Status::WriteFailed);
            return;
        }
        if (const Status unfit = Unfit(m, e, limits_, written_); unfit != Status::Ok) {
            Refuse(m, unfit);
            stop = unfit == Status::TooLarge && written_ + std::max(m.size, 0LL) > limits_.totalBytes;
            return;
        }
        std::optional<Folder> folder = MakeFolders(base_, basePath_, *steps, options_.keepFolders ? steps->size() - 1 : 0);
        if (!folder) {
            Refuse(m, "folder cannot be created", Status::WriteFailed);
            return;
        }
        const std::string name =
            NativePath(options_.copyName.empty() || options_.keepFolders ? steps->back() : options_.copyName);
        struct stat st {};
        if (!options_.overwrite && ::fstatat(folder->fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            Skip(m, folder->path + "/" + name);
            return;
        }
        Write(m, e, *folder, name);
    }

    void Fail(Status status)
    {
        if (result.status == Status::Ok)
            result.status = status;
    }

private:
    void Refuse(const archive::Member& m, Status status) { Refuse(m, Reason(status), status); }

    void Refuse(const archive::Member& m, const std::string& reason, Status status)
    {
        if (status == Status::Cancelled)
            Log("Stopped extracting archive member " + m.name + " (cancelled)");
        else
            Log("Refused archive member " + m.name + " (" + reason + ")");
        Fail(status);
    }

    // A member that would take a name something already holds, with
    // overwrite off: what is there stays, and the member is not written.
    void Skip(const archive::Member& m, const std::string& target)
    {
        Log("Skipped archive member " + m.name + ": " + target + " is there already");
    }

    // Streams the member to a held temporary file in its folder (".quirelle-
    // tmp-" and six letters and digits) and names it name only when it is
    // whole: over an earlier copy of ours with overwrite on, else only while
    // the name is free. A failure leaves nothing of it.
    void Write(const archive::Member& m, struct archive_entry* e, const Folder& folder, const std::string& name)
    {
        HeldFile temp(folder.fd.get(), std::nothrow);
        if (temp.fd() < 0) {
            Refuse(m, WriteFailure(temp.error()));
            return;
        }
        const int fd = temp.fd();
        const Budget budget(a_, limits_, written_);
        int writeError = 0;
        const Poured poured = Pour(
            a_, e, m, budget,
            [fd, &writeError](const char* p, size_t size) { return (writeError = WriteWhole(fd, {p, size})) == 0; },
            options_.keepGoing);
        Status failure = poured.status == Status::WriteFailed ? WriteFailure(writeError) : poured.status;
        stop = poured.fatal;
        if (failure == Status::Ok && fchmod(fd, 0644) != 0)
            failure = Status::WriteFailed;
        if (failure != Status::Ok) {
            Refuse(m, failure);
            return;
        }
        const std::string target = folder.path + "/" + name;
        // With overwrite on the folder is a folder of ours (the reader's copy
        // of a member in Temp), so what is named there is an earlier copy of
        // ours; with it off, the name was free a moment ago and is taken
        // only while it still is.
        const int placed = options_.overwrite ? temp.PutInPlace(name, false, ReplaceReason::OwnCopy)
                                              : temp.TakeFreeName(name, false);
        if (placed == EEXIST && !options_.overwrite) {
            Skip(m, target);
            return;
        }
        if (placed != 0) {
            const Status status = WriteFailure(placed);
            Refuse(m, placed == EOPNOTSUPP ? RenameFailureText(placed) : Reason(status), status);
            return;
        }
        result.placed = {target};
        written_ += poured.bytes;
        ++result.extracted;
    }

    struct archive* a_;
    int base_;
    std::string basePath_;
    const ExtractOptions& options_;
    const Limits limits_;
    long long written_ = 0;
};

// A directory entry's stored name as the listing spells it.
std::string ListedName(const zip::DirectoryEntry& e)
{
    return e.utf8Name || cp1252::LooksLikeUtf8(e.name) ? cp1252::SpeltName(e.name) : cp1252::SpeltCodePage(e.name);
}

// Fills the packed size and CRC of zip members from the zip's own directory,
// matched by name. The reader lists members in local-header order, so a name
// that stands more than once takes its entries in that order. One look-up per
// member: the names are hashed, not compared with one another.
void AddZipDetails(const std::string& archivePath, std::vector<archive::Member>& members)
{
    constexpr size_t kNone = static_cast<size_t>(-1);
    const std::vector<zip::DirectoryEntry> entries = zip::ReadCentralDirectory(archivePath);
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return entries[x].localHeader < entries[y].localHeader; });
    // Per name, its entries in local-header order: the first one not yet
    // taken and the last one, chained through next.
    struct Chain {
        size_t first;
        size_t last;
    };
    std::vector<std::string> names(entries.size()); // never resized: the keys below point into it
    std::vector<size_t> next(entries.size(), kNone);
    std::unordered_map<std::string_view, Chain> chains;
    chains.reserve(entries.size());
    for (size_t i : order) {
        names[i] = ListedName(entries[i]);
        auto [at, added] = chains.try_emplace(names[i], Chain{i, i});
        if (!added) {
            next[at->second.last] = i;
            at->second.last = i;
        }
    }
    for (archive::Member& m : members) {
        const auto at = chains.find(m.name);
        if (at == chains.end() || at->second.first == kNone)
            continue; // no entry of this name, or more members of it than entries
        const size_t taken = at->second.first;
        at->second.first = next[taken];
        m.packedSize = static_cast<long long>(entries[taken].packedSize);
        m.crc = entries[taken].crc;
    }
}

Status FailureOfHeader(struct archive* a)
{
    return Lib().read_has_encrypted_entries(a) > 0 ? Status::Encrypted : Status::Damaged;
}

} // namespace

Limits CurrentLimits() { return g_limits; }
void SetLimits(const Limits& limits) { g_limits = limits; }

KeepGoing AskingCancel(const CancelRequest& handler)
{
    if (!handler)
        return {};
    return [&handler](const Member& m) {
        bool cancel = false;
        handler(m.name, cancel);
        return !cancel;
    };
}

Limits BookLimits() { return g_bookLimits; }
void SetBookLimits(const Limits& limits) { g_bookLimits = limits; }

std::string SizeText(long long bytes)
{
    constexpr long long kKiB = 1024, kMiB = 1024 * 1024;
    if (bytes >= kMiB)
        return std::to_string(bytes / kMiB) + " MB";
    if (bytes >= kKiB)
        return std::to_string(bytes / kKiB) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

Status WriteFailure(int err) { return OutOfRoom(err) ? Status::DiskFull : Status::WriteFailed; }

std::string FilePart(const std::string& storedName)
{
    const size_t cut = storedName.find_last_of("/\\");
    return cut == std::string::npos ? storedName : storedName.substr(cut + 1);
}

Listing List(const std::string& archivePath, const KeepGoing& keepGoing)
{
    Listing listing;
    Reader a = OpenReader(archivePath);
    if (!a) {
        listing.status = Status::OpenFailed;
        return listing;
    }
    struct archive_entry* e = nullptr;
    for (;;) {
        const int r = Lib().read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            listing.status = FailureOfHeader(a.get());
            break;
        }
        listing.members.push_back(Describe(a.get(), e));
        if (keepGoing && !keepGoing(listing.members.back())) {
            listing.stopped = true;
            break;
        }
    }
    if (!listing.members.empty() && (Lib().format(a.get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP)
        AddZipDetails(archivePath, listing.members);
    return listing;
}

bool ReadMember(const std::string& archivePath, const std::string& memberName, long long maxBytes,
                std::string& bytes)
{
    bytes.clear();
    Reader a = OpenReader(archivePath);
    if (!a)
        return false;
    struct archive_entry* e = nullptr;
    while (Lib().read_next_header(a.get(), &e) >= ARCHIVE_WARN) {
        const Member m = Describe(a.get(), e);
        if (m.name != memberName)
            continue;
        if (m.folder || m.link || m.encrypted || (m.size >= 0 && m.size > maxBytes))
            return false;
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = Lib().read_data(a.get(), buffer, sizeof buffer);
            if (n == 0)
                return true;
            // A declared size can lie: the bytes read count, not the header.
            if (n < 0 || static_cast<long long>(bytes.size()) + n > maxBytes) {
                bytes.clear();
                return false;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    return false;
}

Status StreamMember(const std::string& archivePath, size_t index, const Limits& limits, const Sink& sink,
                    const KeepGoing& keepGoing)
{
    Reader a = OpenReader(archivePath);
    if (!a)
        return Status::OpenFailed;
    struct archive_entry* e = nullptr;
    for (size_t at = 0;; ++at) {
        const int r = Lib().read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            return Status::Damaged;
        if (r < ARCHIVE_WARN)
            return FailureOfHeader(a.get());
        if (at == index)
            break;
    }
    const Member m = Describe(a.get(), e);
    if (const Status unfit = Unfit(m, e, limits, 0); unfit != Status::Ok)
        return unfit;
    const Budget budget(a.get(), limits, 0);
    return Pour(a.get(), e, m, budget, sink, keepGoing).status;
}

ExtractResult Extract(const std::string& archivePath, const std::string& folder,
                      const ExtractOptions& options)
{
    ExtractResult failed;
    std::string base = NativePath(folder);
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    UniqueFd opened;
    int held = options.folderFd;
    if (held >= 0) {
        struct stat st {};
        if (::fstat(held, &st) != 0 || !S_ISDIR(st.st_mode)) {
            Log("Cannot write into folder " + folder);
            failed.status = Status::WriteFailed;
            return failed;
        }
    } else {
        if (base.empty()) {
            failed.status = Status::WriteFailed;
            return failed;
        }
        if (!IsRealFolder(base) && mkdir(base.c_str(), 0755) != 0) {
            // Missing levels above it are created too.
            std::string level;
            for (size_t at = 0; at != std::string::npos;) {
                at = base.find('/', at + 1);
                level = base.substr(0, at);
                if (!IsRealFolder(level))
                    mkdir(level.c_str(), 0755);
            }
        }
        // Opened once, never through a link: every member is written below
        // this descriptor.
        opened = UniqueFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (opened.get() < 0) {
            Log("Cannot create folder " + folder);
            failed.status = Status::WriteFailed;
            return failed;
        }
        held = opened.get();
    }
    Reader a = OpenReader(archivePath);
    if (!a) {
        failed.status = Status::OpenFailed;
        return failed;
    }
    // What extractions (or other writers of ours) left here when their process died.
    RemoveUnheldIn(held, IsQuirelleTemporary);
    Extraction x(a.get(), held, base, options);
    struct archive_entry* e = nullptr;
    for (size_t index = 0; !x.stop; ++index) {
        const int r = Lib().read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            x.Fail(FailureOfHeader(a.get()));
            break;
        }
        const Member m = Describe(a.get(), e);
        if (options.wanted && !options.wanted(m, index))
            continue;
        ++x.result.matched;
        x.Member(m, e);
        if (options.firstOnly)
            break;
    }
    return x.result;
}

} // namespace rt::archive
