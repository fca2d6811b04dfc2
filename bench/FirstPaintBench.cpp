// The first page on screen in the real program: starts Quirelle on generated
// books and reads from the program's log how long after the load started the
// page it opens on was painted on a window the screen shows ("Reading page on
// screen after <n> ms", written once the paint of the page boxes holding it
// has run).
//
// Every book is opened at its start (no bookmark, no reading page kept), and
// the time to the end of its start-up (book loaded and paginated) is given
// beside it, as seen from outside. The formats: plain text (txt), a PalmDOC
// book of the same text in compressed records (pdb), an RTF book (rtf), a
// compiled book of the same text (brn, bfl) and an HTML book (htm).
//
// Plain-text books are also opened with a bookmark three quarters into the
// book, in three cases: a first open (a bookmark written by hand, no reading
// page kept: the page comes when pagination reaches it), with the book's
// layout kept from its opens before and with nothing kept (the whole book is
// paginated up to the bookmark), and a reopen (the
// reader was left with its Q key on that page, as a user leaves it, and shows
// the page it kept before reading the book). For the reopens it also prints
// the time from the program's start to that log line and to the end of its
// start-up. Needs a display and xdotool for the key: run it through
// bench/first_paint.sh, which starts a display under Xvfb. Arguments: runs
// per book and case (3), then the formats (txt) and the sizes in MB (3 12 48)
// in any order, e.g. "3 pdb rtf 48".
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ReaderProcess.h"
#include "formats/modBookMakingSubs.h"

namespace {

constexpr const char* kShownLine = "Reading page on screen after ";

// The load-to-paint time the reader's log tells, in ms; none when it never came.
std::optional<double> LoadToPaint(bench::ReaderProcess& reader)
{
    const QByteArray rest = reader.WaitForLog(kShownLine);
    if (rest.isEmpty())
        return std::nullopt;
    return rest.split(' ').first().toDouble();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Figure(const std::vector<double>& v)
{
    char f[64];
    if (v.empty())
        std::snprintf(f, sizeof f, "-");
    else
        std::snprintf(f, sizeof f, "%.1f (best %.1f)", Median(v), *std::min_element(v.begin(), v.end()));
    return f;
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
    std::vector<std::string> formats;
    for (int i = 2; i < argc; ++i) {
        if (std::atoi(argv[i]) > 0)
            sizes.push_back(std::atoi(argv[i]));
        else
            formats.push_back(argv[i]);
    }
    if (sizes.empty())
        sizes = {3, 12, 48};
    if (formats.empty())
        formats = {"txt"};

    QTemporaryDir books;
    QTemporaryDir home;
    std::printf("Opened at its start\n%-14s %-26s %-20s %s\n", "book", "load to paint (ms)", "start to ready (ms)",
                "runs");
    for (const std::string& format : formats) {
        for (int mb : sizes) {
            const QString book = books.path() + QString("/Book%1MB.%2").arg(mb).arg(QString::fromStdString(format));
            if (!bench::WriteBytes(book, bench::BookBytes(format, mb))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(book));
                return 1;
            }
            std::vector<double> shown;
            std::vector<double> ready;
            for (int r = 0; r < runs; ++r) {
                QDir(home.path() + "/ReadingPages").removeRecursively();
                QFile::remove(home.path() + "/BookMarks.ini");
                bench::ReaderProcess reader(home.path());
                if (!reader.Start({book}))
                    continue;
                const std::optional<double> ms = LoadToPaint(reader);
                if (!ms)
                    continue;
                shown.push_back(*ms);
                if (!reader.WaitForLog("Startup complete").isEmpty())
                    ready.push_back(reader.SeenAt());
            }
            char name[32];
            std::snprintf(name, sizeof name, "%s %d MB", format.c_str(), mb);
            std::printf("%-14s %-26s %-20.1f %zu\n", name, Figure(shown).c_str(), Median(ready), shown.size());
            std::fflush(stdout);
            QFile::remove(book);
        }
    }
    if (std::find(formats.begin(), formats.end(), "txt") == formats.end())
        return 0;

    std::printf("\nPlain text with a bookmark three quarters in (load to paint: first open with the layout kept,"
                " first open with nothing kept, reopened)\n%-8s %-24s %-24s %-24s %-20s %-20s %s\n",
                "book", "first open (ms)", "nothing kept (ms)", "reopened (ms)", "start to paint (ms)",
                "start to ready (ms)", "runs");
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
        // Then the same with no layout kept either (a run ended at its page
        // keeps none). One whole start first keeps the layout.
        {
            bench::WriteBytes(home.path() + "/BookMarks.ini", bookmarks);
            bench::ReaderProcess reader(home.path());
            if (reader.Start({book}))
                reader.WaitForLog("Startup complete");
        }
        std::vector<double> first;
        std::vector<double> fresh;
        for (int r = 0; r < 2 * runs; ++r) {
            QDir(home.path() + "/ReadingPages").removeRecursively();
            if (r >= runs)
                QDir(home.path() + "/Layouts").removeRecursively();
            bench::WriteBytes(home.path() + "/BookMarks.ini", bookmarks);
            bench::ReaderProcess reader(home.path());
            if (!reader.Start({book}))
                continue;
            if (const std::optional<double> ms = LoadToPaint(reader))
                (r >= runs ? fresh : first).push_back(*ms);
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
            const std::optional<double> ms = LoadToPaint(reader);
            if (!ms)
                continue;
            inside.push_back(*ms);
            outside.push_back(reader.SeenAt());
            if (!reader.WaitForLog("Startup complete").isEmpty())
                ready.push_back(reader.SeenAt());
            left = reader.QuitByKey();
        }
        char b[64];
        char c[64];
        std::snprintf(b, sizeof b, "%.1f", Median(outside));
        std::snprintf(c, sizeof c, "%.1f", Median(ready));
        std::printf("%-8s %-24s %-24s %-24s %-20s %-20s %zu\n", qPrintable(QString("%1 MB").arg(mb)),
                    Figure(first).c_str(), Figure(fresh).c_str(),
                    left || !inside.empty() ? Figure(inside).c_str() : "- (needs xdotool)", b, c, inside.size());
        std::fflush(stdout);
    }
    return 0;
}
