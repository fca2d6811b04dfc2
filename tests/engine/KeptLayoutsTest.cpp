// The page tables kept for books laid out before: taken back only for the
// very inputs they were made from, and only when the record reads back sound.
#include <gtest/gtest.h>

#include <QDir>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/EngineFixtures.h"
#include "engine/KeptLayouts.h"
#include "engine/clsReindex.h"
#include "platform/ParallelFor.h"
#include "platform/Processors.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

// One book's layout inputs. Inputs() packs them for the key with the fixed 240 and true that
// Paginate also passes, plus the tables TablesFor says the text's style codes need. Paginate runs
// the reindex engine on them.
struct Layout {
    std::string text;
    clsFontMetrics metrics;
    int32_t firstPage = 1;
    double lineWidth = 2000;
    int32_t lines = 4;

    LayoutInputs Inputs() const
    {
        // The last member comes from TablesFor, so the key covers only the width tables of the
        // styles the text uses.
        return {text, metrics, firstPage, true, lineWidth, lines, 240, clsFontMetrics::TablesFor(text)};
    }
    PageTable Paginate() const
    {
        clsReindex engine;
        engine.SetWidthTables(metrics);
        PageTable table;
        table.Numberpages = firstPage;
        // The engine gets a copy, so the text the key is made from stays as it was.
        std::string copy = text;
        engine.NewReindexFile(copy, true, table, true, 0, lineWidth, lines, 240);
        return table;
    }
};

// Compares every part of a page table that a kept record must give back.
void ExpectSameTable(const PageTable& a, const PageTable& b)
{
    EXPECT_EQ(a.Numberpages, b.Numberpages);
    EXPECT_EQ(a.PageIndex, b.PageIndex);
    EXPECT_EQ(a.BoldIndex, b.BoldIndex);
    EXPECT_EQ(a.ItalicIndex, b.ItalicIndex);
    EXPECT_EQ(a.UnderlineIndex, b.UnderlineIndex);
}

// Prose with paragraphs, styles and words too long for a line.
std::string Prose(unsigned seed)
{
    // A fixed seed gives the same prose on every run. Its 3000 words include paragraph breaks,
    // bold and italic codes, a word longer than a line and bytes above 127.
    std::mt19937 rng(seed);
    const char* const words[] = {"the", "reader", "turned", "a", "page", "\x80" "bold\x81", "\x82" "it\x83",
                                 "everlastingly-long-word-without-a-break", "\r\n\r\n", "\xE9t\xE9"};
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::string(i ? " " : "") + words[rng() % std::size(words)];
    return text;
}

std::string FileOf(const std::string& folder)
{
    const QStringList names = QDir(QString::fromStdString(folder)).entryList({"*.layout"}, QDir::Files);
    // The path of the single .layout file, or empty when there is none or more than one.
    return names.size() == 1 ? folder + "/" + names[0].toStdString() : std::string();
}

} // namespace

TEST(KeptLayouts, AKeptTableIsTheOnePaginationMakesAndOnlyForTheSameInputs)
{
    clsFontMetrics other;
    // Widths different from the recorded ones, for the "width tables" change below.
    SurfaceRecording wider([](unsigned char c, bool bold, bool) { return (c == ' ' ? 60.0 : 130.0) + (bold ? 9 : 0); });
    other.MakeArrays(wider, "Wider", 10);

    // Two texts times two first pages, each in a fresh data folder.
    for (unsigned seed : {1u, 2u}) {
        for (int32_t firstPage : {1, 2}) {
            DataDir dir;
            const KeptLayouts kept([&] { return dir.file("Layouts"); });
            Layout book{Prose(seed), RecordedMetrics(), firstPage};
            const PageTable made = book.Paginate();
            // More than 20 pages, so the kept table holds real page starts.
            ASSERT_GT(made.Numberpages, 20);
            const std::string key = KeptLayouts::Key(book.Inputs());
            kept.Keep(key, made);
            std::optional<PageTable> again = kept.Recall(key, book.text.size());
            ASSERT_TRUE(again.has_value());
            ExpectSameTable(*again, made);

            // Each change alters one input at a time. The cover page flips 1 to 2 and 2 to 1
            // through 3 - firstPage, and the text edits keep or barely change its length, so only
            // the key can tell them apart.
            const std::vector<std::pair<const char*, std::function<void(Layout&)>>> changes = {
                {"one byte of the text", [](Layout& l) { l.text[l.text.size() / 2] ^= 1; }},
                {"a byte more", [](Layout& l) { l.text += "x"; }},
                {"the line width", [](Layout& l) { l.lineWidth += 1; }},
                {"the lines a page", [](Layout& l) { l.lines -= 1; }},
                {"the cover page", [](Layout& l) { l.firstPage = 3 - l.firstPage; }},
                {"the width tables", [&](Layout& l) { l.metrics = other; }},
            };
            for (const auto& [what, change] : changes) {
                Layout changed = book;
                change(changed);
                EXPECT_FALSE(kept.Recall(KeptLayouts::Key(changed.Inputs()), changed.text.size()).has_value()) << what;
            }
        }
    }
    // A "[IMG=...]" tag gives an empty key, and an empty key means nothing is kept.
    EXPECT_TRUE(KeptLayouts::Key({"a [IMG=1] picture", RecordedMetrics(), 1, true, 2000, 4, 240}).empty())
        << "a text with pictures is never kept";
}

// A long text's key (its fingerprint made in blocks beside worker threads)
// is the same each time, with or without workers, and changes with any byte
// of any block, and with the order of its blocks.
TEST(KeptLayouts, ALongTextsKeyFollowsEveryByte)
{
    // Longer than kLongText, so the fingerprint is made in blocks. A different byte every 4093
    // bytes makes the blocks unlike one another.
    std::string text(rt::kLongText + 3 * 1024 * 1024 + 17, 'a');
    for (size_t i = 0; i < text.size(); i += 4093)
        text[i] = static_cast<char>('b' + i % 20);
    auto key = [](const std::string& t) {
        return KeptLayouts::Key({t, RecordedMetrics(), 1, true, 2000, 4, 240});
    };
    const std::string whole = key(text);
    EXPECT_EQ(key(text), whole);
    // With 0 workers the key is made on this thread alone; ~0u lifts the limit again.
    rt::LimitWorkers(0);
    EXPECT_EQ(key(text), whole) << "made without workers";
    rt::LimitWorkers(~0u);
    for (size_t at : {size_t{0}, text.size() / 2, text.size() - 1}) {
        std::string changed = text;
        changed[at] ^= 1;
        EXPECT_NE(key(changed), whole) << at;
    }
    // Swaps the first two 1 MiB pieces: the same bytes in another order.
    std::string swapped = text.substr(1024 * 1024, 1024 * 1024) + text.substr(0, 1024 * 1024) + text.substr(2 * 1024 * 1024);
    EXPECT_NE(key(swapped), whole);
    // A picture tag anywhere, astride two blocks or at the very end, leaves
    // the text without a key.
    for (size_t at : {size_t{5}, size_t{3 * 1024 * 1024 - 2}, text.size() - 9}) {
        std::string pictured = text;
        // Overwrites 9 bytes in place, so the length is unchanged.
        pictured.replace(at, 9, "[IMG=12] ");
        EXPECT_TRUE(key(pictured).empty()) << at;
    }
}

// The tables of a style whose code the text never holds cannot change its
// pages: the key leaves them out, and the tables of the styles it holds in.
TEST(KeptLayouts, TheKeyHoldsTheTablesOfTheStylesTheTextHolds)
{
    // Widths where bold and italic each add a fixed amount, so each style's tables can be changed
    // alone.
    auto metrics = [](double bold, double italic) {
        SurfaceRecording surface([=](unsigned char c, bool b, bool i) {
            return (c == ' ' ? 50.0 : 100.0) + (b ? bold : 0) + (i ? italic : 0);
        });
        clsFontMetrics fm;
        fm.MakeArrays(surface, "Face", 10);
        return fm;
    };
    const clsFontMetrics base = metrics(20, 10);
    const clsFontMetrics otherBold = metrics(29, 10);
    const clsFontMetrics otherItalic = metrics(20, 3);
    struct Case {
        const char* text;
        bool boldMatters, italicMatters;
    };
    for (const Case& c : {Case{"plain words and more words", false, false},
                          Case{"a \x80" "bold\x81 word", true, false},
                          Case{"an \x82" "italic\x83 word", false, true},
                          Case{"\x80" "both\x81 \x82" "styles\x83", true, true}}) {
        Layout book{c.text, base};
        const std::string key = KeptLayouts::Key(book.Inputs());
        Layout bold = book;
        bold.metrics = otherBold;
        Layout italic = book;
        italic.metrics = otherItalic;
        // The key changes exactly when the text holds that style's code.
        EXPECT_EQ(KeptLayouts::Key(bold.Inputs()) != key, c.boldMatters) << c.text;
        EXPECT_EQ(KeptLayouts::Key(italic.Inputs()) != key, c.italicMatters) << c.text;
    }
}

TEST(KeptLayouts, ARecordThatDoesNotReadBackSoundIsPassedOver)
{
    DataDir dir;
    const KeptLayouts kept([&] { return dir.file("Layouts"); });
    const Layout book{Prose(3), RecordedMetrics()};
    const PageTable made = book.Paginate();
    const std::string key = KeptLayouts::Key(book.Inputs());
    kept.Keep(key, made);
    const std::string file = FileOf(dir.file("Layouts"));
    ASSERT_FALSE(file.empty());
    const std::string sound = ReadBytes(file);
    // Records end in 7 bytes a page: the 4-byte page starts, then 3 bytes a page after them. A
    // Prose(3) table of n pages gives starts at size - 7n.
    const size_t tables = sound.size() - made.PageIndex.size() * 7; // where the page starts begin
    auto startAt = [&](size_t page) { return tables + page * 4; };
    // Writes a 4-byte start in the machine's byte order at the given page.
    auto withStart = [&](size_t page, int32_t value) {
        std::string bytes = sound;
        std::memcpy(bytes.data() + startAt(page), &value, 4);
        return bytes;
    };
    std::string flagOfTwo = sound;
    // A byte in the area after the starts set to 2, which Recall must not accept.
    flagOfTwo[tables + made.PageIndex.size() * 4 + 3] = 2;
    // Each record is damaged in one way: one byte short or long, other first four bytes, a start
    // past the text, or a start not above the one before.
    const std::vector<std::pair<const char*, std::string>> records = {
        {"cut short", sound.substr(0, sound.size() - 1)},
        {"a byte more", sound + "x"},
        {"another magic", "QRL2" + sound.substr(4)},
        {"a start behind the text", withStart(5, static_cast<int32_t>(book.text.size()) + 2)},
        {"a start before the one in front", withStart(6, made.PageIndex[5] - 1)},
        {"a flag of two", flagOfTwo},
    };
    for (const auto& [what, bytes] : records) {
        WriteBytes(file, bytes);
        EXPECT_FALSE(kept.Recall(key, book.text.size()).has_value()) << what;
    }
    // The sound bytes read back again, so the rejects come from the damage, and the file was still
    // there.
    WriteBytes(file, sound);
    EXPECT_TRUE(kept.Recall(key, book.text.size()).has_value());
    // The same key with a 100-byte text fails, because its page starts reach past that length.
    EXPECT_FALSE(kept.Recall(key, 100).has_value()) << "starts beyond a shorter text";
}
