// Reformatting and paginating generated plain-text books of 0.5, 3 and 12 MB,
// and a 3 MB text without a single blank, on one core: the time of each step
// and its rate in MB/s. Goal: a 3 MB book reformatted in under 100 ms and
// fully paginated in under 100 ms, with the time per MB flat from 0.5 to 12 MB.
// Run as: taskset -c 0 build/bench/BookPipelineBench [runs [name filter]]
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/clsFontMetrics.h"
#include "bench/PageMetrics.h"
#include "engine/clsReindex.h"
#include "formats/clsStripCR.h"
#include "platform/SurfaceScreen.h"

namespace {

constexpr double kMB = 1024.0 * 1024.0;

// A plain-text book as an archive would hold it: paragraphs of sentences
// wrapped at about 70 columns with CR LF, an empty line between paragraphs,
// dialogue in quotes, dashes, ellipses, underscored words and chapter heads.
std::string Book(size_t bytes)
{
    static const char* words[] = {"the", "reader", "turned", "another", "page", "well-known", "and", "evening",
                                  "light", "fell", "across", "quiet", "room", "where", "she", "had", "waited",
                                  "for", "a", "letter", "that", "never", "came", "through", "long", "winter",
                                  "_nothing_", "said", "with", "certainty", "he", "remembered"};
    std::mt19937 rng(2024);
    std::string text;
    text.reserve(bytes + 256);
    size_t column = 0;
    int chapter = 0;
    auto put = [&](const std::string& word) {
        if (column > 0 && column + 1 + word.size() > 70) {
            text += "\r\n";
            column = 0;
        } else if (column > 0) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    };
    while (text.size() < bytes) {
        if (rng() % 60 == 0) {
            text += "\r\n\r\nCHAPTER " + std::to_string(++chapter) + "\r\n\r\n";
            column = 0;
        }
        const bool quoted = rng() % 4 == 0;
        const int sentences = 1 + static_cast<int>(rng() % 6);
        for (int s = 0; s < sentences; ++s) {
            const int n = 4 + static_cast<int>(rng() % 14);
            for (int i = 0; i < n; ++i) {
                std::string word = words[rng() % (sizeof words / sizeof *words)];
                if (i == 0 && s == 0 && quoted)
                    word = "\"" + word;
                if (i == n - 1)
                    word += rng() % 9 == 0 ? "..." : rng() % 7 == 0 ? "?" : ".";
                else if (rng() % 25 == 0)
                    word += "--";
                else if (rng() % 8 == 0)
                    word += ",";
                if (i == n - 1 && s == sentences - 1 && quoted)
                    word += "\"";
                put(word);
            }
        }
        text += "\r\n\r\n";
        column = 0;
    }
    return text;
}

// A text without a blank or a line end: one huge word.
std::string BlankFree(size_t bytes)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz,.;-";
    std::mt19937 rng(17);
    std::string text(bytes, 'a');
    for (char& c : text)
        c = letters[rng() % (sizeof letters - 1)];
    return text;
}

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double reformatMs = 1e300;
    double paginateMs = 1e300;
    int32_t pages = 0;
    size_t bookBytes = 0;
};

Timing Measure(const std::string& raw, const clsFontMetrics& fm, int runs)
{
    Timing t;
    std::string book;
    for (int run = 0; run < runs; ++run) {
        // The reformatter takes over the text as the loader hands it on; the
        // copy made for each run is not timed.
        std::string text = raw;
        const double a = Now();
        clsStripCR strip;
        book = strip.Reformat(std::move(text), false);
        t.reformatMs = std::min(t.reformatMs, Now() - a);
    }
    t.bookBytes = book.size();
    for (int run = 0; run < runs; ++run) {
        clsReindex engine;
        engine.SetWidthTables(fm);
        std::string text = book;
        PageTable table;
        const double a = Now();
        // A page box of a two-page spread: 5650 twips of line, 33 lines.
        engine.NewReindexFile(text, true, table, true, 0, 5650, 33, 276);
        t.paginateMs = std::min(t.paginateMs, Now() - a);
        t.pages = table.Numberpages;
    }
    return t;
}

void Report(const char* name, const std::string& raw, const Timing& t)
{
    const double mb = static_cast<double>(raw.size()) / kMB;
    std::printf("%-22s %6.2f MB  reformat %8.1f ms %7.1f MB/s %6.1f ms/MB   paginate %8.1f ms %7.1f MB/s %6.1f ms/MB"
                "   %6d pages, %5.0f chars a page\n",
                name, mb, t.reformatMs, mb / (t.reformatMs / 1000), t.reformatMs / mb, t.paginateMs,
                mb / (t.paginateMs / 1000), t.paginateMs / mb, t.pages,
                static_cast<double>(t.bookBytes) / std::max(1, t.pages));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const clsFontMetrics fm = bench::PageFontMetrics();

    struct Case {
        const char* name;
        std::string (*make)(size_t);
        double megabytes;
    };
    const Case cases[] = {
        {"plain text 0.5 MB", Book, 0.5},
        {"plain text 3 MB", Book, 3},
        {"plain text 12 MB", Book, 12},
        {"no blanks 3 MB", BlankFree, 3},
    };
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Case& c : cases) {
        if (std::string(c.name).find(only) == std::string::npos)
            continue;
        const std::string raw = c.make(static_cast<size_t>(c.megabytes * kMB));
        Report(c.name, raw, Measure(raw, fm, runs));
    }
    return 0;
}
