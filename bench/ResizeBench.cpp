// A drag of the reader window's edge, offscreen on a desktop-sized screen:
// 40 sizes one after another (wider and taller for 25, back for 15), each
// drawn, then the deferred relayout with its pagination, on the textured
// paper of a first start, in two-page and in one-page mode. The CPU time of
// the process (all threads) per resize and for the relayout after them is
// measured two ways in the same run, alternately, each in a window of its own:
//   now:  the window as it is: the page view lays itself out for each size;
//   peer: what an earlier build ran: the page view's own layout held off,
//         each size drawn by laying the boxes out alone, each box taking its
//         new size with what its old image showed (an erase still due is
//         painted at the old size and copied into the new image), and the
//         whole layout (boxes, geometry, the paper on every box) once, before
//         the relayout's pagination. The peer shares the view's tiling of the
//         paper, so the ratio leaves out what the paper's room to grow saves.
// A drag of each way runs first, not counted. Prints each round, then per
// mode the medians with the lowest and highest round, and the ratio now /
// peer of the medians with its lowest and highest round. Arguments: rounds
// (5), book size in KB (512), and "now" or "peer" to run one way alone (for a
// profiler).
// Run on a quiet machine or a core of its own (taskset -c N).
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/GeneratedBooks.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "platform/AppPaths.h"
#include "reader/CommandLine.h"
#include "reader/frmMain.h"
#include "reader/mSharedBookmarks.h"

namespace {

constexpr int kResizes = 40;

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The offscreen screen says once per raise of the control bar that it has no
// stacking: nothing to print.
void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains("does not support raise()"))
        return;
    qt_message_output(type, context, message);
}

// What an earlier build ran for each size: the boxes' layout alone. Each box
// took its frame's size keeping what its old image showed, and was erased
// afterwards. Here the boxes are sized that way first, then the view's own box
// layout puts the frames, lines and bar in place and erases the boxes at the
// size they have already.
void OlderBoxLayout(frmMain& window)
{
    PageView& view = *window.view;
    const OpenBook& book = view.Book();
    const PageViewWindowMetrics m = window.Metrics();
    double width = 0;
    double height = 0;
    if (book.SinglePage()) {
        width = m.Width - 385;
        height = m.ScaleHeight - (book.BarHidden() ? 225 : 800);
    } else {
        const double base = m.CaptionHeight + 2 * m.FrameWidth + 250;
        width = m.Width / 2 - 275;
        height = m.Height - (book.BarHidden() ? base : std::nearbyint(m.BarHeight + base));
    }
    for (int b = 0; b < 8; ++b) {
        PageBox& box = view.Page(b);
        box.HoldSize(true);
        box.SetHeight(height);
        box.SetWidth(width);
        box.HoldSize(false);
    }
    view.DrawBook();
    if (view.Page(0).Width() != width || view.Page(0).Height() != height) {
        std::fprintf(stderr, "the earlier box layout no longer gives the view's box size\n");
        std::exit(1);
    }
}

// A new reader window of a desktop's size showing the book at its middle,
// paginated, in the page mode asked for.
std::unique_ptr<frmMain> OpenWindow(const std::string& book, bool singlePage)
{
    auto window = std::make_unique<frmMain>();
    if (!window->Form_Load()) {
        std::fprintf(stderr, "the reader did not start\n");
        std::exit(1);
    }
    window->show();
    Drain();
    window->resize(1000, 720);
    Drain();
    window->RunPendingRelayout();
    window->SetCurrentFile(book);
    mSharedBookmarks::storebookmark(book, 250000);
    window->LoadFile(book);
    Drain();
    window->RunPendingRelayout();
    if (singlePage != window->view->Book().SinglePage()) {
        window->UpdateBookMode(singlePage, false);
        Drain();
        window->RunPendingRelayout();
    }
    Drain();
    if (!window->BookLoaded() || window->view->Book().Paginating() || window->view->Book().Numberpages() < 20) {
        std::fprintf(stderr, "the book did not open\n");
        std::exit(1);
    }
    return window;
}

// The drag: each size taken and drawn. Answers the CPU time in ms.
[[gnu::noinline]] double DragSizes(frmMain& window, bool peer)
{
    const QSize start = window.size();
    const double t0 = CpuMs();
    for (int i = 1; i <= kResizes; ++i) {
        const int step = i <= 25 ? i : 50 - i;
        window.resize(start.width() + 6 * step, start.height() + 4 * step);
        if (peer)
            OlderBoxLayout(window);
        QCoreApplication::processEvents();
    }
    return CpuMs() - t0;
}

// The deferred relayout once the size is still: the whole layout (which the
// view has made at each size already, or the peer makes now) and the
// pagination for it. Answers the CPU time in ms.
[[gnu::noinline]] double RelayoutAfter(frmMain& window, bool peer)
{
    const double t0 = CpuMs();
    if (peer) {
        OlderBoxLayout(window);
        window.view->SetPageBorders();
        window.view->RetextureAllPages();
    }
    const bool ran = window.RunPendingRelayout();
    Drain();
    const double ms = CpuMs() - t0;
    if (!ran || window.view->Book().Paginating()) {
        std::fprintf(stderr, "the relayout did not run\n");
        std::exit(1);
    }
    return ms;
}

struct Figures {
    double perResize = 0; // ms of CPU per resize
    double relayout = 0;  // ms of CPU for the relayout after them
};

// One drag in a new window and the relayout after it.
Figures Drag(const std::string& book, bool singlePage, bool peer)
{
    const std::unique_ptr<frmMain> window = OpenWindow(book, singlePage);
    std::optional<PageView::LayoutHold> hold;
    if (peer)
        hold.emplace(window->view->HoldLayout());
    Figures figures;
    figures.perResize = DragSizes(*window, peer) / kResizes;
    if (hold)
        hold->Drop();
    figures.relayout = RelayoutAfter(*window, peer);
    return figures;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Report(const char* what, const std::vector<double>& now, const std::vector<double>& peer)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < now.size(); ++i)
        ratios.push_back(now[i] / peer[i]);
    const auto [nowLo, nowHi] = std::minmax_element(now.begin(), now.end());
    const auto [peerLo, peerHi] = std::minmax_element(peer.begin(), peer.end());
    const auto [rLo, rHi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("  %-18s now %7.2f ms [%.2f-%.2f]  peer %7.2f ms [%.2f-%.2f]  now/peer %.3f [%.3f-%.3f]\n", what,
                Median(now), *nowLo, *nowHi, Median(peer), *peerLo, *peerHi, Median(now) / Median(peer), *rLo, *rHi);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    const QString screens = home.filePath("screens.json");
    {
        FILE* f = std::fopen(screens.toUtf8().constData(), "wb");
        std::fputs("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": 1920, \"height\": 1200,"
                   " \"logicalDpi\": 96, \"dpr\": 1}]}",
                   f);
        std::fclose(f);
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toUtf8());
    qputenv("QUIRELLE_HOME", home.path().toUtf8());
    qInstallMessageHandler(QuietRaise);
    QApplication app(argc, argv);
    // The textures and the text library lie in the program folder beside the bench folder.
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");
    reader::SetProgramCommandLine("");
    frmMain::SetAutomaticUpdateCheckForTests(false);

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const size_t kb = argc > 2 ? static_cast<size_t>(std::max(64, std::atoi(argv[2]))) : 512;
    const std::string only = argc > 3 ? argv[3] : "";
    const std::string book = home.path().toStdString() + "/Drag.txt";
    {
        FILE* f = std::fopen(book.c_str(), "wb");
        const std::string text = bench::PlainBook(kb * 1024);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    std::printf("%d resizes and the relayout after them, a %zu KB book, CPU time of the process\n", kResizes, kb);
    for (const bool single : {false, true}) {
        const char* mode = single ? "one-page" : "two-page";
        std::vector<double> nowResize, peerResize, nowRelayout, peerRelayout, nowTotal, peerTotal;
        // The first drags of a process pay for the first growth of its heap:
        // one of each way runs first, not counted.
        if (only != "peer")
            Drag(book, single, false);
        if (only != "now")
            Drag(book, single, true);
        for (int r = 0; r < rounds; ++r) {
            Figures now, peer;
            if (only == "now") {
                now = peer = Drag(book, single, false);
            } else if (only == "peer") {
                now = peer = Drag(book, single, true);
            } else if (r % 2 == 0) {
                // The order alternates, so a drift of the machine falls on both.
                now = Drag(book, single, false);
                peer = Drag(book, single, true);
            } else {
                peer = Drag(book, single, true);
                now = Drag(book, single, false);
            }
            std::printf("%s round %d: per resize now %.2f ms, peer %.2f ms; relayout now %.1f ms, peer %.1f ms\n",
                        mode, r + 1, now.perResize, peer.perResize, now.relayout, peer.relayout);
            nowResize.push_back(now.perResize);
            peerResize.push_back(peer.perResize);
            nowRelayout.push_back(now.relayout);
            peerRelayout.push_back(peer.relayout);
            nowTotal.push_back(now.perResize * kResizes + now.relayout);
            peerTotal.push_back(peer.perResize * kResizes + peer.relayout);
        }
        std::printf("%s, medians [lowest-highest round]:\n", mode);
        Report("per resize", nowResize, peerResize);
        Report("relayout after", nowRelayout, peerRelayout);
        Report("drag and relayout", nowTotal, peerTotal);
    }
    return 0;
}
