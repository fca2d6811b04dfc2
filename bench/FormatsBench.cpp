// Book conversion throughput: a generated 3 MB HTML book to book text and to
// plain text, and the same book's plain text packed by txt2pdbdoc (compressed
// records, when the tool is installed) to text.
// Prints MB/s (of the HTML input, of the unpacked PalmDOC text) for the best of
// several runs. The generated files stay
// in the folder named on the first line, so other tools can be timed on the
// very same bytes.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "formats/cSharedHTML.h"
#include "formats/clsPDBConv.h"
#include "bench/GeneratedBooks.h"
#include "platform/AppPaths.h"

namespace {

constexpr size_t kBookBytes = 3u * 1024u * 1024u;

std::string PlainBook()
{
    std::mt19937 rng(5);
    std::string text;
    while (text.size() < kBookBytes) {
        text += bench::Sentence(rng);
        text += rng() % 6 == 0 ? "\n\n" : " ";
    }
    return text;
}

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The best of several runs, as MB/s of input.
void Report(const char* name, size_t inputBytes, const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    std::printf("%-28s %8.1f ms  %8.1f MB/s\n", name, best * 1e3, inputBytes / 1048576.0 / best);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quirelle-formats-bench";
    std::filesystem::create_directories(folder);
    qputenv("QUIRELLE_HOME", QByteArray::fromStdString(folder.string()));
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");

    const std::string html = bench::HtmlBook(kBookBytes, 3, "<title>Generated</title><style>p { margin: 0 }</style>");
    const std::string text = PlainBook();
    Write(folder / "book.html", html);
    Write(folder / "book.txt", text);
    std::filesystem::remove(folder / "book.pdb");
    const std::string pack = "txt2pdbdoc -c Book '" + (folder / "book.txt").string() + "' '" +
                             (folder / "book.pdb").string() + "' >/dev/null 2>&1";
    const bool havePdb = std::system(pack.c_str()) == 0 && std::filesystem::exists(folder / "book.pdb");
    std::printf("files in %s: book.html %zu bytes, book.txt %zu bytes, book.pdb %s\n", folder.string().c_str(),
                html.size(), text.size(), havePdb ? "made by txt2pdbdoc" : "not made (txt2pdbdoc missing)");

    cSharedHTML& service = cSharedHTML::Instance();
    Report("HTML to book text", html.size(), [&] {
        std::string work = html;
        service.HtmlToQUIRELLEText(work);
    });
    Report("HTML to plain text", html.size(), [&] {
        std::string work = html;
        service.HtmlToPlainText(work);
    });
    if (!havePdb)
        return 0;
    const std::string pdbPath = (folder / "book.pdb").string();
    bool exact = true;
    Report("PalmDOC to text", text.size(), [&] {
        clsPDBConv reader;
        exact = reader.ConvertFile(pdbPath, true) && reader.ConvertedString == text.substr(0, text.find_last_not_of(' ') + 1);
    });
    std::printf("PalmDOC text %s\n", exact ? "decoded exactly" : "DIFFERS from the original");
    return exact ? 0 : 1;
}
