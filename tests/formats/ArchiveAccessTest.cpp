// The archive layer: listing, extraction, and every code path out of the folder
// closed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cSharedLogging.h"
#include "platform/Archive.h"
#include "platform/HeldFiles.h"
#include "platform/OwnedFolders.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

using namespace rt::archive;

// Counts a dangling link as present too: QFileInfo::exists follows links and answers false when a
// link's target is missing, so a link left behind by an extraction would otherwise go unseen.
bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)) || QFileInfo(QString::fromStdString(path)).isSymLink(); }

// Lists every entry below the folder, deepest ones as "parent/child" paths, each folder named
// before what it holds, in QDir's default order; a folder that does not exist gives an empty list,
// which the tests read as "nothing was created". Hidden and system entries are included so that
// leftover temporary files show up.
QStringList Everything(const std::string& folder)
{
    QStringList all;
    QDir dir(QString::fromStdString(folder));
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        all << info.fileName();
        // A link to a folder is listed but not descended into, so a link pointing out of the tree
        // cannot pull outside entries into the list.
        if (info.isDir() && !info.isSymLink())
            for (const QString& inner : Everything(info.filePath().toStdString()))
                all << info.fileName() + "/" + inner;
    }
    return all;
}

// Sets the process-wide limits for one scope and puts the earlier ones back in its destructor, so
// a failed assertion that leaves the test early still restores them for the tests that follow.
class LimitsGuard {
public:
    explicit LimitsGuard(Limits l) : old_(CurrentLimits()) { SetLimits(l); }
    ~LimitsGuard() { SetLimits(old_); }

private:
    Limits old_;
};

TEST(ArchiveAccess, ListsRealZipInOrder)
{
    // Reads a fixture archive with three members; the other zip tests rely on this order (folder,
    // file1, file2).
    const Listing l = List(FixturePath("archives/test_read_format_zip.zip"));
    ASSERT_EQ(l.status, Status::Ok);
    ASSERT_EQ(l.members.size(), 3u);
    EXPECT_EQ(l.members[0].name, "dir/");
    EXPECT_TRUE(l.members[0].folder);
    EXPECT_EQ(l.members[1].name, "file1");
    EXPECT_EQ(l.members[1].size, 18);
    // A date above zero shows that a modification time was read for the member.
    EXPECT_GT(l.members[1].date, 0);
    EXPECT_EQ(l.members[2].name, "file2");
}

TEST(ArchiveAccess, MissingOrForeignFilesDoNotOpen)
{
    TempDir dir;
    WriteBytes(dir.file("plain.zip"), "this is no archive at all");
    // A missing path and a file that holds no archive both fail the same way, and Extract reports
    // that before it writes anything.
    EXPECT_EQ(List(dir.file("missing.zip")).status, Status::OpenFailed);
    EXPECT_EQ(List(dir.file("plain.zip")).status, Status::OpenFailed);
    EXPECT_EQ(Extract(dir.file("plain.zip"), dir.file("out"), {}).status, Status::OpenFailed);
}

// keepGoing is asked after every member; false ends the listing there, with
// the members read so far (their zip details included) and no failure.
TEST(ArchiveAccess, ListingStopsWhereTheCallerSays)
{
    TempDir dir;
    std::vector<ZipItem> items;
    for (int i = 0; i < 12; ++i)
        items.push_back({"m" + std::to_string(i) + ".txt", "123456789"});
    MakeZip(dir.file("twelve.zip"), items, {.password = "", .stored = true});
    size_t asked = 0;
    // The pre-increment makes this return true on every call, so it only counts how many times it
    // is asked: once for each of the 12 members.
    const Listing all = List(dir.file("twelve.zip"), [&](const Member&) { return ++asked > 0; });
    EXPECT_EQ(asked, 12u);
    EXPECT_FALSE(all.stopped);
    EXPECT_EQ(all.members.size(), 12u);

    // The "no" comes for m4.txt, the fifth member, and that member is still kept, so m0 to m4 give
    // 5 members.
    const Listing part = List(dir.file("twelve.zip"), [](const Member& m) { return m.name != "m4.txt"; });
    EXPECT_EQ(part.status, Status::Ok);
    EXPECT_TRUE(part.stopped);
    ASSERT_EQ(part.members.size(), 5u);
    EXPECT_EQ(part.members.back().name, "m4.txt");
    // These are the zip details of the member's nine stored bytes: the checksum recorded for
    // "123456789", and a packed size equal to the plain size because the member is stored.
    EXPECT_EQ(part.members.back().crc, 0xCBF43926);
    EXPECT_EQ(part.members.back().packedSize, 9);
}

TEST(ArchiveAccess, FoldersKeptOrFlattened)
{
    TempDir dir;
    MakeZip(dir.file("a.zip"), {{ZipItem::Folder, "d/", ""}, {"d/e/f.txt", "deep"},
                                {"top.txt", "top"}});
    ExtractOptions keep;
    keep.keepFolders = true;
    // The destination "keep/new" does not exist yet, so Extract creates it with its parent. Only
    // the two files count as extracted; the "d/" folder entry does not.
    ExtractResult r = Extract(dir.file("a.zip"), dir.file("keep/new"), keep);
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.extracted, 2);
    EXPECT_EQ(ReadBytes(dir.file("keep/new/d/e/f.txt")), "deep");
    EXPECT_EQ(ReadBytes(dir.file("keep/new/top.txt")), "top");

    // When folders are not kept, folder entries are dropped and each file lands in the destination
    // under its last name only.
    r = Extract(dir.file("a.zip"), dir.file("flat"), {});
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(Everything(dir.file("flat")), (QStringList{"f.txt", "top.txt"}));
}

TEST(ArchiveAccess, UnsafeMembersAreRefusedAndLogged)
{
    // The log is reset first so that the "Refused" line found below can only come from this test.
    cSharedLogging::Instance().ResetForTests();
    // Each name must be refused whether the member's path is kept or cut down to its last part, so
    // the test runs in both modes.
    for (bool keepFolders : {true, false}) {
        TempDir dir;
        MakeZip(dir.file("bad.zip"), {
                                         {"../evil1.txt", "x"},
                                         {"/tmp/evil2.txt", "x"},
                                         {"a/../../evil3.txt", "x"},
                                         {"a\\..\\..\\evil4.txt", "x"},
                                         {"C:evil5.txt", "x"},
                                         {ZipItem::Symlink, "link", "/etc/passwd"},
                                         {"fine.txt", "fine"},
                                     });
        const std::string out = dir.file("box/out");
        ExtractOptions options;
        options.keepFolders = keepFolders;
        // Refused is the overall status even though the one safe member was written; a bad member
        // does not stop the ones after it.
        const ExtractResult r = Extract(dir.file("bad.zip"), out, options);
        EXPECT_EQ(r.status, Status::Refused);
        EXPECT_EQ(r.extracted, 1);
        EXPECT_EQ(Everything(out), QStringList{"fine.txt"});
        // The check is made one level up from "out", which shows that nothing was written beside
        // the destination either.
        EXPECT_EQ(Everything(dir.file("box")), (QStringList{"out", "out/fine.txt"}));
    }
    // The absolute member name must not have been written at its own path.
    EXPECT_FALSE(Exists("/tmp/evil2.txt"));
    EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("Refused archive member"), std::string::npos);
}

TEST(ArchiveAccess, LinkedFolderInTheDestinationIsNotFollowed)
{
    TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.file("outside")));
    QDir().mkpath(QString::fromStdString(dir.file("out")));
    // The destination already holds a link "d" that leads outside it; a member under "d/" must not
    // be written through that link.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("out/d").c_str()), 0);
    MakeZip(dir.file("a.zip"), {{"d/x.txt", "x"}});
    ExtractOptions keep;
    keep.keepFolders = true;
    // Any status but Ok is accepted here; what matters is that the folder the link leads to stays
    // empty.
    EXPECT_NE(Extract(dir.file("a.zip"), dir.file("out"), keep).status, Status::Ok);
    EXPECT_TRUE(Everything(dir.file("outside")).isEmpty());
}

TEST(ArchiveAccess, SizeLimitStopsBombs)
{
    TempDir dir;
    // These are the first two fields of Limits, in their declared order, both counted in bytes.
    const LimitsGuard limits({1000, 1500});
    MakeZip(dir.file("big.zip"), {{"big.txt", std::string(5000, '0')}});
    MakeZip(dir.file("liar.zip"), {{"liar.txt", std::string(5000, '0')}});
    // The liar's headers now declare 10 bytes, but 5000 bytes come out.
    PatchZipSizes(dir.file("liar.zip"), 10);
    MakeZip(dir.file("many.zip"), {{"1.txt", std::string(900, '1')},
                                   {"2.txt", std::string(900, '2')}});

    EXPECT_EQ(Extract(dir.file("big.zip"), dir.file("big"), {}).status, Status::TooLarge);
    // A member refused for its size leaves no partial file behind.
    EXPECT_TRUE(Everything(dir.file("big")).isEmpty());
    // A member that declares less than it holds is cut off, never written whole.
    EXPECT_NE(Extract(dir.file("liar.zip"), dir.file("liar"), {}).status, Status::Ok);
    EXPECT_TRUE(Everything(dir.file("liar")).isEmpty());
    // Each 900-byte member fits under either value, but together they hold 1800 bytes, more than
    // 1500, so the second member is refused and the first one stays.
    const ExtractResult r = Extract(dir.file("many.zip"), dir.file("many"), {});
    EXPECT_EQ(r.status, Status::TooLarge);
    EXPECT_EQ(Everything(dir.file("many")), QStringList{"1.txt"});
}

TEST(ArchiveAccess, LimitsOfOneCallAndTheRatio)
{
    TempDir dir;
    // 300 KiB of zero bytes packs far better than 200 to 1. The one-byte member after it checks
    // that extraction goes on past a refused member.
    MakeZip(dir.file("zeros.zip"), {{"zeros.txt", std::string(300 * 1024, '\0')}, {"b.txt", "b"}});
    MakeZip(dir.file("stored.zip"), {{"plain.txt", std::string(300 * 1024, 'x')}}, {.password = "", .stored = true});
    // Fields not set here keep their default values; only the ratio and the size it starts from
    // are tightened.
    Limits tight;
    tight.ratio = 200;
    tight.ratioFrom = 64 * 1024;
    ExtractOptions options;
    options.limits = tight;

    // Zeros pack a thousand to one: refused past the first 64 KiB, and the next member still comes out.
    ExtractResult r = Extract(dir.file("zeros.zip"), dir.file("tight"), options);
    EXPECT_EQ(r.status, Status::TooLarge);
    EXPECT_EQ(Everything(dir.file("tight")), QStringList{"b.txt"});
    // What the archive reader takes counts, so a stored member passes any ratio.
    EXPECT_EQ(Extract(dir.file("stored.zip"), dir.file("tight"), options).status, Status::Ok);
    // The limits were this call's: the next call has the usual ones.
    r = Extract(dir.file("zeros.zip"), dir.file("usual"), {});
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.extracted, 2);

    // Here the 300 KiB stored member is larger than the 100 KiB member limit, so it is refused
    // with nothing written.
    tight.ratio = 0;
    tight.memberBytes = 100 * 1024;
    options.limits = tight;
    EXPECT_EQ(Extract(dir.file("stored.zip"), dir.file("small"), options).status, Status::TooLarge);
    EXPECT_TRUE(Everything(dir.file("small")).isEmpty());
}

TEST(ArchiveAccess, AMemberStreamsInBlocksWithinItsLimits)
{
    TempDir dir;
    // Larger than any block the reader hands out (up to 256 KiB unpacked).
    const std::string text(1024 * 1024, 't');
    // Position 0 is the folder, 1 is the 1 MiB member and 2 is a second member with the same name,
    // so the two can be told apart only by position.
    MakeZip(dir.file("a.zip"), {{ZipItem::Folder, "d/", ""}, {"d/a.txt", text}, {"d/a.txt", "same name"}});
    MakeZip(dir.file("liar.zip"), {{"liar.txt", std::string(300 * 1024, '0')}});
    PatchZipSizes(dir.file("liar.zip"), 10);
    std::string bytes;
    size_t blocks = 0;
    // Collects every block the reader hands over and counts them; returning true asks for more.
    const auto sink = [&](const char* p, size_t n) {
        bytes.append(p, n);
        ++blocks;
        return true;
    };

    EXPECT_EQ(StreamMember(dir.file("a.zip"), 1, {}, sink), Status::Ok);
    EXPECT_TRUE(bytes == text);
    EXPECT_GT(blocks, 1u) << "handed over in blocks, never whole";
    bytes.clear();
    EXPECT_EQ(StreamMember(dir.file("a.zip"), 2, {}, sink), Status::Ok) << "by position, not by name";
    EXPECT_EQ(bytes, "same name");
    EXPECT_EQ(StreamMember(dir.file("a.zip"), 0, {}, sink), Status::Refused) << "a folder";
    // Positions start at 0, and this archive has three members, so position 3 is past the end.
    EXPECT_EQ(StreamMember(dir.file("a.zip"), 3, {}, sink), Status::Damaged) << "no member there";
    EXPECT_EQ(StreamMember(dir.file("missing.zip"), 0, {}, sink), Status::OpenFailed);
    // A sink that answers false ends the stream as a write failure.
    EXPECT_EQ(StreamMember(dir.file("a.zip"), 1, {}, [](const char*, size_t) { return false; }),
              Status::WriteFailed);
    // Declared size 10, 300 KiB actual: only the bytes that really come out can cross the 100 KiB
    // limits.
    EXPECT_EQ(StreamMember(dir.file("liar.zip"), 0, {100 * 1024, 100 * 1024}, sink), Status::TooLarge)
        << "the bytes that come out count, not the size declared";
    Limits byRatio;
    byRatio.ratio = 2;
    byRatio.ratioFrom = 1000;
    // The member is a megabyte of one letter, which is not stored, so past its first 1000 bytes it
    // packs far tighter than two to one.
    EXPECT_EQ(StreamMember(dir.file("a.zip"), 1, byRatio, sink), Status::TooLarge);
}

// The caller is asked while a member is written, on both code paths out of an
// archive (into a folder, to a sink); a "no" ends the work and leaves
// nothing of the member behind.
TEST(ArchiveAccess, AskedWhileAMemberIsWrittenAndEndedByANo)
{
    TempDir dir;
    // The member is stored and exactly four stretches of kBytesBetweenAsks long, which makes the
    // number of asks exactly 4.
    const std::string text(4 * kBytesBetweenAsks, 'x');
    MakeZip(dir.file("a.zip"), {{"book.txt", text}}, {.password = "", .stored = true});
    std::vector<std::string> asked;
    ExtractOptions options;
    options.keepGoing = [&](const Member& m) {
        asked.push_back(m.name);
        return true;
    };
    EXPECT_EQ(Extract(dir.file("a.zip"), dir.file("whole"), options).status, Status::Ok);
    EXPECT_EQ(asked, std::vector<std::string>(4, "book.txt")) << "once for each stretch written";
    EXPECT_EQ(ReadBytes(dir.file("whole/book.txt")), text);

    options.keepGoing = [](const Member&) { return false; };
    const ExtractResult ended = Extract(dir.file("a.zip"), dir.file("ended"), options);
    EXPECT_EQ(ended.status, Status::Cancelled);
    EXPECT_EQ(ended.extracted, 0);
    // No finished file and no temporary file remain; the message lists whatever was left behind.
    EXPECT_TRUE(Everything(dir.file("ended")).isEmpty()) << Everything(dir.file("ended")).join(", ").toStdString();

    size_t poured = 0;
    EXPECT_EQ(StreamMember(dir.file("a.zip"), 0, {},
                           [&](const char*, size_t n) {
                               poured += n;
                               return true;
                           },
                           [](const Member&) { return false; }),
              Status::Cancelled);
    EXPECT_LT(poured, text.size()) << "the pour stops at the first no";
}

TEST(ArchiveAccess, EncryptedMembersFailCleanly)
{
    TempDir dir;
    MakeZip(dir.file("secret.zip"), {{"secret.txt", "hidden words"}}, {.password = "pass"});
    const Listing l = List(dir.file("secret.zip"));
    ASSERT_EQ(l.members.size(), 1u);
    // The listing still works for an encrypted archive and flags the member; only extraction
    // fails.
    EXPECT_TRUE(l.members[0].encrypted);
    const ExtractResult r = Extract(dir.file("secret.zip"), dir.file("out"), {});
    EXPECT_EQ(r.status, Status::Encrypted);
    EXPECT_TRUE(Everything(dir.file("out")).isEmpty());
}

TEST(ArchiveAccess, ChosenMembersOnlyAndExistingFilesKeptWhenAsked)
{
    TempDir dir;
    MakeZip(dir.file("a.zip"), {{"a.txt", "new a"}, {"b.txt", "new b"}});
    QDir().mkpath(QString::fromStdString(dir.file("out")));
    WriteBytes(dir.file("out/a.txt"), "old a");
    ExtractOptions options;
    options.overwrite = false;
    // The filter gets each member and its position; here it picks the member by name, and
    // `matched` counts the one member it chose.
    options.wanted = [](const Member& m, size_t) { return m.name == "a.txt"; };
    ExtractResult r = Extract(dir.file("a.zip"), dir.file("out"), options);
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.matched, 1);
    EXPECT_EQ(ReadBytes(dir.file("out/a.txt")), "old a");
    EXPECT_FALSE(Exists(dir.file("out/b.txt")));
    // Replacing is for a folder of ours, held through its descriptor, whose
    // record names the member: a plain folder refuses it and keeps its file.
    options.overwrite = true;
    r = Extract(dir.file("a.zip"), dir.file("out"), options);
    EXPECT_EQ(r.status, Status::WriteFailed);
    EXPECT_EQ(ReadBytes(dir.file("out/a.txt")), "old a");
    rt::ReadingHold hold;
    // A folder is made under the test folder, with a record naming the archive and the member it
    // is for; `hold` keeps the descriptor open that the extraction then writes through.
    const std::string ours = rt::MakeOwnedFolder(dir.path(), {dir.path(), dir.file("a.zip"), "a.txt"}, hold);
    ASSERT_FALSE(ours.empty());
    WriteBytes(ours + "/a.txt", "old a");
    options.folderFd = hold.fd();
    r = Extract(dir.file("a.zip"), ours, options);
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(ReadBytes(ours + "/a.txt"), "new a");
}

// With overwrite off a member takes only a free name: a file that takes the
// name while the member is written stays byte for byte, and the member is
// skipped and logged, leaving no temporary file behind.
TEST(ArchiveAccess, AFileThatTakesTheNameWhileAMemberIsWrittenStays)
{
    // Two stretches of stored data guarantee at least one ask between the member's first and last
    // bytes.
    const std::string text(2 * kBytesBetweenAsks, 'm');
    // The nested name checks that a folder created during extraction is guarded against the same
    // race.
    for (const char* member : {"book.txt", "sub/book.txt"}) {
        cSharedLogging::Instance().ResetForTests();
        TempDir dir;
        MakeZip(dir.file("a.zip"), {{member, text}}, {.password = "", .stored = true});
        const std::string target = dir.file("out/") + member;
        ExtractOptions options;
        options.keepFolders = true;
        options.overwrite = false;
        // At the first ask, while the member is still being written, another file appears under
        // the member's own name. That folder already exists by this point, because the extraction
        // made it.
        options.keepGoing = [&](const Member&) {
            if (!Exists(target))
                WriteBytes(target, "the user's file");
            return true;
        };
        const ExtractResult r = Extract(dir.file("a.zip"), dir.file("out"), options);
        EXPECT_EQ(r.status, Status::Ok) << member;
        EXPECT_EQ(r.extracted, 0) << member;
        EXPECT_EQ(ReadBytes(target), "the user's file") << member;
        // Filters for the temporary-name prefix the writer uses, so a half-written member left
        // under that name would show up here.
        EXPECT_EQ(Everything(dir.file("out")).filter(".quirelle-tmp-"), QStringList{}) << member;
        EXPECT_NE(cSharedLogging::Instance().CurrentAction().find("Skipped archive member " + std::string(member)),
                  std::string::npos)
            << member;
    }
}

// A caller that holds the destination's descriptor has every member written
// below it: the folder's name swapped for a link to another folder while the
// first member is written leads nowhere the extraction goes.
TEST(ArchiveAccess, AHeldFolderIsWrittenThroughItsDescriptorNotItsName)
{
    TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.file("held")));
    QDir().mkpath(QString::fromStdString(dir.file("elsewhere")));
    WriteBytes(dir.file("elsewhere/book.txt"), "keep me");
    const std::string first(2 * kBytesBetweenAsks, 'f');
    MakeZip(dir.file("a.zip"), {{"first.txt", first}, {"book.txt", "the book"}, {"sub/notes.txt", "notes"}},
            {.password = "", .stored = true});
    // The descriptor is opened before extraction so that it refers to the real folder, whatever
    // later happens to its name.
    const int fd = ::open(dir.file("held").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool swapped = false;
    ExtractOptions options;
    options.keepFolders = true;
    options.folderFd = fd;
    // At the first ask the held folder is renamed to "moved" and a link to "elsewhere" is put in
    // its place; `swapped` records that both steps worked.
    options.keepGoing = [&](const Member&) {
        if (!swapped)
            swapped = ::rename(dir.file("held").c_str(), dir.file("moved").c_str()) == 0 &&
                      ::symlink(dir.file("elsewhere").c_str(), dir.file("held").c_str()) == 0;
        return true;
    };
    const ExtractResult r = Extract(dir.file("a.zip"), dir.file("held"), options);
    ::close(fd);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_EQ(r.extracted, 3);
    // All three members, including the one in a sub-folder created after the swap, land in the
    // renamed folder the descriptor refers to.
    EXPECT_TRUE(ReadBytes(dir.file("moved/first.txt")) == first);
    EXPECT_EQ(ReadBytes(dir.file("moved/book.txt")), "the book");
    EXPECT_EQ(ReadBytes(dir.file("moved/sub/notes.txt")), "notes");
    EXPECT_EQ(ReadBytes(dir.file("elsewhere/book.txt")), "keep me");
    EXPECT_EQ(Everything(dir.file("elsewhere")), QStringList{"book.txt"});
}

// The contents of the generated members of the rar 5 fixtures: little-endian
// 32-bit words k*k - 3k + 1 + seed for k = 1, 2, ..., never below 0.
std::string Pattern(int seed, int size)
{
    std::string data;
    for (int k = 1; k <= size / 4; ++k) {
        // The value is clamped at zero. Example: with seed 0, k = 1 gives 1 - 3 + 1 = -1, which
        // becomes 0, and k = 3 gives 9 - 9 + 1 = 1.
        const long long value = std::max(0LL, 1LL * k * k - 3LL * k + 1 + seed);
        // Writes the word's four bytes, lowest first. A size of 1200 gives 300 words.
        for (int b = 0; b < 4; ++b)
            data.push_back(static_cast<char>((value >> (8 * b)) & 0xFF));
    }
    return data;
}

TEST(ArchiveAccess, RealRarFivesListAndExtractEveryMember)
{
    struct Expected {
        std::string name;
        int seed, size;
    };
    struct Case {
        std::string archive;
        std::vector<Expected> members;
    } cases[] = {
        {"test_read_format_rar5_stored.rar", {}},
        {"test_read_format_rar5_compressed.rar", {{"test.bin", 0, 1200}}},
        {"test_read_format_rar5_multiple_files.rar",
         {{"test1.bin", 1, 4096}, {"test2.bin", 2, 4096}, {"test3.bin", 3, 4096}, {"test4.bin", 4, 4096}}},
        {"test_read_format_rar5_solid.rar",
         {{"test.bin", 0, 1200}, {"test1.bin", 1, 4096}, {"test2.bin", 2, 4096}, {"test3.bin", 3, 4096},
          {"test4.bin", 4, 4096}, {"test5.bin", 5, 4096}, {"test6.bin", 6, 4096}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        TempDir dir;
        // The archive is listed and extracted separately, so the listing's names and sizes are
        // checked against the files actually written.
        const Listing l = List(FixturePath("archives/" + std::string(c.archive)));
        ASSERT_EQ(l.status, Status::Ok);
        const ExtractResult r = Extract(FixturePath("archives/" + std::string(c.archive)), dir.file("out"), {});
        EXPECT_EQ(r.status, Status::Ok);
        if (c.members.empty()) { // the stored one: a text member
            ASSERT_EQ(l.members.size(), 1u);
            EXPECT_EQ(ReadBytes(dir.file("out/helloworld.txt")), "hello libarchive test suite!\n");
            continue;
        }
        ASSERT_EQ(l.members.size(), c.members.size());
        EXPECT_EQ(r.extracted, static_cast<int>(c.members.size()));
        for (size_t i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(l.members[i].name, c.members[i].name);
            EXPECT_EQ(l.members[i].size, c.members[i].size);
            EXPECT_FALSE(l.members[i].encrypted);
            // The solid archive's later members are read correctly only if the earlier ones were
            // unpacked in order; every file is compared in full.
            EXPECT_EQ(ReadBytes(dir.file("out/" + c.members[i].name)), Pattern(c.members[i].seed, c.members[i].size))
                << c.members[i].name;
        }
    }
}

TEST(ArchiveAccess, RealRarFourWithFoldersAndALink)
{
    TempDir dir;
    const Listing l = List(FixturePath("archives/test_read_format_rar.rar"));
    ASSERT_EQ(l.status, Status::Ok);
    std::vector<std::string> names;
    for (const Member& m : l.members)
        names.push_back(m.name + (m.folder ? " (folder)" : "") + (m.link ? " (link)" : ""));
    // The listing keeps the archive's own order, so "testdir" comes after the file inside it, and
    // folders and links are flagged.
    EXPECT_EQ(names, (std::vector<std::string>{"test.txt", "testlink (link)", "testdir/test.txt",
                                               "testdir (folder)", "testemptydir (folder)"}));
    ExtractOptions keep;
    keep.keepFolders = true;
    const ExtractResult r = Extract(FixturePath("archives/test_read_format_rar.rar"), dir.file("out"), keep);
    EXPECT_EQ(r.status, Status::Refused); // the link
    // The link is refused, which is why the status is Refused. `extracted` counts only the two
    // files; both folders, including the empty one, are still created.
    EXPECT_EQ(r.extracted, 2);
    EXPECT_EQ(Everything(dir.file("out")),
              (QStringList{"test.txt", "testdir", "testdir/test.txt", "testemptydir"}));
    EXPECT_EQ(ReadBytes(dir.file("out/test.txt")), ReadBytes(dir.file("out/testdir/test.txt")));
    // Both files hold the same 20 bytes, so matching sizes alone would not show which member was
    // written where.
    EXPECT_EQ(ReadBytes(dir.file("out/test.txt")).size(), 20u);
}

TEST(ArchiveAccess, RealZipWithADamagedMember)
{
    // The second member of this archive carries a wrong checksum.
    TempDir dir;
    // This is the same fixture the listing test reads in full; the listing does not check
    // contents, only extraction does.
    const ExtractResult r = Extract(FixturePath("archives/test_read_format_zip.zip"), dir.file("out"), {});
    EXPECT_EQ(r.status, Status::Damaged);
    EXPECT_EQ(r.extracted, 1);
    // The damaged member leaves nothing behind, not even a partial file.
    EXPECT_EQ(Everything(dir.file("out")), QStringList{"file1"});
    EXPECT_EQ(ReadBytes(dir.file("out/file1")), "hello\nhello\nhello\n");
}

TEST(ArchiveAccess, ExistingLinkAtTheTargetNameIsReplacedNotFollowed)
{
    TempDir dir;
    rt::ReadingHold hold; // a folder of our own copies
    // The record names book.txt, which makes replacing that name allowed through the held
    // descriptor.
    const std::string out = rt::MakeOwnedFolder(dir.path(), {dir.path(), dir.file("a.zip"), "book.txt"}, hold);
    ASSERT_FALSE(out.empty());
    WriteBytes(dir.file("outside.txt"), "keep me");
    // The target name is a link to a file outside the owned folder.
    ASSERT_EQ(symlink(dir.file("outside.txt").c_str(), (out + "/book.txt").c_str()), 0);
    MakeZip(dir.file("a.zip"), {{"book.txt", "the book"}});
    ExtractOptions ours;
    ours.overwrite = true;
    ours.folderFd = hold.fd();
    EXPECT_EQ(Extract(dir.file("a.zip"), out, ours).status, Status::Ok);
    EXPECT_EQ(ReadBytes(dir.file("outside.txt")), "keep me");
    // The link itself was replaced by a regular file, not written through.
    EXPECT_FALSE(QFileInfo(QString::fromStdString(out + "/book.txt")).isSymLink());
    EXPECT_EQ(ReadBytes(out + "/book.txt"), "the book");
}

} // namespace
