// Parsing a generated mirror listing and title index in today's layout, at
// 70,000 books and at a quarter of that: the time should grow in proportion.
// Then the browser's list: the catalogue read into its rows and sorted once,
// and a search that walks every row.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "collection/GutCatalogueModel.h"
#include "collection/GutListing.h"
#include "collection/GutTitleIndex.h"

namespace {

std::string Folder(const std::string& id)
{
    std::string folder;
    for (size_t i = 0; i + 1 < id.size(); ++i)
        folder += "/" + id.substr(i, 1);
    return folder + "/" + id;
}

std::string Listing(int books)
{
    std::string text = ".:\r\nGUTINDEX.ALL\r\nls-R\r\n\r\n";
    for (int n = books; n >= 10; --n) { // the mirror lists its folders in name order, not by number
        const std::string id = std::to_string(n);
        text += "." + Folder(id) + ":\r\n" + id + ".txt\r\n" + id + "-0.txt\r\n" + id + "-h.zip\r\n" + id
            + ".zip\r\n" + id + "-h\r\n\r\n";
    }
    return text;
}

std::string Index(int books)
{
    std::string text = "GUTINDEX.ALL\n<===LISTINGS===>\n\nTITLE and AUTHOR          EBOOK NO.\n\n";
    for (int n = books; n >= 10; --n) {
        text += "A Generated Title Number " + std::to_string(n * 7) + ", by A. Writer             "
            + std::to_string(n) + "\n";
        if (n % 3 == 0)
            text += " and a second line of its title\n";
        text += " [Language: English]\n\n";
    }
    return text + "<==End of GUTINDEX.ALL==>\n";
}

void ParseListing(benchmark::State& state)
{
    const std::string listing = Listing(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(gutcat::FilesFromListing(listing));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * listing.size()));
}

void ParseIndex(benchmark::State& state)
{
    const int books = static_cast<int>(state.range(0));
    std::vector<std::string> files;
    const std::string list = gutcat::FilesFromListing(Listing(books));
    for (size_t pos = 0; pos < list.size();) {
        const size_t end = list.find("\r\n", pos);
        files.push_back(list.substr(pos, end - pos));
        pos = end + 2;
    }
    const std::string index = Index(books);
    for (auto _ : state) {
        std::vector<std::string> sorted = files;
        gutcat::SortArray(sorted);
        benchmark::DoNotOptimize(gutcat::CatalogueFromIndex(index, sorted));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * index.size()));
}

// The catalogue GutIndex.txt of that many books, in index order (not sorted by title).
std::string Catalogue(int books)
{
    std::string text;
    for (int n = books; n >= 10; --n) {
        const std::string id = std::to_string(n);
        text += Folder(id) + "/" + id + ".txt, A Generated Title Number " + std::to_string(n * 7) +
                ", by A. Writer\r\n";
    }
    return text;
}

void FillList(benchmark::State& state)
{
    const std::string catalogue = Catalogue(static_cast<int>(state.range(0)));
    gutcat::GutCatalogueModel model;
    for (auto _ : state) {
        model.SetRows(gutcat::CatalogueRows(catalogue));
        benchmark::DoNotOptimize(model.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * catalogue.size()));
}

void FindInList(benchmark::State& state)
{
    gutcat::GutCatalogueModel model;
    model.SetRows(gutcat::CatalogueRows(Catalogue(static_cast<int>(state.range(0)))));
    for (auto _ : state)
        benchmark::DoNotOptimize(model.FindTitle("no such title", 0, true)); // every row examined
}

} // namespace

BENCHMARK(FillList)->Arg(17500)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindInList)->Arg(17500)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseListing)->Arg(17500)->Arg(70000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseIndex)->Arg(17500)->Arg(70000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
