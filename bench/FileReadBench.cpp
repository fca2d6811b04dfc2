// Reading a whole 48 MB book file that the page cache holds into its text
// (rt::ReadRegularFile), as a load does: with the usual capacity behind the
// bytes, and with a compiled book's capacity to undo it over itself.
// Run as: build/bench/FileReadBench [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/GeneratedBooks.h"
#include "platform/FileTable.h"

namespace {

constexpr size_t kBookBytes = 48u * 1024u * 1024u;

// The book file, written once and left in the page cache.
const std::string& BookFile()
{
    static const std::string path = [] {
        const std::string name = "/tmp/quirelle-file-read-bench-" + std::to_string(::getpid()) + ".txt";
        const std::string text = bench::PlainBook(kBookBytes);
        std::FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::atexit([] { std::remove(BookFile().c_str()); });
        return name;
    }();
    return path;
}

void ReadWholeBook(benchmark::State& state, bool undoCapacity)
{
    const int fd = ::open(BookFile().c_str(), O_RDONLY);
    const size_t size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
    for (auto _ : state) {
        std::string bytes = rt::ReadRegularFile(fd, 0, size, undoCapacity ? size : 0);
        benchmark::DoNotOptimize(bytes.data());
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_ReadBook(benchmark::State& state) { ReadWholeBook(state, false); }
void BM_ReadCompiledBook(benchmark::State& state) { ReadWholeBook(state, true); }

} // namespace

BENCHMARK(BM_ReadBook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompiledBook)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
