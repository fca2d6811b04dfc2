// Every loader given damaged bytes finishes: a valid book cut short at several
// places, the same book with bytes overwritten at random (a fixed seed, so a
// failure can be replayed), and plain noise. The PalmDOC reader refuses noise
// and shows what is left of a book cut short. The RTF loader gives noise an empty text; of a
// damaged document it gives no more text than the file holds, and every
// paragraph the damage left alone. Plain text keeps every letter up to the
// first NUL byte (where the reformatter ends a text); HTML gives no more text
// than the file holds, and a paragraph the damage left alone comes through.
#include <gtest/gtest.h>

#include <random>

#include "support/PdbTestWriter.h"
#include "core/cSharedLogging.h"
#include "formats/BookEncoding.h"
#include "formats/clsHTML.h"
#include "formats/clsNewImages.h"
#include "formats/clsPDB.h"
#include "formats/clsPDBConv.h"
#include "formats/clsRTF.h"
#include "formats/clsTXT.h"
#include "support/FakeClock.h"
#include "support/Fixtures.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace {

struct Damage {
    std::vector<std::string> cut, mutated, noise;
};

Damage Damaged(const std::string& good, uint32_t seed)
{
    std::mt19937 random(seed);
    Damage damage;
    for (size_t cut : {size_t(0), size_t(1), size_t(79), good.size() / 3, good.size() / 2, good.size() - 1})
        damage.cut.push_back(good.substr(0, std::min(cut, good.size() - 1)));
    for (int i = 0; i < 60; ++i) {
        std::string bytes = good;
        for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        damage.mutated.push_back(std::move(bytes));
    }
    for (int i = 0; i < 15; ++i) {
        std::string bytes(random() % 3000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        damage.noise.push_back(std::move(bytes));
    }
    return damage;
}

// True when the damaged bytes still hold the stretch of the good book from
// `from` to the end of `upTo` unchanged.
bool Intact(const std::string& good, const std::string& bytes, size_t from, const std::string& upTo)
{
    const size_t at = good.find(upTo);
    if (at == std::string::npos)
        return false;
    const size_t to = at + upTo.size();
    return bytes.size() >= to && bytes.compare(from, to - from, good, from, to - from) == 0;
}

// The ASCII letters of a text, in order.
std::string Letters(const std::string& text)
{
    std::string letters;
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letters += c;
    return letters;
}

class CorruptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        user.AcknowledgeMessages(true);
    }
    void TearDown() override
    {
        clsNewImages::Instance().ClearAll();
        // Hundreds of logged failures: the next test starts with an empty trail.
        cSharedLogging::Instance().ResetForTests();
    }
    std::string Put(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.file(name), bytes);
        return dir.file(name);
    }

    TempDir dir;
    FakeClock clock;
    ScriptedInteraction user;
};

TEST_F(CorruptionTest, PalmDocReader)
{
    std::string first = "It was the best of times, " + pdbtest::BackReference(19, 10) + "\xE9t\xE9 \x03\x01\x02\x03";
    std::string second = "worst" + pdbtest::BackReference(40, 7) + " of times.";
    const std::vector<std::string> records = {first, second, std::string(200, 'x')};
    auto book = [&](uint32_t textLength) {
        std::vector<std::string> all = {pdbtest::DocHeader(2, textLength)};
        all.insert(all.end(), records.begin(), records.end());
        return pdbtest::Database("TEXtREAd", all);
    };
    clsPDBConv reader;
    ASSERT_TRUE(reader.ConvertFile(Put("good.pdb", book(1)), true));
    const std::string good = book(static_cast<uint32_t>(reader.ConvertedString.size()));
    ASSERT_TRUE(reader.ConvertFile(Put("good.pdb", good), true));

    const std::string goodText = reader.ConvertedString;

    const Damage damage = Damaged(good, 20240601);
    // A book cut short shows the text that is left, the start of its text.
    for (const std::string& bytes : damage.cut) {
        if (reader.ConvertFile(Put("cut.pdb", bytes), true))
            EXPECT_EQ(goodText.substr(0, reader.ConvertedString.size()), reader.ConvertedString) << bytes.size();
        else
            EXPECT_LT(bytes.size(), 79u + 8 * 4 + 2 + 16) << "refused with its header whole";
    }
    for (const std::string& bytes : damage.noise)
        EXPECT_FALSE(reader.ConvertFile(Put("noise.pdb", bytes), true)) << bytes.size();
    for (const std::string& bytes : damage.mutated) {
        clsPDB loader;
        loader.ConvertAndLoad(Put("mutated.pdb", bytes));
        if (loader.ErrorOccurred) {
            EXPECT_EQ(loader.ConvertedString, "");
        }
    }
}

TEST_F(CorruptionTest, RtfLoader)
{
    const std::string good = FixtureBytes("formats/pandoc-sample.rtf");
    ASSERT_FALSE(good.empty());
    const Damage damage = Damaged(good, 7);
    auto load = [&](const std::string& bytes) {
        clsRTF loader;
        loader.ConvertAndLoad(Put("book.rtf", bytes));
        return loader.ConvertedString;
    };
    for (const std::string& bytes : damage.noise)
        EXPECT_EQ(load(bytes), "");
    // A paragraph comes through when the document is intact up to its end.
    const struct {
        const char* line;  // the end of the paragraph in the file
        const char* words; // what the reader sees of it
    } paragraphs[] = {
        {"Chapter One\\par}", "Chapter One"},
        {"striking thirteen.\\par}", "striking thirteen."},
        {"Last line.\\par}", "Last line."},
    };
    int whole = 0;
    for (const std::vector<std::string>* set : {&damage.cut, &damage.mutated}) {
        for (const std::string& bytes : *set) {
            const std::string text = load(bytes);
            EXPECT_LE(text.size(), bytes.size());
            for (const auto& p : paragraphs) {
                if (!Intact(good, bytes, 0, p.line))
                    continue;
                ++whole;
                EXPECT_NE(text.find(p.words), std::string::npos) << p.words << " from " << bytes.size() << " bytes";
            }
        }
    }
    EXPECT_GT(whole, 20) << "enough damaged books keep a paragraph whole for the check to count";
}

TEST_F(CorruptionTest, HtmlAndPlainTextLoaders)
{
    const std::string good = "<html><head><title>T</title><style>p{}</style></head><body><h1>One</h1>"
                             "<p>It &amp; <b>was</b> &#8220;dark&#8221; &eacute;<img src=\"pic.png\"> [pb]</p>"
                             "<p><i>Next</i><br>line &#x41; &bogus; &#;</p></body></html>";
    const size_t last = good.find("<p><i>Next");
    const Damage damage = Damaged(good, 99);
    int whole = 0;
    for (const std::vector<std::string>* set : {&damage.cut, &damage.mutated, &damage.noise}) {
        for (const std::string& bytes : *set) {
            const std::string html = clsHTML().LoadAndConvert(Put("book.htm", bytes));
            EXPECT_LE(html.size(), bytes.size());
            if (Intact(good, bytes, last, "line &#x41;")) {
                ++whole;
                EXPECT_NE(html.find("Next"), std::string::npos) << html;
                EXPECT_NE(html.find("line &#x41;"), std::string::npos) << html;
            }

            clsTXT text;
            text.ConvertAndLoad(Put("book.txt", bytes));
            const std::string book = bookencoding::ToBookText(bytes);
            EXPECT_EQ(Letters(text.ConvertedString), Letters(book.substr(0, book.find('\0'))));
        }
    }
    EXPECT_GT(whole, 20) << "enough damaged books keep the last paragraph whole for the check to count";
}

} // namespace
