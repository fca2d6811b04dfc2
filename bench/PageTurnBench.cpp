// Instant page turns on screen page boxes (offscreen), in one-page and
// two-page mode, near the start, the middle and the end of books of prose of
// 2 and 48 MB and of a book without blanks. A turn copies the neighbouring page from the cache
// and draws the far cache again for the new position: one new page in one-page
// mode, two in two-page mode. Beside each figure, measured in the same run:
// Qt drawing the same pages' text (codes left out) with a plain
// QPainter::drawText, word-wrapped into the text area of an image of the same
// size, after filling it. Prints the median and the slowest turn in ms; a
// turn should stay within one frame (16 ms). Argument: turns per row (24).
// Run on one core of its own (taskset -c N): the slowest turns of a shared
// core measure the other processes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/GeneratedBooks.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/clsPrintPage.h"
#include "platform/Cp1252.h"

namespace {

constexpr const char* kFont = "Times New Roman";
constexpr double kPoints = 12;

// A reader-sized view (1280 x 900 pixels) with a paginated book.
struct Reader {
    Reader(const std::string& text, bool singlePage)
    {
        ResetReaderOptions();
        Options().InstantPageTurn = true;
        PagePaper plain = book.Paper();
        plain.TextureNum = -1;
        book.SetPaper(plain);
        book.SetSinglePage(singlePage);
        view.resize(1280, 900);
        book.SetBarHidden(true);
        view.DrawBook();
        book.SetCurrentFile("bench.txt");
        book.OpenText(text);
        view.SetFont(kFont, kPoints);
        view.SetPageBorders();
        book.ReadBookmark();
        view.Book().ReindexFile(true);
    }

    // Shows the page (one-page mode) or the spread whose right page is page,
    // with both caches filled, as after pagination passed it.
    void Show(int32_t page)
    {
        const bool single = book.SinglePage();
        if (!single && page % 2 != 0)
            ++page;
        book.ResetCache();
        if (single) {
            book.SetCurrentPage(page);
            view.ClearPage(0);
            view.PlotOnPage(0, 0, page);
        } else {
            book.SetCurrentPage(page);
            view.ClearPage(0);
            view.ClearPage(1);
            view.PlotOnPage(0, 0, page - 1);
            view.PlotOnPage(1, 1, page);
        }
        view.CacheLowerPages();
        view.CacheHigherPages();
    }

    // The page's text without its codes.
    std::string PageText(int32_t page) const
    {
        const PageTable& t = book.Pages();
        const size_t start = static_cast<size_t>(t.PageIndex[static_cast<size_t>(page)] - 1);
        const size_t end = page < t.Numberpages ? static_cast<size_t>(t.PageIndex[static_cast<size_t>(page) + 1] - 1)
                                                : book.BookText().size();
        return clsPrintPage::Cleaned(std::string_view(book.BookText()).substr(start, end - start));
    }

    OpenBook book;
    PageView view{book};
};

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures Summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

double Time(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Turns forward and back around page, each turn timed.
std::vector<double> Turns(Reader& r, int32_t page, int turns)
{
    r.Show(page);
    std::vector<double> ms;
    const int leg = 6;
    for (int i = 0; ms.size() < static_cast<size_t>(turns); ++i) {
        const bool forward = (i / leg) % 2 == 0;
        ms.push_back(Time([&] {
            if (forward)
                r.view.NextPage();
            else
                r.view.PrevPage();
        }));
    }
    return ms;
}

// Qt's peer: the text of pages drawn word-wrapped into a page-sized image.
std::vector<double> PeerDraws(Reader& r, int32_t page, int pagesPerTurn, int turns)
{
    PageBox& box = r.view.Page(0);
    QImage image(box.Image().size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(box.Image().devicePixelRatio());
    QFont font(kFont);
    font.setPointSizeF(kPoints);
    font.setKerning(false);
    font = QFont(font, &image);
    const double tpp = PageBox::TwipsPerPixel();
    const OpenBook& b = r.book;
    const QRectF area(b.LeftBorder() / tpp, b.TopBorder() / tpp, b.PageTextWidth() / tpp, b.PageTextHeight() / tpp);
    std::vector<double> ms;
    for (int i = 0; i < turns; ++i) {
        std::vector<QString> texts;
        for (int k = 0; k < pagesPerTurn; ++k)
            texts.push_back(cp1252::ToQString(r.PageText(page + (i % 12) + k)));
        ms.push_back(Time([&] {
            for (const QString& text : texts) {
                image.fill(Qt::white);
                QPainter p(&image);
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(area, Qt::TextWordWrap | Qt::AlignJustify, text);
            }
        }));
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // nothing is written beside the program
    qputenv("QUIRELLE_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(2, std::atoi(argv[1])) : 24;

    struct Book {
        const char* name;
        std::string text;
    };
    const std::vector<Book> books = {{"prose 2 MB", bench::Prose(2 * 1048576)},
                                     {"prose 48 MB", bench::Prose(48 * 1048576)},
                                     {"no blanks 1 MB", std::string(1048576, 'm')}};

    std::printf("%-10s %-15s %-7s %7s %14s %14s %7s\n", "mode", "book", "where", "page", "turn ms", "Qt ms",
                "ratio");
    for (const bool single : {true, false}) {
        for (const Book& book : books) {
            Reader r(book.text, single);
            const int32_t n = r.book.Numberpages();
            const struct {
                const char* name;
                int32_t page;
            } places[] = {{"start", 4}, {"middle", n / 2}, {"end", n - 16}};
            for (const auto& place : places) {
                const Figures ours = Summary(Turns(r, place.page, turns));
                const Figures qt = Summary(PeerDraws(r, place.page, single ? 1 : 2, turns));
                char a[32];
                char q[32];
                std::snprintf(a, sizeof a, "%.2f (max %.1f)", ours.median, ours.worst);
                std::snprintf(q, sizeof q, "%.2f (max %.1f)", qt.median, qt.worst);
                std::printf("%-10s %-15s %-7s %7d %14s %14s %6.2fx\n", single ? "one page" : "two pages", book.name,
                            place.name, place.page, a, q, qt.median / ours.median);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
