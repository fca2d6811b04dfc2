// The zip directory reader on a real archive and on directories built byte by
// byte: comments that hold a false end record, a stub in front, zip64 values,
// and damage of every field that gives a length, a count or an offset.
#include "platform/ZipDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/Fixtures.h"
#include "support/TempDir.h"

using rt::zip::DirectoryEntry;
using rt::zip::ReadCentralDirectory;

namespace {

std::string Le(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

struct Entry {
    Entry(std::string name, std::uint32_t crc, std::uint64_t packed, std::uint64_t offset, bool utf8 = false)
        : name(std::move(name)), crc(crc), packed(packed), offset(offset), utf8(utf8)
    {
    }
    std::string name;
    std::uint32_t crc;
    std::uint64_t packed;
    std::uint64_t offset;
    bool utf8;
    std::string extra;            // the extra field as written
    std::uint16_t nameLength = 0; // when set, written in place of the name's length
};

std::string CentralEntry(const Entry& e)
{
    const bool packed64 = e.packed >= 0xFFFFFFFF;
    const bool offset64 = e.offset >= 0xFFFFFFFF;
    return "PK\x01\x02" + Le(20, 2) + Le(20, 2) + Le(e.utf8 ? 0x0800 : 0, 2) + Le(8, 2) + Le(0, 4) +
           Le(e.crc, 4) + Le(packed64 ? 0xFFFFFFFF : e.packed, 4) + Le(1000, 4) +
           Le(e.nameLength ? e.nameLength : e.name.size(), 2) + Le(e.extra.size(), 2) + Le(0, 2) + Le(0, 2) +
           Le(0, 2) + Le(0, 4) + Le(offset64 ? 0xFFFFFFFF : e.offset, 4) + e.name + e.extra;
}

// A zip file: stub, member data, directory, end record and comment.
struct Zip {
    explicit Zip(std::vector<Entry> entries = {}) : entries(std::move(entries)) {}
    std::string stub;
    std::string data = std::string(300, 'd');
    std::vector<Entry> entries;
    int count = -1;         // the end record's count, when not the number of entries
    long directorySize = -1; // the end record's directory size, when not the real one
    int disk = 0;
    std::string comment;

    std::string Bytes() const
    {
        std::string directory;
        for (const Entry& e : entries)
            directory += CentralEntry(e);
        const std::uint64_t n = count >= 0 ? count : entries.size();
        const std::uint64_t size = directorySize >= 0 ? directorySize : directory.size();
        return stub + data + directory + "PK\x05\x06" + Le(disk, 2) + Le(disk, 2) + Le(n, 2) + Le(n, 2) +
               Le(size, 4) + Le(data.size(), 4) + Le(comment.size(), 2) + comment;
    }
};

// The bytes of a zip of the entries after one edit.
template <class Edit>
std::string Edited(std::vector<Entry> entries, Edit edit)
{
    Zip zip(std::move(entries));
    edit(zip);
    return zip.Bytes();
}

// The same archive in zip64 form: a zip64 end record and its locator carry
// the count and size, the end record only markers.
std::string Zip64Bytes(const Zip& zip)
{
    std::string directory;
    for (const Entry& e : zip.entries)
        directory += CentralEntry(e);
    const std::uint64_t end64At = zip.data.size() + directory.size();
    const std::string end64 = "PK\x06\x06" + Le(44, 8) + Le(45, 2) + Le(45, 2) + Le(0, 4) + Le(0, 4) +
                              Le(zip.entries.size(), 8) + Le(zip.entries.size(), 8) + Le(directory.size(), 8) +
                              Le(zip.data.size(), 8);
    const std::string locator = "PK\x06\x07" + Le(0, 4) + Le(end64At, 8) + Le(1, 4);
    return zip.data + directory + end64 + locator + "PK\x05\x06" + Le(0, 2) + Le(0, 2) + Le(0xFFFF, 2) +
           Le(0xFFFF, 2) + Le(0xFFFFFFFF, 4) + Le(0xFFFFFFFF, 4) + Le(0, 2);
}

// The zip64 extra field with the given 64-bit values.
std::string Zip64Extra(const std::vector<std::uint64_t>& values)
{
    std::string field;
    for (std::uint64_t v : values)
        field += Le(v, 8);
    return Le(0x0001, 2) + Le(field.size(), 2) + field;
}

struct Seen {
    std::string name;
    std::uint32_t crc;
    std::uint64_t packed;
    std::uint64_t offset;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << s.name << " crc " << s.crc << " packed " << s.packed << " at " << s.offset;
}

std::vector<Seen> Read(const std::string& path)
{
    std::vector<Seen> seen;
    for (const DirectoryEntry& e : ReadCentralDirectory(path))
        seen.push_back({e.name, e.crc, e.packedSize, e.localHeader});
    return seen;
}

const Entry kFirst{"a.txt", 0x11223344, 40, 0};
const Entry kSecond{"dir/b.txt", 0xFFFFFFFF, 50, 40};
const Seen kFirstSeen{"a.txt", 0x11223344, 40, 0};
const Seen kSecondSeen{"dir/b.txt", 0xFFFFFFFF, 50, 40};

} // namespace

TEST(ZipDirectory, ARealArchive)
{
    EXPECT_EQ(Read(FixturePath("archives/test_read_format_zip.zip")),
              (std::vector<Seen>{{"dir/", 0, 0, 0}, {"file1", 0x3D66373A, 10, 71}, {"file2", 0x78787878, 10, 137}}));
}

TEST(ZipDirectory, HandBuiltDirectories)
{
    Zip comment({kFirst, kSecond});
    // False end records: one whose directory would start before the file, one
    // whose directory is not where it says.
    for (std::uint32_t size : {5000u, 10u})
        comment.comment += "PK\x05\x06" + Le(0, 4) + Le(1, 2) + Le(1, 2) + Le(size, 4) + Le(0, 4) + Le(0, 2) + " ";
    Entry utf8{"caf\xC3\xA9.txt", 7, 9, 90, true};
    Entry zip64{"big.bin", 9, 0xFFFFFFFF, 0xFFFFFFFF};
    zip64.extra = Le(0x7075, 2) + Le(3, 2) + "abc" + Zip64Extra({260, 33});
    Entry zip64Missing{"lost.bin", 9, 0xFFFFFFFF, 0};
    Entry zip64Short = zip64;
    zip64Short.extra = Zip64Extra({260});
    Entry longName = kSecond;
    longName.nameLength = 999;
    Entry tooBig = kSecond;
    tooBig.packed = 1'000'000;
    std::string cut = Zip({kFirst}).Bytes();
    cut.resize(cut.size() - 5);

    const struct {
        const char* what;
        std::string bytes;
        std::vector<Seen> seen;
    } cases[] = {
        {"two entries", Zip({kFirst, kSecond}).Bytes(), {kFirstSeen, kSecondSeen}},
        {"no entries", Zip().Bytes(), {}},
        {"a comment holding a false end record", comment.Bytes(), {kFirstSeen, kSecondSeen}},
        {"a stub in front", Edited({kFirst, kSecond}, [](Zip& z) { z.stub = std::string(500, 's'); }),
         {kFirstSeen, kSecondSeen}},
        {"a UTF-8 name", Zip({utf8}).Bytes(), {{"caf\xC3\xA9.txt", 7, 9, 90}}},
        {"zip64 values in the extra field", Zip({zip64, kFirst}).Bytes(),
         {{"big.bin", 9, 260, 33}, kFirstSeen}},
        {"zip64 end record", Zip64Bytes(Zip({kFirst, kSecond})), {kFirstSeen, kSecondSeen}},
        // Damage: what was read before it stays.
        {"a zip64 marker without its field", Zip({kFirst, zip64Missing}).Bytes(), {kFirstSeen}},
        {"a zip64 field too short", Zip({kFirst, zip64Short, kSecond}).Bytes(), {kFirstSeen}},
        {"a name running past the directory", Zip({kFirst, longName}).Bytes(), {kFirstSeen}},
        {"a packed size beyond the file", Zip({kFirst, tooBig, kFirst}).Bytes(), {kFirstSeen}},
        {"a count above the entries", Edited({kFirst, kSecond}, [](Zip& z) { z.count = 900; }),
         {kFirstSeen, kSecondSeen}},
        {"a count below the entries", Edited({kFirst, kSecond}, [](Zip& z) { z.count = 1; }), {kFirstSeen}},
        {"a directory larger than the file", Edited({kFirst}, [](Zip& z) { z.directorySize = 100000; }), {}},
        {"a directory size that misses the entries", Edited({kFirst}, [](Zip& z) { z.directorySize = 30; }), {}},
        {"another disk", Edited({kFirst}, [](Zip& z) { z.disk = 1; }), {}},
        {"the end record cut short", cut, {}},
        {"no zip at all", std::string(5000, '\0'), {}},
        {"too short for an end record", "PK\x05\x06" + std::string(17, '\0'), {}},
        {"empty", "", {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteBytes(dir.file("a.zip"), c.bytes);
        EXPECT_EQ(Read(dir.file("a.zip")), c.seen) << c.what;
    }
    EXPECT_TRUE(Read(dir.file("missing.zip")).empty());
    EXPECT_TRUE(Read(dir.path()).empty()) << "a folder";
}
