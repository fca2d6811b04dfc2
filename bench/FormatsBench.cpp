// Book conversion throughput: a generated 3 MB HTML book to book text and to
// plain text, and a generated 3 MB PalmDOC book (compressed records) to text.
// Prints MB/s (of the HTML input, of the unpacked PalmDOC text) for the best of
// several runs. The generated files stay
// in the folder named on the first line, so other tools can be timed on the
// very same bytes.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>

#include "formats/cSharedHTML.h"
#include "formats/clsPDBConv.h"
#include "platform/AppPaths.h"
#include "tests/formats/PdbTestWriter.h"

namespace {

constexpr size_t kBookBytes = 3u * 1024u * 1024u;

std::string Sentence(std::mt19937& rng)
{
    static const char* words[] = {"the", "reader", "turned", "another", "page", "well-known", "and",
                                  "evening", "light", "fell", "across", "quiet", "caf\xE9", "na\xEFve"};
    std::string s;
    for (int n = 4 + static_cast<int>(rng() % 12); n > 0; --n) {
        s += words[rng() % 14];
        s += ' ';
    }
    s.back() = '.';
    return s;
}

std::string HtmlBook()
{
    std::mt19937 rng(3);
    std::string html = "<html><head><title>Generated</title><style>p { margin: 0 }</style></head><body>\n";
    for (int chapter = 1; html.size() < kBookBytes; ++chapter) {
        html += "<h1>Chapter " + std::to_string(chapter) + "</h1>\n";
        for (int p = 0; p < 40 && html.size() < kBookBytes; ++p) {
            html += "<p>";
            for (int s = 0; s < 5; ++s) {
                std::string sentence = Sentence(rng);
                if (rng() % 4 == 0)
                    sentence = "<i>" + sentence + "</i>";
                else if (rng() % 6 == 0)
                    sentence = "&ldquo;" + sentence + "&rdquo; &mdash; <b>said</b> she &amp; he";
                html += sentence + (rng() % 9 == 0 ? "<br>\n" : " ");
            }
            html += "</p>\n";
        }
    }
    return html + "</body></html>\n";
}

std::string PlainBook()
{
    std::mt19937 rng(5);
    std::string text;
    while (text.size() < kBookBytes) {
        text += Sentence(rng);
        text += rng() % 6 == 0 ? "\n\n" : " ";
    }
    return text;
}

using pdbtest::PutBig;

// One 4 KB record in the PalmDOC scheme: greedy back-references found through
// a table of the last place of each three-byte sequence, blank-and-letter
// bytes, and escaped runs for bytes the scheme reserves.
std::string CompressRecord(std::string_view in)
{
    std::string out;
    std::unordered_map<uint32_t, size_t> last;
    auto key = [&](size_t i) {
        return (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8) | uint8_t(in[i + 2]);
    };
    size_t i = 0;
    while (i < in.size()) {
        if (i + 3 <= in.size()) {
            auto found = last.find(key(i));
            const size_t from = found == last.end() ? i : found->second;
            last[key(i)] = i;
            if (from < i && i - from <= 2047) {
                size_t length = 0;
                while (length < 10 && i + length < in.size() && in[from + length] == in[i + length])
                    ++length;
                if (length >= 3) {
                    unsigned value = 0x8000 | unsigned((i - from) << 3) | unsigned(length - 3);
                    out += static_cast<char>(value >> 8);
                    out += static_cast<char>(value & 0xFF);
                    for (size_t k = 1; k < length && i + k + 3 <= in.size(); ++k)
                        last[key(i + k)] = i + k;
                    i += length;
                    continue;
                }
            }
        }
        unsigned char c = static_cast<unsigned char>(in[i]);
        unsigned char next = i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) : 0;
        if (c == ' ' && next >= 0x40 && next <= 0x7F) {
            out += static_cast<char>(next ^ 0x80);
            i += 2;
        } else if ((c >= 1 && c <= 8) || c >= 0x80) {
            out += '\x01';
            out += static_cast<char>(c);
            ++i;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

std::string PalmDocBook(const std::string& text)
{
    std::vector<std::string> records;
    std::string header;
    PutBig(header, 2, 2);
    PutBig(header, 0, 2);
    PutBig(header, static_cast<uint32_t>(text.size()), 4);
    PutBig(header, static_cast<uint32_t>((text.size() + 4095) / 4096), 2);
    PutBig(header, 4096, 2);
    PutBig(header, 0, 4);
    records.push_back(header);
    for (size_t at = 0; at < text.size(); at += 4096)
        records.push_back(CompressRecord(std::string_view(text).substr(at, 4096)));

    return pdbtest::Database("TEXtREAd", std::move(records));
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

    const std::string html = HtmlBook();
    const std::string text = PlainBook();
    const std::string pdb = PalmDocBook(text);
    Write(folder / "book.html", html);
    Write(folder / "book.txt", text);
    Write(folder / "book.pdb", pdb);
    std::printf("files in %s: book.html %zu bytes, book.pdb %zu bytes (book.txt %zu bytes unpacked)\n",
                folder.string().c_str(), html.size(), pdb.size(), text.size());

    cSharedHTML& service = cSharedHTML::Instance();
    Report("HTML to book text", html.size(), [&] {
        std::string work = html;
        service.HtmlToQUIRELLEText(work);
    });
    Report("HTML to plain text", html.size(), [&] {
        std::string work = html;
        service.HtmlToPlainText(work);
    });
    const std::string pdbPath = (folder / "book.pdb").string();
    bool exact = true;
    Report("PalmDOC to text", text.size(), [&] {
        clsPDBConv reader;
        exact = reader.ConvertFile(pdbPath, true) && reader.ConvertedString == text.substr(0, text.find_last_not_of(' ') + 1);
    });
    std::printf("PalmDOC text %s\n", exact ? "decoded exactly" : "DIFFERS from the original");
    return exact ? 0 : 1;
}
