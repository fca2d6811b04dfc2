// The whole-text scans a plain-text book goes through before its first page:
// the encoding's look at the bytes above ASCII, and the looks for HTML and for
// the formatting pass's codes, on a generated 48 MB text with accented
// letters every few words, as Windows-1252 and as UTF-8. Best of several runs
// in milliseconds.
// Run as: taskset -c 0 build/bench/TextScanBench [runs [name filter]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/GeneratedBooks.h"
#include "formats/BookEncoding.h"
#include "formats/BookLoaders.h"
#include "platform/Cp1252.h"

namespace {

double BestMs(int runs, const std::function<bool()>& step, bool& answer)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto a = std::chrono::steady_clock::now();
        answer = step();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string codePage = bench::PlainBook(48u * 1024u * 1024u);
    const std::string utf8 = cp1252::ToUtf8(codePage);
    struct Case {
        const char* name;
        const std::string& text;
        std::function<bool(const std::string&)> step;
    };
    const Case cases[] = {
        {"encoding, code page", codePage, [](const std::string& t) { return bookencoding::IsUtf8Book(t); }},
        {"encoding, UTF-8", utf8, [](const std::string& t) { return bookencoding::IsUtf8Book(t); }},
        {"HTML look", codePage, [](const std::string& t) { return bookloaders::LooksLikeHtml(t); }},
        {"formatting look", codePage, [](const std::string& t) { return bookloaders::NeedsFormattingPass(t); }},
    };
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Case& c : cases) {
        if (std::string(c.name).find(only) == std::string::npos)
            continue;
        bool answer = false;
        const double ms = BestMs(runs, [&] { return c.step(c.text); }, answer);
        std::printf("%-22s %6.1f MB %8.2f ms  (%s)\n", c.name, static_cast<double>(c.text.size()) / (1024.0 * 1024.0),
                    ms, answer ? "yes" : "no");
    }
    return 0;
}
