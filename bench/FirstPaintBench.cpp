// The first page on screen in the real program: starts Quirelle on generated
// plain-text books of 3, 12 and 48 MB, each with its bookmark three quarters
// into the book, and reads from the program's log how long after the load
// started the bookmarked page was painted on a window the screen shows
// ("Reading page on screen after <n> ms", written once the paint of the page
// boxes holding it has run). Two cases: a first open (a bookmark written by
// hand, no reading page kept: the page comes when pagination reaches it) and
// a reopen (the reader was left with its Q key on that page, as a user
// leaves it, and shows the page it kept before reading the book). For the
// reopens it also prints, as seen from outside, the time from the program's
// start to that log line and to the end of its start-up (book loaded and
// paginated). Needs a display and xdotool for the key: run it through
// bench/first_paint.sh, which starts a display under Xvfb. Arguments: runs
// per book and case (3), then the sizes in MB to try (3 12 48).
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ReaderProcess.h"

namespace {

constexpr const char* kShownLine = "Reading page on screen after ";

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "FirstPaintBench needs a display; run bench/first_paint.sh\n");
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {3, 12, 48};

    QTemporaryDir books;
    QTemporaryDir home;
    std::printf("%-8s %-26s %-26s %-20s %-20s %s\n", "book", "first open: load to paint", "reopened: load to paint",
                "start to paint (ms)", "start to ready (ms)", "runs");
    for (int mb : sizes) {
        const std::string text = bench::PlainBook(static_cast<size_t>(mb) * 1048576);
        const QString name = QString("Book%1MB.txt").arg(mb);
        const QString book = books.path() + "/" + name;
        if (!bench::WriteBytes(book, text)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(book));
            return 1;
        }
        const std::string bookmarks =
            name.toStdString() + "," + std::to_string(text.size() / 4 * 3) + "\r\n";
        // First opens: the bookmark as another reader or an older one left it,
        // no reading page kept; the page is drawn when pagination reaches it.
        std::vector<double> first;
        for (int r = 0; r < runs; ++r) {
            QDir(home.path() + "/ReadingPages").removeRecursively();
            bench::WriteBytes(home.path() + "/BookMarks.ini", bookmarks);
            bench::ReaderProcess reader(home.path());
            if (!reader.Start({book}))
                continue;
            const QByteArray rest = reader.WaitForLog(kShownLine);
            if (!rest.isEmpty())
                first.push_back(rest.split(' ').first().toDouble());
        }
        // Reopens: the reader was left with the Q key at that page, and opens
        // the book again on the page it kept.
        std::vector<double> inside;
        std::vector<double> outside;
        std::vector<double> ready;
        bool left = false;
        {
            bench::ReaderProcess reader(home.path());
            left = reader.Start({book}) && !reader.WaitForLog("Startup complete").isEmpty() && reader.QuitByKey();
        }
        for (int r = 0; left && r < runs; ++r) {
            bench::ReaderProcess reader(home.path());
            if (!reader.Start({book}))
                continue;
            const QByteArray rest = reader.WaitForLog(kShownLine);
            if (rest.isEmpty())
                continue;
            inside.push_back(rest.split(' ').first().toDouble());
            outside.push_back(reader.SeenAt());
            if (!reader.WaitForLog("Startup complete").isEmpty())
                ready.push_back(reader.SeenAt());
            left = reader.QuitByKey();
        }
        auto figure = [](const std::vector<double>& v) {
            char f[64];
            if (v.empty())
                std::snprintf(f, sizeof f, "-");
            else
                std::snprintf(f, sizeof f, "%.1f (best %.1f)", Median(v), *std::min_element(v.begin(), v.end()));
            return std::string(f);
        };
        char b[64];
        char c[64];
        std::snprintf(b, sizeof b, "%.1f", Median(outside));
        std::snprintf(c, sizeof c, "%.1f", Median(ready));
        std::printf("%-8s %-26s %-26s %-20s %-20s %zu\n", qPrintable(QString("%1 MB").arg(mb)), figure(first).c_str(),
                    left || !inside.empty() ? figure(inside).c_str() : "- (needs xdotool)", b, c, inside.size());
        std::fflush(stdout);
    }
    return 0;
}
