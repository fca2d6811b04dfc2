#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "support/PdbTestWriter.h"
#include "formats/PalmDocDecompressor.h"
#include "formats/clsPDBConv.h"
#include "platform/FileReadAhead.h"
#include "platform/FileSystem.h"
#include "platform/Processors.h"
#include "support/FakeClock.h"
#include "support/HeldRead.h"
#include "support/LogText.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

using pdbtest::BackReference;
using pdbtest::Database;
using pdbtest::DocHeader;

// A record of random bytes: mostly letters (now and then a "<", one in
// tagOdds of them, when tagOdds is not 0), short back-references and literal
// runs, some cut off at the record's end.
std::string RandomRecord(std::mt19937& rng, unsigned tagOdds)
{
    std::string record;
    for (int k = static_cast<int>(rng() % 300); k > 0; --k) {
        const unsigned pick = rng() % 10;
        if (pick < 4)
            record += static_cast<char>(tagOdds != 0 && rng() % tagOdds == 0 ? '<' : 'a' + rng() % 26);
        else if (pick < 7)
            record += BackReference(1 + rng() % 40, 3 + rng() % 8);
        else if (pick < 8)
            record += static_cast<char>(1 + rng() % 8);
        else
            record += static_cast<char>(rng() % 256);
    }
    return record;
}

class PdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reader.Progress = [this](const std::string& m, int, int) { progress.push_back(m); };
        reader.Error = [this](const std::string& m) { errors.push_back(m); };
    }
    bool Convert(const std::string& bytes, bool quiet = true)
    {
        WriteBytes(dir.file("book.pdb"), bytes);
        return reader.ConvertFile(dir.file("book.pdb"), quiet);
    }

    bool SawProgress(const std::string& message) const
    {
        return std::find(progress.begin(), progress.end(), message) != progress.end();
    }

    TempDir dir;
    FakeClock clock;
    clsPDBConv reader;
    ScriptedInteraction user;
    std::vector<std::string> progress, errors;

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Question& q : user.Asked(QuestionKind::MsgBox))
            texts.push_back(q.text);
        return texts;
    }
};

TEST_F(PdbTest, StoredTextIsTheRecordsJoined)
{
    for (const char* id : {"TEXtREAd", "BOOKMOBI"}) {
        EXPECT_TRUE(Convert(Database(id, {DocHeader(1, 11), "Hello ", "World  "})));
        EXPECT_EQ(reader.ConvertedString, "Hello World  ");
    }
    EXPECT_TRUE(SawProgress("Found 2 parts. Unpacking ..."));
    EXPECT_TRUE(SawProgress("Unpacked 2 parts."));
    EXPECT_TRUE(errors.empty());
    // The folder of a book whose head was read, for the reader's next book.
    EXPECT_EQ(reader.BookFolder, dir.path() + "/");
}

// A stored book's text is gathered over the file's own bytes: records of
// no length and records sharing their start read as they stand.
TEST_F(PdbTest, StoredRecordsGatherOverTheFileAsTheyStand)
{
    const std::string text(200, 'A');
    std::string bytes = Database("TEXtREAd", {DocHeader(1, 0), text + "B", "C", "D"});
    // The second text record begins where the first one does: the first is
    // empty, the second runs on to where the third begins.
    const size_t list = 78;
    bytes.replace(list + 16, 4, bytes.substr(list + 8, 4));
    ASSERT_TRUE(Convert(bytes));
    EXPECT_EQ(reader.ConvertedString, text + "BCD");
}

TEST_F(PdbTest, CompressedRecordsShareTheOutput)
{
    std::string first = std::string("\x02" "ab", 3) + BackReference(1, 10) + "\xC1";
    std::string second = "x" + BackReference(4, 3) + "  ";
    EXPECT_TRUE(Convert(Database("TEXtREAd", {DocHeader(2, 20), first, second})));
    EXPECT_EQ(reader.ConvertedString, "abbbbbbbbbbb Axb A");
    // The trailing blanks of the last record go; nothing else is trimmed.
    EXPECT_TRUE(Convert(Database("TEXtREAd", {DocHeader(2, 4), "ab  "})));
    EXPECT_EQ(reader.ConvertedString, "ab");
}

TEST_F(PdbTest, DecodingProblemsEndOnlyTheirRecord)
{
    std::string cut = "ab\x85";                      // ends inside a back-reference
    std::string far = "c" + BackReference(50, 3) + "d"; // reaches before the start
    EXPECT_TRUE(Convert(Database("TEXtREAd", {DocHeader(2, 4), cut, far, "e"})));
    EXPECT_EQ(reader.ConvertedString, "abce");
    EXPECT_TRUE(SawProgress("Next char missing in DecompressAndSave"));
    EXPECT_TRUE(SawProgress("Index value too high in DecompressAndSave"));
}

TEST_F(PdbTest, ZeroBytesAreLeftOutAndTheTextGoesOn)
{
    EXPECT_TRUE(Convert(Database("TEXtREAd", {DocHeader(2, 5), std::string("ab\0cd", 5)})));
    EXPECT_EQ(reader.ConvertedString, "abcd");
    // A back-reference of distance 0 yields zero bytes: left out as well.
    EXPECT_TRUE(Convert(Database("TEXtREAd", {DocHeader(2, 8), "ab" + BackReference(0, 3) + "cd"})));
    EXPECT_EQ(reader.ConvertedString, "abcd");
}

TEST_F(PdbTest, OutputGrowsPastTheLengthTheHeaderGives)
{
    EXPECT_TRUE(Convert(Database("TEXtREAd", {DocHeader(2, 1), "abcdefgh" + BackReference(8, 10)})));
    EXPECT_EQ(reader.ConvertedString, "abcdefghabcdefghab");
    EXPECT_TRUE(errors.empty());
}

// The decoding rules written out plainly, one byte at a time into a growing
// text, as the model the decoder is held to.
std::string ModelDecode(const std::vector<std::string>& records)
{
    std::string out;
    for (const std::string& record : records) {
        for (size_t r = 0; r < record.size();) {
            const unsigned char b = static_cast<unsigned char>(record[r]);
            if (b == 0 || (b >= 9 && b <= 127)) {
                out += static_cast<char>(b);
                ++r;
            } else if (b <= 8) {
                for (size_t k = 1; k <= b && r + k < record.size(); ++k)
                    out += record[r + k];
                r += b + 1;
            } else if (b <= 191) {
                if (r + 1 >= record.size())
                    break;
                const unsigned w = (b << 8) | static_cast<unsigned char>(record[r + 1]);
                const size_t distance = (w & 0x3FFF) >> 3;
                const size_t length = (w & 7) + 3;
                if (distance > out.size())
                    break;
                for (size_t k = 0; k < length; ++k)
                    out += distance == 0 ? '\0' : out[out.size() - distance];
                r += 2;
            } else {
                out += ' ';
                out += static_cast<char>(b - 128);
                ++r;
            }
        }
    }
    std::erase(out, '\0');
    const size_t last = out.find_last_not_of(' ');
    out.resize(last == std::string::npos ? 0 : last + 1);
    return out;
}

// A long text, whose buffer is prefaulted before it is unpacked, comes out
// whole, also when the header gives it less capacity than the records fill.
TEST_F(PdbTest, ALongTextFillsItsCapacityAndGrowsPastIt)
{
    std::string record = "abcdefgh";
    for (int k = 0; k < 400; ++k)
        record += BackReference(8, 10);
    const std::vector<std::string> records(300, record);
    for (const uint32_t length : {300u * 4008u, 1024u * 1024u}) {
        std::vector<std::string> file = {DocHeader(2, length)};
        file.insert(file.end(), records.begin(), records.end());
        ASSERT_TRUE(Convert(Database("TEXtREAd", file))) << length;
        EXPECT_EQ(reader.ConvertedString.size(), 300u * 4008u) << length;
        EXPECT_TRUE(reader.ConvertedString == ModelDecode(records)) << length;
    }
}

// Records that each refer only to their own text: random ones behind more
// letters than a back-reference reaches over, and repeated letters.
std::vector<std::string> OwnTextRecords(std::mt19937& rng, size_t count)
{
    std::string repeated = "abcdefgh";
    for (int k = 0; k < 400; ++k)
        repeated += BackReference(8, 10);
    std::vector<std::string> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(i % 3 == 0 ? std::string(2048, static_cast<char>('a' + i % 26)) + RandomRecord(rng, 0)
                                     : repeated);
    return records;
}

// Unpacked in parallel, records give the bytes and the ends they give one by
// one (a reference cut by the record's end and one of distance 0 among them);
// a record that refers before its own start leaves it to the one-by-one way.
TEST(PdbInParallelTest, RecordsUnpackedInParallelAreTheRecordsOneByOne)
{
    std::mt19937 rng(23);
    std::vector<std::string> records = OwnTextRecords(rng, 300);
    records[10] = std::string(40, 'q') + std::string("\x80\x05", 2);      // distance 0: zeros
    records[20] = std::string(40, 'r') + std::string("\x80", 1);           // a reference cut by the end
    palmdoc::OutputBuffer oneByOne;
    std::vector<palmdoc::RecordEnd> endsOneByOne;
    for (const std::string& record : records)
        endsOneByOne.push_back(palmdoc::DecompressRecord(record, oneByOne));

    std::vector<std::string_view> views(records.begin(), records.end());
    palmdoc::OutputBuffer inParallel;
    std::vector<palmdoc::RecordEnd> ends;
    ASSERT_TRUE(palmdoc::DecompressRecordsInParallel(views, inParallel, ends, 3));
    EXPECT_TRUE(inParallel.bytes == oneByOne.bytes);
    EXPECT_TRUE(ends == endsOneByOne);
    EXPECT_EQ(ends[20], palmdoc::RecordEnd::NextCharMissing);

    records[150] = "x" + BackReference(20, 5);
    views.assign(records.begin(), records.end());
    EXPECT_FALSE(palmdoc::DecompressRecordsInParallel(views, inParallel, ends, 3));
    EXPECT_TRUE(inParallel.bytes.empty());
}

// Records of one length, as writers make them (the last shorter or longer,
// or one in the middle of another length), unpacked in parallel, give the
// bytes they give one by one.
TEST(PdbInParallelTest, RecordsOfOneLengthUnpackInParallelAsOneByOne)
{
    std::string repeated = "abcdefgh";
    for (int k = 0; k < 400; ++k)
        repeated += BackReference(8, 10);
    std::vector<std::vector<std::string>> books(4, std::vector<std::string>(200, repeated));
    books[1].back() = "short";
    books[2].back() = repeated + repeated;
    books[3][77] = repeated.substr(0, 100);
    for (size_t b = 0; b < books.size(); ++b) {
        palmdoc::OutputBuffer oneByOne;
        for (const std::string& record : books[b])
            palmdoc::DecompressRecord(record, oneByOne);
        const std::vector<std::string_view> views(books[b].begin(), books[b].end());
        palmdoc::OutputBuffer inParallel;
        std::vector<palmdoc::RecordEnd> ends;
        ASSERT_TRUE(palmdoc::DecompressRecordsInParallel(views, inParallel, ends, 3)) << b;
        EXPECT_TRUE(inParallel.bytes == oneByOne.bytes) << b;
    }
}

// A long book (its records unpacked in parallel) comes out as the model
// decodes it, also when one record refers to the text before it.
TEST_F(PdbTest, ALongBookDecodesAsTheModelDoes)
{
    std::mt19937 rng(29);
    std::vector<std::string> records = OwnTextRecords(rng, 2600);
    for (const bool referringBack : {false, true}) {
        if (referringBack)
            records[1300] = "x" + BackReference(30, 7);
        const std::string model = ModelDecode(records);
        std::vector<std::string> file = {DocHeader(2, static_cast<uint32_t>(model.size()))};
        file.insert(file.end(), records.begin(), records.end());
        ASSERT_TRUE(Convert(Database("TEXtREAd", file))) << referringBack;
        EXPECT_GT(reader.ConvertedString.size(), 8u * 1024u * 1024u);
        EXPECT_TRUE(reader.ConvertedString == model) << referringBack;
    }
}

// A long book's text comes out as the model decodes it.
TEST_F(PdbTest, ALongBookUnpacksAsTheModelDecodesIt)
{
    std::mt19937 rng(31);
    const std::vector<std::string> records = OwnTextRecords(rng, 2600);
    const std::string model = ModelDecode(records);
    std::vector<std::string> file = {DocHeader(2, static_cast<uint32_t>(model.size()))};
    file.insert(file.end(), records.begin(), records.end());
    const std::string bytes = Database("TEXtREAd", file);
    const std::string path = dir.file("long.pdb");
    WriteBytes(path, bytes);
    ASSERT_TRUE(reader.ConvertFile(path, true));
    EXPECT_TRUE(reader.ConvertedString == model);
}

TEST_F(PdbTest, CompressedRecordsDecodeAsTheModelDoes)
{
    // Hand-made edge cases, then records of random bytes (mostly short
    // back-references and literal runs, some cut off at the record's end).
    std::vector<std::vector<std::string>> books = {
        {std::string("ab", 2) + BackReference(1, 10) + BackReference(2, 10)}, // overlapping copies
        {"abcdefghijk" + BackReference(10, 4) + BackReference(11, 10)},      // copies that do not overlap
        {std::string("\x08" "abc", 4)},                                        // a literal run cut by the end
        {"abc", std::string("\x80\x05" "x", 3)},                               // distance 0: zeros end the text
        {"abc", std::string("\x80", 1), "d" + BackReference(4, 3)},            // cut, then on in the next record
    };
    std::mt19937 rng(16);
    for (int book = 0; book < 200; ++book) {
        std::vector<std::string> records;
        for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n)
            records.push_back(RandomRecord(rng, 0));
        books.push_back(records);
    }
    for (const std::vector<std::string>& records : books) {
        std::vector<std::string> file = {DocHeader(2, 10)};
        file.insert(file.end(), records.begin(), records.end());
        ASSERT_TRUE(Convert(Database("TEXtREAd", file)));
        ASSERT_EQ(reader.ConvertedString, ModelDecode(records)) << ::testing::PrintToString(records);
    }
}

// Scanning records without writing them tells what decoding them does: the
// bytes each yields (a record ended early by a back-reference reaching before
// the output included), and whether the output holds a byte by then.
TEST(PdbScanTest, ScanningTellsWhatDecodingYields)
{
    std::vector<std::vector<std::string>> books = {
        {"a<b" + BackReference(2, 3)},                                      // a literal, then repeated
        {"abcdefg" + BackReference(7, 7) + "h"},                            // its second byte is a "<" only
        {std::string("\x03" "x<y", 4), std::string("\xBC", 1)},           // in a literal run; a cut reference
        {"ab" + BackReference(50, 3) + "<"},                                // a reference before the start ends the record
        {std::string(3000, 'a'), "b" + BackReference(2040, 10) + "c<"},     // far back, but inside the output
        {"x", std::string("\xC0\x01" "<", 3)},                             // a blank and a letter; a run cut by the end
    };
    std::mt19937 rng(41);
    for (int book = 0; book < 200; ++book) {
        std::vector<std::string> records;
        for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n)
            records.push_back(RandomRecord(rng, 50));
        books.push_back(records);
    }
    for (const std::vector<std::string>& records : books) {
        palmdoc::OutputBuffer output;
        bool found = false;
        for (const std::string& record : records) {
            const size_t before = output.bytes.size();
            const palmdoc::RecordScan scan = palmdoc::ScanRecord(record, before, '<');
            palmdoc::DecompressRecord(record, output);
            found = found || scan.found;
            ASSERT_EQ(scan.yield, output.bytes.size() - before) << ::testing::PrintToString(records);
            ASSERT_EQ(found, output.bytes.find('<') != std::string::npos) << ::testing::PrintToString(records);
        }
    }
}

TEST_F(PdbTest, TestedFailures)
{
    // The folder is kept once the head is read, whatever follows.
    EXPECT_FALSE(reader.ConvertFile(dir.file("none.pdb"), true));
    EXPECT_EQ(errors.back(), "File does not exist");
    EXPECT_EQ(reader.BookFolder, "");

    std::string valid = Database("TEXtREAd", {DocHeader(1, 1), "x"});
    EXPECT_TRUE(Convert(valid));
    EXPECT_FALSE(Convert(valid.substr(0, 78)));
    EXPECT_EQ(errors.back(), "File is too short.");
    EXPECT_EQ(reader.BookFolder, "") << "none from an earlier conversion";
    std::string header79 = valid.substr(0, 78) + "x";
    EXPECT_FALSE(Convert(header79));
    EXPECT_EQ(errors.back(), "Error in file"); // read: its record list runs past the end
    EXPECT_EQ(reader.BookFolder, dir.path() + "/");

    EXPECT_FALSE(Convert(Database("TEXtREAd", {DocHeader(0, 1), "x"})));
    EXPECT_EQ(errors.back(), "Error in file");
    EXPECT_EQ(clock.Slept(), 3000);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PdbTest, UnknownIdentifierIsRefused)
{
    std::string file = Database("ABCDefgh", {DocHeader(1, 1), "x"});
    EXPECT_FALSE(Convert(file, true));
    EXPECT_EQ(errors.back(), "Unrecognised file format.");
    EXPECT_TRUE(Messages().empty());

    user.AnswerMsgBox(rt::vbOK);
    EXPECT_FALSE(Convert(file, false));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Sorry, I don't recognise PDB format ABCDefgh");
    EXPECT_EQ(errors.back(), "Unrecognised file format.");

    // The type as the message shows it: its printable characters, any other
    // byte a "?". With a handler of the refusal, the handler tells it.
    std::vector<std::string> refused;
    reader.Refused = [&](const std::string& m) { refused.push_back(m); };
    EXPECT_FALSE(Convert(Database(std::string("t\0\x01\x7f\xe9k n", 8), {DocHeader(1, 1), "x"}), false));
    EXPECT_EQ(refused, std::vector<std::string>{"Sorry, I don't recognise PDB format t????k n"});
    EXPECT_EQ(Messages().size(), 1u) << "no box of its own";
    EXPECT_EQ(errors.back(), "Unrecognised file format.");
}

// A type this reader does not open is refused on the file's head alone:
// nothing behind the head is read (here a pipe whose writer stays, so a read
// to its end would wait for it), and a read ahead of the file is cancelled
// before the refusal is told, its next piece never read.
TEST_F(PdbTest, AnUnknownTypeIsRefusedOnTheHeadAlone)
{
    const std::string file = Database("ABCDefgh", {DocHeader(1, 1), "x"});
    const std::string fifo = dir.file("piped.pdb");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    // Should the whole pipe be read after all, its writer goes in the end,
    // so that the test fails instead of waiting for ever.
    std::promise<void> converted;
    std::atomic<bool> writerGone{false};
    std::thread keeper([&, done = converted.get_future()] {
        done.wait_for(std::chrono::seconds(60));
        writerGone = true;
        ::close(writer);
    });
    EXPECT_FALSE(reader.ConvertFile(fifo, true));
    EXPECT_FALSE(writerGone) << "refused before the pipe ended";
    converted.set_value();
    keeper.join();
    EXPECT_EQ(errors.back(), "Unrecognised file format.");

    if (rt::UsableProcessors() < 2)
        return;
    const std::string large = dir.file("large.pdb");
    WriteBytes(large, file + std::string(8 * 1024 * 1024, 'x'));
    HeldRead held(large);
    user.AnswerMsgBox(rt::vbOK);
    EXPECT_FALSE(reader.ConvertFile(large, false, std::move(held.read)));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Sorry, I don't recognise PDB format ABCDefgh"});
    EXPECT_TRUE(held.future.isCanceled());
    EXPECT_EQ(held.Finish(), 2) << "the read stopped at its next piece";
}

TEST_F(PdbTest, WarnedIdentifiersAreReadAfterTheirMessage)
{
    // These keep the document header directly behind the record list.
    std::string file = "Test";
    file.resize(60, '\0');
    file += "ToGoToGo";
    file += std::string(8, '\0');
    pdbtest::PutBig(file, 2, 2);
    pdbtest::PutBig(file, 110, 4); // its listed record 0: the "z"s, no header at all
    pdbtest::PutBig(file, 0, 4);
    pdbtest::PutBig(file, 126, 4);
    pdbtest::PutBig(file, 0, 4);
    file += DocHeader(1, 4); // at 94, behind the list
    file += std::string(16, 'z');
    file += "text";
    user.AnswerMsgBox(rt::vbOK);
    EXPECT_TRUE(Convert(file, false));
    EXPECT_EQ(reader.ConvertedString, "text");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "'ToGoToGo' file format not supported. I'll attempt to open the file, but don't be surprised if it "
              "doesn't work.");

    std::string pnr = Database("PNRdPPrs", {std::string("\0\2\0\0\0\x10\0\0\0\0\0\0\0\0\0\0", 16), "abc"});
    EXPECT_TRUE(Convert(pnr, true));
    EXPECT_EQ(reader.ConvertedString, "abc");
}

TEST_F(PdbTest, OnlyTheTextRecordsAreRead)
{
    // Record 0 counts one text record; a picture record follows it.
    std::string header = DocHeader(1, 5);
    header[9] = 1;
    EXPECT_TRUE(Convert(Database("BOOKMOBI", {header, "words", "\x89PNG picture"})));
    EXPECT_EQ(reader.ConvertedString, "words");
}

TEST_F(PdbTest, MobipocketTrailingEntriesAreNotText)
{
    // A version 6 Mobipocket header whose flags announce one trailing entry
    // (bit 1) and the multibyte count (bit 0) behind each text record.
    std::string header = DocHeader(2, 5);
    header += "MOBI";
    pdbtest::PutBig(header, 0xE8, 4); // header length
    header.resize(36, '\0');
    pdbtest::PutBig(header, 6, 4);    // version
    header.resize(0xF2, '\0');
    pdbtest::PutBig(header, 3, 2);
    header.resize(0x100, '\0');
    std::string first("abc\0xy\x83", 7);    // count byte 0, then the entry "xy\x83" of size 3
    std::string second("de\xE9\x01\x81", 5); // one more byte under count byte 1, entry "\x81" of size 1
    EXPECT_TRUE(Convert(Database("BOOKMOBI", {header, first, second})));
    EXPECT_EQ(reader.ConvertedString, "abcde");
}

// Damaged and unsupported databases take the failure code path: an error message,
// the pause, False, and the reason in the log; a book cut short or with
// records missing shows the text it has.
TEST_F(PdbTest, DamagedAndUnsupportedFilesAreRefused)
{
    const std::string good = Database("TEXtREAd", {DocHeader(1, 6), "abc", "def"});
    auto patched = [&](size_t at, uint32_t value, int width) {
        std::string file = good;
        std::string bytes;
        pdbtest::PutBig(bytes, value, width);
        file.replace(at, static_cast<size_t>(width), bytes);
        return file;
    };
    const size_t doc = 78 + 3 * 8 + 2; // record 0, behind the list and its gap
    std::string encryptedHeader = DocHeader(2, 3);
    encryptedHeader[13] = 2;
    struct Case {
        std::string name;
        std::string file;
        std::string message;
    } cases[] = {
        {"no records", patched(76, 0, 2), "Error in file"},
        {"record list past the end", patched(76, 400, 2), "Error in file"},
        {"record inside the list", patched(78 + 8, 80, 4), "Error in file"},
        {"records out of order", patched(78 + 8, good.size() - 1, 4), "Error in file"},
        {"header cut short", patched(78, 110, 4), "Error in file"},
        {"unknown compression", patched(doc, 3, 2), "Error in file"},
        {"dictionary compression", Database("BOOKMOBI", {DocHeader(17480, 3), "abc"}),
         "The book is packed in a way this reader cannot unpack."},
        {"encrypted", Database("BOOKMOBI", {encryptedHeader, "abc"}), "The book is encrypted and cannot be read."},
        {"every text record past the end", patched(78 + 16, 0x7F000001, 4).replace(78 + 8, 4, "\x7F\0\0\0", 4),
         "Error in file"},
    };
    ASSERT_TRUE(Convert(good));
    ASSERT_EQ(reader.ConvertedString, "abcdef");
    // Damage that leaves text to show: the book shows it.
    const struct {
        const char* name;
        std::string file;
        std::string text;
    } shown[] = {
        // Record 2 lies past the end: record 1 holds the rest of the file.
        {"record past the end", patched(78 + 16, 0x7F000000, 4), "abcdef"},
        {"more text records than records", patched(doc + 8, 3, 2), "abcdef"},
        {"text shorter than announced", patched(doc + 4, 7, 4), "abcdef"},
    };
    for (const auto& c : shown) {
        errors.clear();
        EXPECT_TRUE(Convert(c.file)) << c.name;
        EXPECT_EQ(reader.ConvertedString, c.text) << c.name;
        EXPECT_TRUE(errors.empty()) << c.name;
    }
    for (const Case& c : cases) {
        errors.clear();
        clock.sleeps.clear();
        EXPECT_FALSE(Convert(c.file)) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0], c.message) << c.name;
        EXPECT_EQ(clock.Slept(), 1500) << c.name;
        EXPECT_NE(LogText().find(c.message + ": "), std::string::npos) << c.name;
    }
}

TEST(PdbBytesTest, BytesToNum)
{
    clsPDBConv reader;
    EXPECT_EQ(reader.BytesToNum({0x01, 0x02}, true), 258);
    EXPECT_EQ(reader.BytesToNum({0xFF, 0xFE}, true), 65534);
    EXPECT_EQ(reader.BytesToNum({0xFF, 0xFE}, false), -2);
}

} // namespace
