// PalmDOC books written by Debian's txt2pdbdoc at test time, stored and
// compressed, read back byte for byte; then the same books cut short and with
// a damaged record table.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "formats/clsPDBConv.h"
#include "support/FakeClock.h"
#include "support/LogText.h"
#include "support/TempDir.h"

namespace {

// Several 4 KB records: repeated phrases for back-references, blanks before
// letters for the blank-and-letter bytes, Windows-1252 letters, line ends.
std::string SampleBook()
{
    std::string text;
    for (int i = 0; text.size() < 13000; ++i) {
        text += "Chapter " + std::to_string(i) + "\n\nIt was the best of times, it was the worst of times; ";
        text += "caf\xE9 cr\xE8me \x93quoted\x94 \x97 na\xEFve. ";
        text += std::string(static_cast<size_t>(i % 7), 'z') + " line " + std::to_string(i * 7919) + ".\n";
    }
    return text + "The end.";
}

class PdbToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool = QStandardPaths::findExecutable("txt2pdbdoc");
        if (tool.isEmpty())
            GTEST_SKIP() << "txt2pdbdoc is not installed (apt-get install txt2pdbdoc): PalmDOC tool fixtures skipped";
        reader.Error = [this](const std::string& m) { errors.push_back(m); };
        WriteBytes(dir.file("book.txt"), text);
    }

    // The book as txt2pdbdoc writes it; -b keeps the 8-bit letters.
    std::string Make(const QStringList& options)
    {
        QProcess process;
        process.start(tool, options + QStringList{"-b", "Sample", QString::fromStdString(dir.file("book.txt")),
                                                   QString::fromStdString(dir.file("made.pdb"))});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return ReadBytes(dir.file("made.pdb"));
    }

    bool Read(const std::string& bytes)
    {
        WriteBytes(dir.file("read.pdb"), bytes);
        return reader.ConvertFile(dir.file("read.pdb"), true);
    }

    QString tool;
    TempDir dir;
    FakeClock clock;
    clsPDBConv reader;
    std::vector<std::string> errors;
    const std::string text = SampleBook();
};

TEST_F(PdbToolTest, StoredAndCompressedBooksDecodeExactly)
{
    const std::string stored = Make({"-c"});
    ASSERT_GT(stored.size(), text.size());
    EXPECT_TRUE(Read(stored));
    EXPECT_EQ(reader.ConvertedString, text);

    const std::string compressed = Make({});
    ASSERT_LT(compressed.size(), stored.size()) << "the tool did not compress";
    EXPECT_TRUE(Read(compressed));
    EXPECT_EQ(reader.ConvertedString, text);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PdbToolTest, CutShortBooksShowWhatIsLeftDamagedOnesAreRefused)
{
    const std::string compressed = Make({});
    const std::string stored = Make({"-c"});
    // The record list and the first records' offsets, as the file has them.
    auto offset = [&](const std::string& file, size_t record) {
        size_t at = 78 + 8 * record;
        return (size_t(uint8_t(file[at])) << 24) | (size_t(uint8_t(file[at + 1])) << 16) |
               (size_t(uint8_t(file[at + 2])) << 8) | size_t(uint8_t(file[at + 3]));
    };
    std::string badOffset = compressed;
    badOffset[78 + 8 * 2] = '\x40'; // record 2 now starts 1 GB in
    std::string backwards = stored;
    backwards[78 + 8 * 3 + 2] = 0; // record 3 now starts before record 2
    backwards[78 + 8 * 3 + 3] = 0;
    // Cut inside the text: the start of the book, as far as it goes, with the
    // shortfall in the log. txt2pdbdoc counts the text's length in the header.
    const std::string cut[] = {
        compressed.substr(0, compressed.size() - 100), // inside the last record
        compressed.substr(0, offset(compressed, 2) + 10),
        stored.substr(0, stored.size() - 1),
    };
    for (const std::string& file : cut) {
        errors.clear();
        EXPECT_TRUE(Read(file)) << file.size();
        EXPECT_TRUE(errors.empty());
        EXPECT_GT(reader.ConvertedString.size(), 4000u);
        EXPECT_EQ(text.substr(0, reader.ConvertedString.size()), reader.ConvertedString);
    }
    // A header that counts CR LF line ends where the text holds line feeds is
    // no shortfall: the whole text, nothing logged.
    std::string crlf = compressed;
    const size_t doc = offset(compressed, 0);
    const uint32_t counted = static_cast<uint32_t>(text.size() + std::count(text.begin(), text.end(), '\n'));
    for (int k = 0; k < 4; ++k)
        crlf[doc + 4 + k] = static_cast<char>((counted >> (8 * (3 - k))) & 0xFF);
    const size_t logged = LogText().size();
    EXPECT_TRUE(Read(crlf));
    EXPECT_EQ(reader.ConvertedString, text);
    EXPECT_EQ(LogText().find("the header announces", logged), std::string::npos);

    const std::string cases[] = {
        stored.substr(0, offset(stored, 0) + 8), // inside the document header
        compressed.substr(0, 90),                 // inside the record list
        badOffset,
        backwards,
    };
    int i = 0;
    for (const std::string& file : cases) {
        errors.clear();
        EXPECT_FALSE(Read(file)) << "case " << i;
        ASSERT_EQ(errors.size(), 1u) << "case " << i;
        EXPECT_EQ(errors[0], "Error in file") << "case " << i;
        ++i;
    }
}

} // namespace
