#include "engine/KeptLayouts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/clsFontMetrics.h"
#include "formats/BookText.h"
#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/ParallelFor.h"
#include "platform/Processors.h"
#include "platform/WorkAhead.h"

namespace {

constexpr std::string_view kMagic = "QRL1";
constexpr long long kMaxRecord = 64ll << 20;

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kP3 = 0x165667B19E3779F9ull;
constexpr uint64_t kP4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kP5 = 0x27D4EB2F165667C5ull;

uint64_t Load64(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t Round(uint64_t acc, uint64_t input) { return std::rotl(acc + input * kP2, 31) * kP1; }

uint64_t Avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

// 128 bits of a text: four lanes over 32-byte stripes, finished two ways. A
// fingerprint against accidental change, not against a forger: what a record
// holds is checked on its own before it is used.
std::array<uint64_t, 2> Fingerprint(std::string_view text)
{
    const char* p = text.data();
    const size_t n = text.size();
    std::array<uint64_t, 4> lane = {kP1 + kP2, kP2, 0, 0 - kP1};
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (size_t k = 0; k < 4; ++k)
            lane[k] = Round(lane[k], Load64(p + i + 8 * k));
    }
    uint64_t a = std::rotl(lane[0], 1) + std::rotl(lane[1], 7) + std::rotl(lane[2], 12) + std::rotl(lane[3], 18);
    uint64_t b = std::rotl(lane[3], 3) ^ std::rotl(lane[2], 17) ^ std::rotl(lane[1], 29) ^ std::rotl(lane[0], 41);
    for (uint64_t v : lane) {
        a = (a ^ Round(0, v)) * kP1 + kP4;
        b = (b + Round(kP5, v)) * kP3 ^ kP2;
    }
    a += n;
    b ^= n * kP5;
    for (; i + 8 <= n; i += 8) {
        const uint64_t v = Load64(p + i);
        a = std::rotl(a ^ Round(0, v), 27) * kP1 + kP4;
        b = std::rotl(b + Round(kP3, v), 31) * kP2 + kP5;
    }
    for (; i < n; ++i) {
        const uint64_t v = static_cast<unsigned char>(p[i]);
        a = std::rotl(a ^ (v * kP5), 11) * kP1;
        b = std::rotl(b + (v * kP1), 13) * kP2;
    }
    return {Avalanche(a), Avalanche(b ^ a)};
}

template <class T>
void Put(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Reads the record's fields in order; any read past the end leaves it failed.
struct Reader {
    std::string_view bytes;
    size_t at = 0;
    bool failed = false;

    std::string_view Take(size_t n)
    {
        if (failed || bytes.size() - at < n) {
            failed = true;
            return {};
        }
        const std::string_view part = bytes.substr(at, n);
        at += n;
        return part;
    }
    template <class T>
    T Get()
    {
        T value{};
        const std::string_view part = Take(sizeof(T));
        if (!failed)
            std::memcpy(&value, part.data(), sizeof(T));
        return value;
    }
};

// Whether a picture tag starts in the text's places [from, from + length).
bool TagIn(std::string_view text, size_t from, size_t length)
{
    return text.substr(from, length + booktext::kPictureTag.size() - 1).find(booktext::kPictureTag) !=
           std::string_view::npos;
}

// The fingerprint of a text without pictures, nullopt for one with a picture
// tag. That of a long text (rt::kLongText) is the fingerprint of its blocks'
// fingerprints, which worker threads make beside the caller, each block
// looked through for the tag as it is read for its fingerprint; it is the
// same whatever the number of workers.
std::optional<std::array<uint64_t, 2>> PlainTextFingerprint(std::string_view text)
{
    const unsigned workers = rt::SpareProcessors();
    if (text.size() < rt::kLongText) {
        if (TagIn(text, 0, text.size()))
            return std::nullopt;
        return Fingerprint(text);
    }
    constexpr size_t kBlock = 1024 * 1024;
    const size_t count = (text.size() + kBlock - 1) / kBlock;
    // A block with a tag in it has no fingerprint.
    using Block = std::optional<std::array<uint64_t, 2>>;
    auto block = [&](size_t k) -> Block {
        if (TagIn(text, k * kBlock, kBlock))
            return std::nullopt;
        return Fingerprint(text.substr(k * kBlock, kBlock));
    };
    rt::WorkAhead<Block> ahead(count, workers, 4 * static_cast<size_t>(workers), [&](size_t k, Block& made) {
        made = block(k);
        return true;
    });
    std::string blocks;
    blocks.reserve(count * sizeof(uint64_t) * 2);
    for (size_t k = 0; k < count; ++k) {
        const Block* made = ahead.Take(k);
        const Block part = made ? *made : block(k);
        if (!part)
            return std::nullopt;
        blocks.append(reinterpret_cast<const char*>(part->data()), sizeof *part);
        ahead.Release(k);
    }
    return Fingerprint(blocks);
}

} // namespace

std::string KeptLayouts::Key(const LayoutInputs& in)
{
    const std::optional<std::array<uint64_t, 2>> fingerprint = PlainTextFingerprint(in.text);
    if (!fingerprint)
        return {};
    std::string key;
    Put(key, kLayoutRules);
    Put(key, in.firstPage);
    Put(key, static_cast<uint8_t>(in.initial));
    Put(key, in.lineWidth);
    Put(key, in.linesPerPage);
    Put(key, in.lineHeight);
    // Tables the text never reads cannot change its pages (and may never
    // have been measured).
    const uint8_t tables = in.tables | clsFontMetrics::kPlain;
    Put(key, tables);
    for (bool bold : {false, true}) {
        for (bool italic : {false, true}) {
            if (!(tables & clsFontMetrics::TableOf(bold, italic)))
                continue;
            const std::array<float, 256>& table = in.metrics.Table(bold, italic);
            key.append(reinterpret_cast<const char*>(table.data()), sizeof(float) * table.size());
        }
    }
    Put(key, in.metrics.Widest());
    Put(key, static_cast<uint64_t>(in.text.size()));
    for (uint64_t part : *fingerprint)
        Put(key, part);
    return key;
}

std::string KeptLayouts::RecordFile(const std::string& key) const
{
    const std::array<uint64_t, 2> name = Fingerprint(key);
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(name[0]),
                  static_cast<unsigned long long>(name[1]));
    return folder_() + "/" + hex + ".layout";
}

std::optional<PageTable> KeptLayouts::Recall(const std::string& key, size_t textLength) const
{
    if (key.empty())
        return std::nullopt;
    try {
        const std::string file = RecordFile(key);
        const long long length = rt::FileLength(file);
        if (length <= 0 || length > kMaxRecord)
            return std::nullopt;
        const std::string bytes = rt::ReadWholeFile(file);
        Reader r{bytes};
        if (r.Take(kMagic.size()) != kMagic || r.Take(r.Get<uint32_t>()) != key)
            return std::nullopt;
        PageTable table;
        table.Numberpages = r.Get<int32_t>();
        const uint32_t size = r.Get<uint32_t>();
        if (r.failed || size < 2 || table.Numberpages < 1 || static_cast<uint32_t>(table.Numberpages) >= size ||
            bytes.size() - r.at != static_cast<size_t>(size) * (sizeof(int32_t) + 3))
            return std::nullopt;
        table.Reallocate(static_cast<int32_t>(size - 1));
        std::memcpy(table.PageIndex.data(), r.Take(size * sizeof(int32_t)).data(), size * sizeof(int32_t));
        for (std::vector<uint8_t>* flags : {&table.BoldIndex, &table.ItalicIndex, &table.UnderlineIndex})
            std::memcpy(flags->data(), r.Take(size).data(), size);
        // Every start lies in the text or just behind it, and the pages follow
        // one another; every style flag is a flag.
        for (uint32_t p = 0; p < size; ++p) {
            const int32_t start = table.PageIndex[p];
            if (start < 0 || static_cast<uint64_t>(start) > textLength + 1 ||
                (p >= 2 && p <= static_cast<uint32_t>(table.Numberpages) && start < table.PageIndex[p - 1]) ||
                table.BoldIndex[p] > 1 || table.ItalicIndex[p] > 1 || table.UnderlineIndex[p] > 1)
                return std::nullopt;
        }
        // Used now: the newest of the records again.
        ::utimensat(AT_FDCWD, rt::NativePath(file).c_str(), nullptr, 0);
        return table;
    } catch (...) {
        return std::nullopt;
    }
}

void KeptLayouts::Keep(const std::string& key, const PageTable& table) const
{
    const size_t size = table.PageIndex.size();
    if (key.empty() || table.Numberpages < 1 || table.Numberpages > table.UBound() || table.BoldIndex.size() != size ||
        table.ItalicIndex.size() != size || table.UnderlineIndex.size() != size)
        return;
    try {
        const std::string folder = folder_();
        if (!QDir().mkpath(QString::fromStdString(rt::NativePath(folder))))
            return;
        std::string record(kMagic);
        Put(record, static_cast<uint32_t>(key.size()));
        record += key;
        Put(record, table.Numberpages);
        Put(record, static_cast<uint32_t>(size));
        record.append(reinterpret_cast<const char*>(table.PageIndex.data()), size * sizeof(int32_t));
        for (const std::vector<uint8_t>* flags : {&table.BoldIndex, &table.ItalicIndex, &table.UnderlineIndex})
            record.append(reinterpret_cast<const char*>(flags->data()), size);
        // A record lost to a crash is only a layout made again: the reader
        // does not wait for the disk.
        rt::ReplaceRemakeableFile(RecordFile(key), record);
        rt::KeepNewestFiles(folder, ".layout", kKept, kMagic);
    } catch (...) {
        // A table not kept is made again next time.
    }
}
