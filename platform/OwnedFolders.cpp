#include "platform/OwnedFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/Removal.h"

namespace rt {

namespace {

constexpr std::string_view kRecordMagic = "Quirelle folder record\n";
// A record is a few paths long; anything longer is not ours.
constexpr size_t kRecordLimit = 64 * 1024;
// Names of the series tried for one owner before a fresh folder is made.
constexpr int kNamesInSeries = 16;
// How often a folder that a cleaner has locked is looked at again, and how
// long apart: a cleaner holds a folder only while it judges and removes it.
constexpr int kLockTries = 50;
constexpr int kLockPauseMs = 2;

// A field of the record on one line: "%" and line ends are written as
// "%25", "%0A" and "%0D".
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '%') out += "%25";
        else if (c == '\n') out += "%0A";
        else if (c == '\r') out += "%0D";
        else out += c;
    }
    return out;
}

std::string Unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string_view code = text.substr(i + 1, 2);
            if (code == "25") { out += '%'; i += 2; continue; }
            if (code == "0A") { out += '\n'; i += 2; continue; }
            if (code == "0D") { out += '\r'; i += 2; continue; }
        }
        out += text[i];
    }
    return out;
}

// The count of books is written only where it is told, so a record without
// one reads in earlier builds as before.
std::string RecordText(const FolderOwner& owner)
{
    std::string text = std::string(kRecordMagic) + "data=" + Escaped(owner.dataFolder) +
                       "\narchive=" + Escaped(owner.archive) + "\nmember=" + Escaped(owner.member) + "\n";
    if (owner.books > 0) text += "books=" + std::to_string(owner.books) + "\n";
    return text;
}

// A count of books as the record writes it: digits alone, at least 1.
std::optional<int> ParseBooks(std::string_view text)
{
    int books = 0;
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        books = books * 10 + (c - '0');
    }
    if (books < 1) return std::nullopt;
    return books;
}

std::optional<FolderOwner> ParseRecord(std::string_view text)
{
    if (text.substr(0, kRecordMagic.size()) != kRecordMagic)
        return std::nullopt;
    text.remove_prefix(kRecordMagic.size());
    FolderOwner owner;
    // The three names once each, the count of books at most once.
    unsigned seen = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        std::string value = Unescaped(line.substr(equals + 1));
        unsigned field = 0;
        if (key == "data") { owner.dataFolder = std::move(value); field = 1; }
        else if (key == "archive") { owner.archive = std::move(value); field = 2; }
        else if (key == "member") { owner.member = std::move(value); field = 4; }
        else if (key == "books") {
            const std::optional<int> books = ParseBooks(value);
            if (!books) return std::nullopt;
            owner.books = *books;
            field = 8;
        } else return std::nullopt;
        if (seen & field) return std::nullopt;
        seen |= field;
    }
    if ((seen & 7) != 7)
        return std::nullopt;
    return owner;
}

// The record of the folder open at folderFd, read without following a link.
std::optional<FolderOwner> ReadRecordAt(int folderFd)
{
    const int fd = ::openat(folderFd, kFolderRecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kRecordLimit) {
        char block[4096];
        ssize_t got = 0;
        while (text.size() <= kRecordLimit && ((got = ::read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)))
            if (got > 0) text.append(block, static_cast<size_t>(got));
    }
    ::close(fd);
    if (text.size() > kRecordLimit)
        return std::nullopt;
    return ParseRecord(text);
}

// Writes the record into the new folder open at folderFd.
int WriteRecordAt(int folderFd, const FolderOwner& owner)
{
    const int fd = ::openat(folderFd, kFolderRecordName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const int failure = WriteWhole(fd, RecordText(owner));
    ::close(fd);
    return failure;
}

// The n-th name of owner's series: the marker and six letters and digits
// made from a hash of the owner (FNV-1a), so the same owner finds the same
// name again.
std::string SeriesFolderName(const FolderOwner& owner, int n)
{
    std::uint64_t hash = 14695981039346656037ULL;
    const auto add = [&](std::string_view text) {
        for (const unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
        hash ^= 0xff; // a field's end, so fields cannot run into each other
        hash *= 1099511628211ULL;
    };
    add(owner.dataFolder);
    add(owner.archive);
    add(owner.member);
    if (owner.books > 0) add(std::to_string(owner.books));
    add(std::to_string(n));
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(kTemporaryMarker);
    for (int i = 0; i < 6; ++i) {
        name += kDigits[hash % 36];
        hash /= 36;
    }
    return name;
}

// A folder of ours in parent whose record earlier accepts, held by hold;
// "" when there is none. The names are looked at in order, so two readers
// find the same one.
std::string HeldEarlierFolder(const std::string& parent, const EarlierOwner& earlier, ReadingHold& hold)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(parent.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (IsQuirelleTemporary(entry->d_name))
                names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = parent + "/" + name;
        const std::optional<FolderOwner> record = ReadFolderOwner(path);
        if (!record || !earlier(*record) || !hold.TakeFolder(FsPath::Given(path)))
            continue;
        // Read again under the hold: the folder is the one judged.
        if (const std::optional<FolderOwner> held = ReadRecordAt(hold.fd()); held && earlier(*held))
            return path;
        hold.Release();
    }
    return {};
}

} // namespace

std::string MemberCopyName(const std::string& member, const std::string& folder)
{
    const std::string own = FileOnly(member);
    const size_t bytes = NativePath(own).size();
    std::string base = NativePath(folder);
    if (base.empty() || base.back() != '/') base += '/';
    if (!own.empty() && bytes <= NAME_MAX && base.size() + bytes < PATH_MAX)
        return own;
    return ShortMemberCopyName(member);
}

std::string ShortMemberCopyName(const std::string& member)
{
    const std::string own = FileOnly(member);
    const size_t dot = own.rfind('.');
    return dot == std::string::npos || dot + 1 == own.size() ? std::string("book") : "book" + own.substr(dot);
}

std::string MakeOwnedFolder(const std::string& parent, const FolderOwner& owner, ReadingHold& hold)
{
    const std::string made = MakeHeldFolder(parent, hold);
    if (made.empty())
        return {};
    if (const int failure = WriteRecordAt(hold.fd(), owner); failure != 0) {
        hold.Release();
        RemoveUnheldFolder(made);
        errno = failure;
        return {};
    }
    return made;
}

std::string HeldFolderFor(const std::string& parent, const FolderOwner& owner, ReadingHold& hold,
                          const EarlierOwner& earlier)
{
    // Before a folder is made for the owner, once: an earlier build's.
    bool lookedForEarlier = !earlier;
    const auto earlierFolder = [&]() -> std::string {
        if (std::exchange(lookedForEarlier, true))
            return {};
        return HeldEarlierFolder(parent, earlier, hold);
    };
    for (int n = 0; n < kNamesInSeries; ++n) {
        const std::string named = parent + "/" + SeriesFolderName(owner, n);
        for (int attempt = 0; attempt < kLockTries; ++attempt) {
            struct stat st {};
            if (::lstat(named.c_str(), &st) != 0) {
                if (errno != ENOENT)
                    break;
                if (const std::string found = earlierFolder(); !found.empty())
                    return found;
                // None yet: a new folder, whole with its record, takes the name.
                const std::string made = MakeOwnedFolder(parent, owner, hold);
                if (made.empty())
                    return {};
                if (RenameNativeWithoutReplacing(made, named))
                    return named;
                const int failure = errno;
                if (failure != EEXIST)
                    return made; // no rename without replacing here: the folder keeps its fresh name
                // Another reader gave its folder the name meanwhile: that one is used.
                hold.Release();
                RemoveUnheldFolder(made);
                continue;
            }
            if (!S_ISDIR(st.st_mode))
                break;
            if (!hold.TakeFolder(FsPath::Given(named))) {
                // A cleaner is judging or removing it.
                Clock().Sleep(kLockPauseMs);
                continue;
            }
            if (ReadRecordAt(hold.fd()) == owner)
                return named;
            hold.Release();
            break; // another owner's, or no record of ours: the next name
        }
    }
    if (const std::string found = earlierFolder(); !found.empty())
        return found;
    return MakeOwnedFolder(parent, owner, hold);
}

std::optional<FolderOwner> ReadFolderOwner(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<FolderOwner> owner = ReadRecordAt(fd);
    ::close(fd);
    return owner;
}

std::optional<FolderOwner> ReadFolderOwnerAt(int folderFd) { return ReadRecordAt(folderFd); }

} // namespace rt
