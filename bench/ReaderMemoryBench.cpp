// The reader's memory with a book open: starts Quirelle without a book (the
// base) and on generated plain-text books of 12 and 48 MB, with CR LF line
// ends, with a lone LF as Linux editors write them (such a book grows a
// little as its paragraphs are made) and as UTF-8 with its byte order mark, waits until the
// start-up has ended (the book is loaded and paginated), and prints the
// resident size, and the resident size and the peak above the base per byte of
// book. Needs a display: run it through bench/reader_memory.sh, which starts
// one under Xvfb. Arguments: the sizes in MB to try (12 48).
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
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
            const double bytes = static_cast<double>(text.size());
            std::printf("%d MB book, %s: resident %.1f MB, %.2f bytes per book byte above the base; peak %.1f MB, "
                        "%.2f bytes per book byte above the base\n",
                        mb, ends, s.rssKb / 1024.0, (s.rssKb - base.rssKb) * 1024.0 / bytes, s.peakKb / 1024.0,
                        (s.peakKb - base.peakKb) * 1024.0 / bytes);
            std::fflush(stdout);
        }
    }
    return 0;
}
