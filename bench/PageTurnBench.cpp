// Page turns and page drawing on screen page boxes: the instant turn (the
// neighbouring page copied from the cache, then the far cache drawn again for
// the new position) in both page modes, and drawing one page into a box.
// Figures in microseconds; a turn should stay well under one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <random>
#include <string>

#include "engine/PageView.h"
#include "engine/ReaderOptions.h"

namespace {

std::string Prose(size_t bytes)
{
    static const char* words[] = {"the", "reader", "turned", "another", "page,", "well-known", "and",
                                  "\x80" "bold\x81", "\x82" "quiet\x83", "evening", "light", "fell."};
    std::mt19937 rng(11);
    std::string text;
    while (text.size() < bytes) {
        text += words[rng() % 12];
        text += rng() % 60 == 0 ? " \n   " : " ";
    }
    return text;
}

// A reader-sized view (1280 x 900 pixels) with a paginated book.
struct Reader {
    explicit Reader(bool singlePage)
    {
        ResetReaderOptions();
        Options().InstantPageTurn = true;
        Options().TextureNum = -1;
        Options().SinglePageMode = singlePage;
        view.resize(1280, 900);
        view.OpenBook.BarHidden = true;
        view.DrawBook();
        view.OpenBook.BookText = Prose(600000);
        view.OpenBook.CurrentFile = "bench.txt";
        view.OpenBook.BookLoaded = true;
        view.SetFont("Times New Roman", 12);
        view.SetPageBorders();
        view.ReadBookmark();
        view.ReindexFile(true);
    }
    PageView view;
};

void Turn(benchmark::State& state, bool singlePage)
{
    Reader r(singlePage);
    const int32_t n = r.view.OpenBook.Numberpages();
    bool forward = true;
    for (auto _ : state) {
        const int32_t c = r.view.OpenBook.CurrentPage;
        if (forward && c + 4 >= n)
            forward = false;
        else if (!forward && c <= 4)
            forward = true;
        if (forward)
            r.view.NextPage();
        else
            r.view.PrevPage();
    }
    state.counters["pages"] = n;
}

void BM_InstantTurnTwoPages(benchmark::State& state) { Turn(state, false); }
void BM_InstantTurnOnePage(benchmark::State& state) { Turn(state, true); }

void BM_DrawOnePage(benchmark::State& state)
{
    Reader r(false);
    int32_t page = 3;
    for (auto _ : state) {
        r.view.ClearPage(0);
        r.view.PlotOnPage(0, 0, page);
        page = page % 40 + 3;
    }
}

BENCHMARK(BM_InstantTurnTwoPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantTurnOnePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawOnePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // nothing is written beside the program
    qputenv("QUIRELLE_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
