#include "platform/ZipDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/AppPaths.h"

namespace rt::zip {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;       // "PK\5\6"
constexpr std::uint32_t kEnd64Signature = 0x06064b50;     // "PK\6\6"
constexpr std::uint32_t kLocator64Signature = 0x07064b50; // "PK\6\7"
constexpr std::uint32_t kEntrySignature = 0x02014b50;     // "PK\1\2"
constexpr std::size_t kEndSize = 22;      // the end record without its comment
constexpr std::size_t kLocator64Size = 20;
constexpr std::size_t kEnd64Size = 56;    // the zip64 end record without its extensible data
constexpr std::size_t kEntrySize = 46;    // a directory entry without name, extra field and comment
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF; // "the value stands in the zip64 field"
// A larger directory is not read: it would describe about a million members.
constexpr std::uint64_t kMaxDirectoryBytes = 64ull * 1024 * 1024;

// Little-endian numbers from a run of bytes; the caller checks every range with Has.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    bool Has(std::size_t at, std::size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Number(at, 2)); }
    std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(Number(at, 4)); }
    std::uint64_t U64(std::size_t at) const { return Number(at, 8); }
    std::string_view Slice(std::size_t at, std::size_t n) const { return data_.substr(at, n); }

private:
    std::uint64_t Number(std::size_t at, std::size_t width) const
    {
        std::uint64_t value = 0;
        for (std::size_t i = width; i > 0; --i)
            value = value << 8 | static_cast<unsigned char>(data_[at + i - 1]);
        return value;
    }

    std::string_view data_;
};

// A regular file, read at offsets.
class File {
public:
    explicit File(const std::string& path) : fd_(::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat st {};
        if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
            size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~File()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t size() const { return size_; }

    // The n bytes at offset; nothing unless all of them are there.
    std::optional<std::string> Read(std::uint64_t offset, std::uint64_t n) const
    {
        if (offset > size_ || n > size_ - offset)
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(n), '\0');
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return std::nullopt;
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

struct Location {
    std::uint64_t start = 0; // offset of the first entry
    std::uint64_t size = 0;  // bytes of all the entries
    std::uint64_t entries = 0;
};

// Where the end record at `at` in the tail (which starts at tailStart in the
// file) puts the directory. The directory is found right before the end
// record (or the zip64 end record), so bytes put in front of the archive,
// as a self-extractor does, do not move it.
std::optional<Location> Locate(const File& file, const Bytes& tail, std::uint64_t tailStart, std::size_t at)
{
    if (tail.U16(at + 4) != 0 || tail.U16(at + 6) != 0)
        return std::nullopt; // the directory lies on another disk
    Location where;
    where.entries = tail.U16(at + 10);
    where.size = tail.U32(at + 12);
    std::uint64_t end = tailStart + at;
    const bool zip64 = where.entries == 0xFFFF || where.size == kZip64Marker || tail.U32(at + 16) == kZip64Marker;
    if (zip64 && at >= kLocator64Size && tail.U32(at - kLocator64Size) == kLocator64Signature) {
        const std::uint64_t end64 = tail.U64(at - kLocator64Size + 8);
        // The zip64 end record lies before its locator.
        if (end64 > end - kLocator64Size || kEnd64Size > end - kLocator64Size - end64)
            return std::nullopt;
        const auto record = file.Read(end64, kEnd64Size);
        if (!record)
            return std::nullopt;
        const Bytes r(*record);
        if (r.U32(0) != kEnd64Signature || r.U32(16) != 0 || r.U32(20) != 0)
            return std::nullopt; // no zip64 end record there, or another disk
        where.entries = r.U64(32);
        where.size = r.U64(40);
        end = end64;
    }
    if (where.size > end || where.size > kMaxDirectoryBytes)
        return std::nullopt; // the directory would start before the file
    where.start = end - where.size;
    return where;
}

// Fills the values an entry marked as too large for their fields from its
// zip64 extra field, which holds them in a fixed order. False when the
// field is missing or too short.
bool TakeZip64Values(std::string_view extraField, std::uint32_t size32, DirectoryEntry& e)
{
    const bool size = size32 == kZip64Marker;
    const bool packed = e.packedSize == kZip64Marker;
    const bool offset = e.localHeader == kZip64Marker;
    if (!size && !packed && !offset)
        return true;
    const Bytes extra(extraField);
    for (std::size_t at = 0; extra.Has(at, 4);) {
        const std::size_t length = extra.U16(at + 2);
        if (!extra.Has(at + 4, length))
            return false; // a block runs past the extra field
        if (extra.U16(at) == kZip64ExtraId) {
            std::size_t field = at + 4;
            const std::size_t end = field + length;
            auto take = [&](std::uint64_t& value) {
                if (end - field < 8)
                    return false;
                value = extra.U64(field);
                field += 8;
                return true;
            };
            std::uint64_t unpacked = 0;
            return (!size || take(unpacked)) && (!packed || take(e.packedSize)) && (!offset || take(e.localHeader));
        }
        at += 4 + length;
    }
    return false;
}

std::vector<DirectoryEntry> ReadEntries(const Bytes& d, std::uint64_t count, std::uint64_t fileSize)
{
    std::vector<DirectoryEntry> entries;
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!d.Has(at, kEntrySize) || d.U32(at) != kEntrySignature)
            break; // the directory breaks off before its count
        const std::size_t nameLength = d.U16(at + 28);
        const std::size_t extraLength = d.U16(at + 30);
        const std::size_t commentLength = d.U16(at + 32);
        if (!d.Has(at + kEntrySize, nameLength + extraLength + commentLength))
            break; // the name, extra field or comment runs past the directory
        DirectoryEntry e;
        e.utf8Name = (d.U16(at + 8) & kUtf8NameFlag) != 0;
        e.crc = d.U32(at + 16);
        e.packedSize = d.U32(at + 20);
        e.localHeader = d.U32(at + 42);
        e.name = std::string(d.Slice(at + kEntrySize, nameLength));
        if (!TakeZip64Values(d.Slice(at + kEntrySize + nameLength, extraLength), d.U32(at + 24), e))
            break;
        if (e.packedSize > fileSize)
            break; // no member packs more bytes than the file holds
        entries.push_back(std::move(e));
        at += kEntrySize + nameLength + extraLength + commentLength;
    }
    return entries;
}

} // namespace

std::vector<DirectoryEntry> ReadCentralDirectory(const std::string& archivePath)
{
    const File file(archivePath);
    if (file.size() < kEndSize)
        return {};
    // The end record, its comment and a zip64 locator before it lie within the last bytes.
    const std::uint64_t tailSize = std::min<std::uint64_t>(file.size(), kLocator64Size + kEndSize + kMaxComment);
    const std::uint64_t tailStart = file.size() - tailSize;
    const auto tailBytes = file.Read(tailStart, tailSize);
    if (!tailBytes)
        return {};
    const Bytes tail(*tailBytes);
    // From the end backwards: a comment may hold the signature itself, so a
    // candidate whose numbers do not lead to a directory is passed over.
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (tail.U32(at) != kEndSignature || !tail.Has(at + kEndSize, tail.U16(at + 20)))
            continue;
        const auto where = Locate(file, tail, tailStart, at);
        if (!where)
            continue;
        const auto directory = file.Read(where->start, where->size);
        if (!directory)
            continue;
        const Bytes entries(*directory);
        if (where->entries > 0 && (!entries.Has(0, 4) || entries.U32(0) != kEntrySignature))
            continue; // no directory where this record puts it
        return ReadEntries(entries, where->entries, file.size());
    }
    return {};
}

} // namespace rt::zip
