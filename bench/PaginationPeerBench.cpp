// Pagination beside Qt's own text layout. The same generated book (prose, and
// a book without blanks) is split into pages of 30 lines 400 pixels wide in
// Liberation Serif 10 pt: by the reader's pagination over the font's width
// tables, and by QTextLayout breaking each paragraph into lines of the same
// width (words too long for a line are cut anywhere, as ours are). Prints the
// best of several runs of each and the ratio, per size.
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/GeneratedBooks.h"
#include "engine/clsReindex.h"
#include "platform/Cp1252.h"
#include "platform/SurfaceScreen.h"

namespace {

constexpr int kLinesPerPage = 30;
constexpr int kLinePixels = 400;
constexpr double kTwipsPerPixel = 15;

// Plain words: Qt would take style codes for letters.
std::string Prose(size_t bytes)
{
    static const char* const words[] = {"the", "reader", "turned", "another", "page,", "well-known", "and",
                                        "quiet", "evening", "light", "fell.", "across"};
    return bench::WordsBook(bytes, words);
}

double Best(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

struct Outcome {
    double ms = 0;
    long pages = 0;
};

Outcome Ours(const std::string& book, const clsFontMetrics& tables, int runs)
{
    clsReindex engine;
    engine.SetWidthTables(tables);
    Outcome o;
    o.ms = Best(runs, [&] {
        std::string text = book;
        PageTable table;
        engine.NewReindexFile(text, false, table, true, 0, kLinePixels * kTwipsPerPixel, kLinesPerPage, 240);
        o.pages = table.Numberpages;
    });
    return o;
}

Outcome QtLayout(const std::string& book, const QFont& font, int runs)
{
    Outcome o;
    o.ms = Best(runs, [&] {
        long lines = 0;
        size_t from = 0;
        while (from <= book.size()) {
            size_t end = book.find('\n', from);
            if (end == std::string::npos)
                end = book.size();
            QTextLayout layout(cp1252::ToQString(book.substr(from, end - from)), font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(kLinePixels);
                ++lines;
            }
            layout.endLayout();
            from = end + 1;
        }
        o.pages = (lines + kLinesPerPage - 1) / kLinesPerPage;
    });
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImage image = SurfaceScreen::MakePageImage(10, 10);
    SurfaceScreen surface(image);
    clsFontMetrics tables;
    tables.MakeArrays(surface, "Liberation Serif", 10);
    QFont font("Liberation Serif");
    font.setPointSizeF(10);

    std::printf("%-22s %10s %8s %10s %8s %7s\n", "book", "ours ms", "pages", "Qt ms", "pages", "ratio");
    struct Book {
        const char* name;
        std::string text;
    };
    std::vector<Book> books;
    for (double mb : {0.5, 3.0, 12.0, 48.0})
        books.push_back({nullptr, Prose(static_cast<size_t>(mb * 1048576))});
    const char* names[] = {"prose 0.5 MB", "prose 3 MB", "prose 12 MB", "prose 48 MB"};
    for (size_t i = 0; i < books.size(); ++i)
        books[i].name = names[i];
    // Qt's line breaking takes time growing with the square of a paragraph
    // without break opportunities (minutes for 3 MB), so this book is small.
    books.push_back({"no blanks 0.5 MB", std::string(1048576 / 2, 'm')});
    for (const Book& b : books) {
        const int runs = b.text.size() > 20 * 1048576 ? 2 : 5;
        const Outcome ours = Ours(b.text, tables, runs);
        const Outcome qt = QtLayout(b.text, font, runs);
        std::printf("%-22s %10.1f %8ld %10.1f %8ld %6.1fx\n", b.name, ours.ms, ours.pages, qt.ms, qt.pages, qt.ms / ours.ms);
        std::fflush(stdout);
    }
    return 0;
}
