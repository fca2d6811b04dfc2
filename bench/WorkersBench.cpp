// Each job that shares its work out among worker threads, on a 48 MB book,
// with the workers and without them (rt::LimitWorkers(0)), in alternating
// rounds: the median wall time of each side, its fastest and slowest round
// (the run-to-run spread), and the ratio of the medians. A job whose median
// with workers does not fall below the fastest round without them gains
// nothing from its workers.
// Run as: build/bench/WorkersBench [rounds [megabytes [name filter]]]
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/GeneratedBooks.h"
#include "engine/KeptLayouts.h"
#include "engine/clsFontMetrics.h"
#include "bench/PageMetrics.h"
#include "engine/clsReindex.h"
#include "formats/BookEncoding.h"
#include "formats/BookLoaders.h"
#include "formats/MarkstripLibrary.h"
#include "formats/clsPDBConv.h"
#include "formats/clsRTF.h"
#include "formats/clsStripCR.h"
#include "formats/cSharedHTML.h"
#include "platform/AppPaths.h"
#include "platform/SurfaceScreen.h"
#include "formats/modBookMakingSubs.h"
#include "platform/LongTextSearch.h"
#include "platform/ParallelFor.h"
#include "platform/Processors.h"

namespace {

namespace fs = std::filesystem;

double Now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Takes its vector by value, so sorting leaves the caller's round order alone; with an even count
// it picks the upper middle value (four rounds give the third smallest). Every side gets exactly
// one value per round and rounds is at least 1, so the vector is never empty.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A named step to time; prepare may be null when run only reads its input.
struct Job {
    std::string name;
    // Made ready, untimed, before each timed run.
    std::function<void()> prepare;
    std::function<void()> run;
};

// Any failure to open or fully write the file ends the whole bench with status 2, since later jobs
// would load a missing book.
void Write(const fs::path& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen platform, so the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int mb = argc > 2 ? std::max(1, std::atoi(argv[2])) : 48;
    const std::string only = argc > 3 ? argv[3] : "";
    const fs::path folder = fs::temp_directory_path() / "quirelle-workers-bench";
    fs::create_directories(folder);
    // The data folder goes in the temporary folder, which is removed at the end.
    qputenv("QUIRELLE_HOME", QByteArray::fromStdString(folder.string()));
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");
    // The worker count depends on the text size in bytes: 48 MB is 48 << 20 = 50,331,648 bytes.
    std::printf("%u usable processors, %u workers for a %d MB text\n", rt::UsableProcessors(),
                rt::WorkersFor(static_cast<size_t>(mb) << 20), mb);
    // If even a text this size gets no workers, both sides of every round would run the same way.
    if (rt::WorkersFor(static_cast<size_t>(mb) << 20) == 0) {
        std::printf("no workers on this machine: nothing to compare\n");
        return 0;
    }

    const clsFontMetrics fm = bench::PageFontMetrics();

    std::vector<std::string> paths;
    // The order matters: paths[2] is the RTF book and paths[3] the PalmDoc book below.
    for (const char* format : {"txt", "htm", "rtf", "pdb", "brn"}) {
        const fs::path path = folder / (std::string("book.") + format);
        Write(path, bench::BookBytes(format, mb));
        paths.push_back(path.string());
    }
    const std::string raw = bench::PlainBook(static_cast<size_t>(mb) << 20);
    // book is the reformatted plain text that the encode, count, search, layout and pagination
    // jobs share.
    const std::string book = clsStripCR().Reformat(std::string(raw), false);
    // The HTML book as each step of its conversion meets it.
    cSharedHTML& html = cSharedHTML::Instance();
    // Each intermediate string keeps the input that one conversion step meets, so each HTML job
    // times a single step on realistic text.
    std::string source = bookencoding::ToBookText(bench::BookBytes("htm", mb));
    const std::string beforeCollapse = source;
    html.TrimHeadAndCollapseSourceLines(source);
    const std::string collapsed = source;
    html.ConvertToQUIRELLEFormatting(source);
    const std::string marked = source;
    html.StripHtml(source);
    const std::string stripped = clsStripCR().Reformat(std::move(source), false);
    // The book as the compiler writes it.
    modBookMakingSubs::SetupWords();
    // Encoded once, untimed, as the input of the decode job.
    std::string encoded = book;
    modBookMakingSubs::FilterTextString(encoded);

    std::string work;
    // work is one buffer for all the mutating jobs; copyOf's closure holds text by reference,
    // which stays valid because every source string lives until main returns.
    auto copyOf = [&work](const std::string& text) { return [&work, &text] { work = text; }; };
    std::vector<Job> jobs;
    for (const std::string& path : paths)
        jobs.push_back({"load " + fs::path(path).extension().string().substr(1), nullptr,
                        [path] { (void)bookloaders::LoaderForExtension(path).Load(path, {}, {}, {}); }});
    const std::string& rtfPath = paths[2];
    const std::string& pdbPath = paths[3];
    // Loaded once, untimed, so the paragraph job starts from real RTF text.
    const std::string rtfText = frmRTF().LoadRTF(rtfPath);
    jobs.push_back({"rtf text", nullptr, [&] { (void)frmRTF().LoadRTF(rtfPath); }});
    jobs.push_back({"rtf paragraphs", copyOf(rtfText), [&] { clsRTF::EndParagraphsWithEmptyLines(work); }});
    jobs.push_back({"palmdoc records", nullptr, [&] { (void)clsPDBConv().ConvertFile(pdbPath, true); }});
    jobs.push_back({"high bytes scan", nullptr, [&] { (void)bookencoding::ScanHighBytes(raw); }});
    // Moves work in and assigns the result back, so each run reformats a fresh copy that prepare
    // wrote.
    jobs.push_back({"reformat", copyOf(raw), [&] { work = clsStripCR().Reformat(std::move(work), false); }});
    jobs.push_back({"html collapse", copyOf(beforeCollapse), [&] { html.TrimHeadAndCollapseSourceLines(work); }});
    jobs.push_back({"formatting marks", copyOf(collapsed), [&] { html.ConvertToQUIRELLEFormatting(work); }});
    jobs.push_back({"html strip", copyOf(marked), [&] { html.StripHtml(work); }});
    jobs.push_back({"html spaces", copyOf(stripped), [&] { html.RemoveExtraSpaces(work); }});
    jobs.push_back({"html entities", copyOf(stripped), [&] { html.HtmlToChar(work); }});
    jobs.push_back({"brn encode", copyOf(book), [&] { modBookMakingSubs::FilterTextString(work); }});
    jobs.push_back({"brn decode", copyOf(encoded), [&] { modBookMakingSubs::DecodeText(work); }});
    jobs.push_back({"word count", nullptr, [&] { (void)markstrip::WordCount(book); }});
    jobs.push_back({"search", nullptr, [&] { (void)rt::FindInLongText(book, "not in the book"); }});
    jobs.push_back({"layout key", nullptr, [&] { (void)KeptLayouts::Key(LayoutInputs{book, fm, 1, true, 5650, 33, 276}); }});
    jobs.push_back({"pagination", copyOf(book), [&] {
                        clsReindex engine;
                        engine.SetWidthTables(fm);
                        PageTable table;
                        engine.NewReindexFile(work, true, table, true, 0, 5650, 33, 276);
                    }});

    std::printf("%-18s %10s %17s %10s %17s %6s\n", "job", "workers", "spread", "none", "spread", "ratio");
    for (const Job& job : jobs) {
        if (job.name.find(only) == std::string::npos)
            continue;
        std::vector<double> with;
        std::vector<double> without;
        for (int round = 0; round < rounds; ++round) {
            // Alternating which side goes first.
            for (int side = 0; side < 2; ++side) {
                // Round 0 runs with workers first, round 1 without them first, and so on, so
                // neither side always meets a warm or cold cache.
                const bool workers = (round + side) % 2 == 0;
                // All bits set lifts the limit; 0 forbids workers.
                rt::LimitWorkers(workers ? ~0u : 0u);
                // Restores work before the timer starts, since the previous run changed it in
                // place.
                if (job.prepare)
                    job.prepare();
                const double start = Now();
                job.run();
                (workers ? with : without).push_back(Now() - start);
            }
        }
        // Leaves workers unlimited for the untimed preparation of the next job.
        rt::LimitWorkers(~0u);
        const auto [withLeast, withMost] = std::minmax_element(with.begin(), with.end());
        const auto [least, most] = std::minmax_element(without.begin(), without.end());
        std::printf("%-18s %7.1f ms %7.1f-%7.1f ms %7.1f ms %7.1f-%7.1f ms %6.2f\n", job.name.c_str(), Median(with),
                    *withLeast, *withMost, Median(without), *least, *most, Median(with) / Median(without));
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    return 0;
}
