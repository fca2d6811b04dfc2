// The reader's memory with a book open: starts Quirelle without a book (the
// base) and on generated plain-text books of 12 and 48 MB, with CR LF line
// ends, with a lone LF as Linux editors write them (such a book grows a
// little as its paragraphs are made) and as UTF-8 with its byte order mark,
// and on a generated HTML book of the same size (paragraphs in <p> with bold
// and italic runs, named and numeric entities, a head with a title), waits
// until the start-up has ended (the book is loaded and paginated), and prints the
// resident size, and the resident size and the peak above the base per byte of
// book. Needs a display: run it through bench/reader_memory.sh, which starts
// one under Xvfb. Arguments: the sizes in MB to try (12 48).
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/ReaderProcess.h"

namespace {

struct Sizes {
    long rssKb = -1;
    long peakKb = -1;
};

// The reader's sizes once its start-up has ended and it has settled.
Sizes Measure(const QString& home, const QStringList& arguments)
{
    Sizes s;
    bench::ReaderProcess reader(home);
    if (!reader.Start(arguments) || reader.WaitForLog("Startup complete").isEmpty())
        return s;
    QThread::msleep(500);
    s.rssKb = reader.StatusKb("VmRSS");
    s.peakKb = reader.StatusKb("VmHWM");
    return s;
}

// An HTML book of at least bytes bytes: a head with a title, then paragraphs
// of prose in <p>..</p>, some sentences bold or italic, with &amp; and
// &#8217; among the words.
std::string HtmlBook(size_t bytes)
{
    std::mt19937 rng(17);
    std::string html = "<html>\n<head>\n<title>A Generated Book</title>\n</head>\n<body>\n";
    html.reserve(bytes + 4096);
    while (html.size() < bytes) {
        html += "<p>";
        for (int s = 2 + static_cast<int>(rng() % 5); s > 0; --s) {
            std::string sentence = bench::Sentence(rng);
            switch (rng() % 8) {
            case 0: sentence = "<b>" + sentence + "</b>"; break;
            case 1: sentence = "<i>" + sentence + "</i>"; break;
            case 2: sentence += " Bread &amp; butter"; break;
            case 3: sentence += " It&#8217;s late."; break;
            default: break;
            }
            html += sentence;
            html += rng() % 3 == 0 ? "\n" : " ";
        }
        html += "</p>\n";
    }
    return html + "</body>\n</html>\n";
}

// Prints one book's line: resident and peak, and both per book byte above the base.
void Report(const Sizes& base, const Sizes& s, int mb, const char* kind, size_t bytes)
{
    const double b = static_cast<double>(bytes);
    std::printf("%d MB book, %s: resident %.1f MB, %.2f bytes per book byte above the base; peak %.1f MB, "
                "%.2f bytes per book byte above the base\n",
                mb, kind, s.rssKb / 1024.0, (s.rssKb - base.rssKb) * 1024.0 / b, s.peakKb / 1024.0,
                (s.peakKb - base.peakKb) * 1024.0 / b);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "ReaderMemoryBench needs a display; run bench/reader_memory.sh\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {12, 48};

    QTemporaryDir books;
    QTemporaryDir home;
    const Sizes base = Measure(home.path(), {});
    if (base.rssKb < 0) {
        std::fprintf(stderr, "the reader did not start\n");
        return 1;
    }
    std::printf("base (no book): resident %.1f MB, peak %.1f MB\n", base.rssKb / 1024.0, base.peakKb / 1024.0);
    for (int mb : sizes) {
        for (const char* ends : {"CR LF", "LF", "UTF-8"}) {
            std::string text = bench::PlainBook(static_cast<size_t>(mb) * 1048576);
            if (std::string(ends) == "LF")
                text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            if (std::string(ends) == "UTF-8")
                text.insert(0, "\xEF\xBB\xBF");
            const QString book = books.path() + QString("/Book%1MB%2.txt").arg(mb).arg(QString(ends).remove(QRegularExpression("[ -]")));
            if (!bench::WriteBytes(book, text))
                return 1;
            const Sizes s = Measure(home.path(), {book});
            if (s.rssKb < 0) {
                std::printf("%d MB, %s: the reader did not finish its start-up\n", mb, ends);
                continue;
            }
            Report(base, s, mb, ends, text.size());
        }
        const std::string html = HtmlBook(static_cast<size_t>(mb) * 1048576);
        const QString book = books.path() + QString("/Book%1MB.html").arg(mb);
        if (!bench::WriteBytes(book, html))
            return 1;
        const Sizes s = Measure(home.path(), {book});
        if (s.rssKb < 0) {
            std::printf("%d MB, HTML: the reader did not finish its start-up\n", mb);
            continue;
        }
        Report(base, s, mb, "HTML", html.size());
    }
    return 0;
}
