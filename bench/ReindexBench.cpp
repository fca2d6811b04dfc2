// Paginating large generated books: ordinary prose, and a text with no blank
// at all (one huge word cut into line-wide pieces). Both should grow in
// proportion to the length of the text.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <random>
#include <string>

#include "bench/GeneratedBooks.h"
#include "engine/clsPrintPage.h"
#include "engine/clsReindex.h"
#include "platform/SurfaceRecording.h"

namespace {

clsFontMetrics Tables()
{
    SurfaceRecording surface;
    clsFontMetrics fm;
    fm.MakeArrays(surface, "Bench", 10);
    return fm;
}

void Paginate(benchmark::State& state, const std::string& book,
              clsReindex::Spread spread = clsReindex::DefaultSpread())
{
    clsReindex engine;
    engine.SetWidthTables(Tables());
    engine.SetSpread(spread);
    int32_t pages = 0;
    for (auto _ : state) {
        std::string text = book;
        PageTable table;
        engine.NewReindexFile(text, false, table, true, 0, 6000, 30, 240);
        pages = table.Numberpages;
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(book.size()));
    state.SetComplexityN(static_cast<int64_t>(book.size()));
}

void BM_PaginateProse(benchmark::State& state)
{
    Paginate(state, bench::Prose(static_cast<size_t>(state.range(0))));
}

// The same on one thread: the run without helpers.
void BM_PaginateProseAlone(benchmark::State& state)
{
    Paginate(state, bench::Prose(static_cast<size_t>(state.range(0))), clsReindex::Spread{});
}

void BM_PaginateWithoutBlanks(benchmark::State& state)
{
    Paginate(state, std::string(static_cast<size_t>(state.range(0)), 'm'));
}

// Laying out one page whose slice is a whole text without blanks (every page
// of such a book starts at its beginning).
void BM_LayOutPageWithoutBlanks(benchmark::State& state)
{
    const clsFontMetrics fm = Tables();
    PageFormat f;
    f.Text = std::string(static_cast<size_t>(state.range(0)), 'm');
    f.LineWidth = 6000;
    f.LinesPerPage = 30;
    SurfaceRecording surface;
    for (auto _ : state) {
        clsPrintPage page;
        page.LayOut(f, surface, fm);
        benchmark::DoNotOptimize(page.LineCount());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_LayOutPageWithoutBlanks)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PaginateProse)->RangeMultiplier(4)->Range(1 << 18, 1 << 24)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PaginateProseAlone)->RangeMultiplier(4)->Range(1 << 18, 1 << 24)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PaginateWithoutBlanks)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
