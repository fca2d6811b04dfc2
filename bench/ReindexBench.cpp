// Paginating large generated books: ordinary prose, and a text with no blank
// at all (one huge word cut into line-wide pieces). Both should grow in
// proportion to the length of the text.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <random>
#include <string>

#include "engine/clsReindex.h"
#include "platform/SurfaceRecording.h"

namespace {

std::string Prose(size_t bytes)
{
    static const char* words[] = {"the", "reader", "turned", "another", "page,", "well-known", "and",
                                  "\x80" "bold\x81", "\x82" "quiet\x83", "evening", "light", "fell."};
    std::mt19937 rng(7);
    std::string text;
    text.reserve(bytes + 32);
    while (text.size() < bytes) {
        text += words[rng() % 12];
        text += rng() % 40 == 0 ? " \n " : " ";
    }
    return text;
}

clsFontMetrics Tables()
{
    SurfaceRecording surface;
    clsFontMetrics fm;
    fm.MakeArrays(surface, "Bench", 10);
    return fm;
}

void Paginate(benchmark::State& state, const std::string& book)
{
    clsReindex engine;
    engine.cFM = Tables();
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
    Paginate(state, Prose(static_cast<size_t>(state.range(0))));
}

void BM_PaginateWithoutBlanks(benchmark::State& state)
{
    Paginate(state, std::string(static_cast<size_t>(state.range(0)), 'm'));
}

} // namespace

BENCHMARK(BM_PaginateProse)->RangeMultiplier(4)->Range(1 << 18, 1 << 24)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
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
