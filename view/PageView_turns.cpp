// Page turns: one page in one-page mode, one spread in two-page mode, with the
// animated sweep or at once. The page or spread being left goes into the cache
// on the side where it will lie; each page to show is copied from the cache
// when it is there and drawn otherwise; at the end the far cache is drawn
// again for the new position. A sweep step only resizes boxes and copies page
// images; it never lays text out.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Guard.h"

namespace {

const char* kModule = "frmMain";

void Debug(const std::string& text) { cSharedLogging::Instance().AddDebug(text); }

// Runs one guarded step of a turn: a failing step clears the busy flag, is
// logged as "<number>-<description>" and the turn goes on with its next step.
class TurnSteps {
public:
    TurnSteps(const char* procedure, OpenBook& book) : procedure_(procedure), book_(book) {}
    template <class F>
    void operator()(F&& body)
    {
        try {
            std::forward<F>(body)();
        } catch (...) {
            book_.SetBusy(false);
            rt::RecordFailureDash(rt::ToRtError(std::current_exception()), procedure_, kModule);
        }
    }

private:
    const char* procedure_;
    OpenBook& book_;
};

int32_t Whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

} // namespace

void PageView::Pause() { cSHAREDDelay::Instance().Delay(0.005f); }

void PageView::PutPage(int32_t p, int b, int k, int32_t side, bool logged)
{
    if (book_.CachedPage(k) == p) {
        if (logged)
            Debug("Copying " + std::to_string(k) + " to " + std::to_string(b));
        CopyPage(k, b);
    } else {
        if (logged)
            Debug("Drawing on " + std::to_string(b));
        PlotOnPage(side, b, p);
    }
}

void PageView::EndRelaidTurn()
{
    // Messages run while the page or spread is drawn may lay the boxes out
    // once more: it is drawn again for them.
    while (relaidInTurn_) {
        DrawBook();
        relaidInTurn_ = false;
        // The page a sweep was turning and the cache boxes show pages laid
        // out for the old boxes.
        book_.ResetCache();
        Page(0).show();
        SetFont(book_.FontName(), book_.FontSize());
        SetPageBorders();
        // A passage that cannot be laid out again from its text (a picture)
        // leaves the boxes clear until the relayout's pagination.
        ShowPassage();
    }
}

void PageView::NextPage() { Turn(true); }

void PageView::PrevPage() { Turn(false); }

bool PageView::TurnRunsNow(bool forward) const
{
    if (book_.Busy())
        return false;
    if (!book_.Paginating())
        return true;
    if (geometryAheadOfRun_)
        return false;
    // Back, every page is whole; forward, the new page or spread must be.
    const int lastSide = static_cast<int>(book_.ShownSpread().ShownSides()) - 1;
    return !forward || book_.ShownSpread().PageBeside(1, lastSide) <= book_.WholePages();
}

void PageView::Turn(bool forward)
{
    // The page table's pages are not turned into boxes laid out for another
    // window size: the relayout still to come runs first (keeping the
    // passage shown), and the turn goes on from its pages.
    host_->RunPendingRelayout();
    if (!TurnRunsNow(forward)) {
        RunWhenFree([this, forward] { Turn(forward); });
        return;
    }
    if (book_.SinglePage()) {
        if (forward)
            SinglePageNext();
        else
            SinglePagePrev();
    } else {
        Sweep(forward);
    }
}

void PageView::SinglePageNext()
{
    if (book_.Busy())
        return;
    const RaisedFlag turning(turning_);
    relaidInTurn_ = false;
    TurnSteps step("SinglePageNext", book_);
    step([&] { book_.ShowLamp(BookLamp::Red); });
    OpenBook::BusySpan busy(book_);
    step([&] { HideCover(); });
    const int32_t c = book_.CurrentPage();
    const int32_t n = book_.Numberpages();
    step([&] { book_.SetCachedPage(4, c); });
    step([&] { CopyPage(0, 4); });
    step([&] { book_.SetCachedPage(5, c); });
    step([&] { CopyPage(1, 5); });
    step([&] { book_.TurnPage(true); });
    step([&] {
        if (c + 1 <= n) {
            Page(0).Erase();
            PutPage(c + 1, 0, 6, 0);
        }
    });
    step([&] { book_.ShowLamp(BookLamp::Orange); });
    if (!relaidInTurn_) {
        step([&] { book_.ResetRightCache(); });
        step([&] {
            if (book_.CurrentPage() < n + 1)
                CacheHigherPages();
        });
    }
    if (relaidInTurn_)
        step([&] { EndRelaidTurn(); });
    book_.SetBusy(false);
    step([&] { book_.ShowLamp(BookLamp::Grey); });
}

void PageView::SinglePagePrev()
{
    if (book_.Busy())
        return;
    const RaisedFlag turning(turning_);
    relaidInTurn_ = false;
    TurnSteps step("SinglePagePrev", book_);
    step([&] { book_.ShowLamp(BookLamp::Red); });
    OpenBook::BusySpan busy(book_);
    step([&] { HideCover(); });
    const int32_t c = book_.CurrentPage();
    step([&] { book_.SetCachedPage(6, c); });
    step([&] { CopyPage(0, 6); });
    step([&] { book_.SetCachedPage(7, c); });
    step([&] { CopyPage(1, 7); });
    step([&] { book_.TurnPage(false); });
    step([&] {
        if (c - 1 > 0) {
            ClearPage(0);
            PutPage(c - 1, 0, 4, 0, true);
        }
    });
    step([&] {
        if (book_.CurrentPage() == 1)
            ShowCover();
    });
    step([&] { book_.ShowLamp(BookLamp::Orange); });
    if (!relaidInTurn_) {
        step([&] { book_.ResetLeftCache(); });
        step([&] {
            if (book_.CurrentPage() >= 1)
                CacheLowerPages();
        });
    }
    if (relaidInTurn_)
        step([&] { EndRelaidTurn(); });
    book_.SetBusy(false);
    step([&] { book_.ShowLamp(BookLamp::Grey); });
}

void PageView::WipeRightToLeft() { Sweep(true); }

void PageView::WipeLeftToRight() { Sweep(false); }

// A sweep's motion (see Sweep below): the page that turns over, then the new
// page on the other side, from the page c of n shown to the spread whose
// right page is right; its guarded steps record under procedure. It ends
// early when the boxes are laid out again while it lets messages run.
void PageView::SweepMotion(bool forward, int32_t c, int32_t n, int32_t right, const char* procedure)
{
    TurnSteps step(procedure, book_);
    const int32_t s = Options().PageSweepWidth;
    // A sweep needs steps of at least one twip; anything less turns at once.
    const bool instant = Options().InstantPageTurn || s <= 0;
    const bool freezes = forward;
    const bool logs = !forward;
    const int t = forward ? 1 : 0; // the box whose page turns over to the spine
    const int u = 1 - t;           // the box where the new page unrolls from it
    auto under = [](int box) { return box + 2; }; // the work box under a box
    auto page = [&](int box) { return book_.ShownSpread().SpreadPage(right, box); };
    const int ahead = forward ? 6 : 4; // the cache that may hold the new spread
    // Two preparations of boxes, shown each in one step or with messages run
    // between them.
    auto prepare = [&](auto&& first, auto&& second) {
        if (freezes) {
            Freeze();
            first();
            Release();
            Freeze();
            second();
            Release();
        } else {
            first();
            PumpMessages();
            second();
        }
    };

    // The page that turns over.
    if (forward && c + 1 == n) {
        // Onto a last spread that has a left page only.
        Freeze();
        ClearPage(1);
        if (!book_.BookLoaded())
            step([&] { host_->ShowWelcomePage(); });
        Release();
    } else if (instant) {
        if (freezes)
            Freeze();
        if (logs)
            Debug("Clearing page " + std::to_string(t));
        ClearPage(t);
        if (logs)
            Debug("Hiding Images on " + std::to_string(t));
        PutPage(page(t), t, ahead + t, t, logs);
        if (freezes) {
            Release();
            PumpMessages();
        }
    } else {
        const double ft = FrameWidth(t);
        prepare(
            [&] {
                ClearPage(under(t));
                PutPage(page(t), under(t), ahead + t, t);
                Page(under(t)).show();
            },
            [&] { CopyPage(t, under(u)); });
        if (relaidInTurn_)
            return;
        // The steps narrow first and then only wait.
        int32_t narrowing = 0;
        int32_t waiting = 0;
        if (forward) {
            for (int32_t w = Whole(ft); w >= 0; w -= s)
                ++(w > ft * 0.5 ? narrowing : waiting);
        } else {
            const int32_t last = Whole(Page(t).Width() + s);
            for (int32_t w = 0; w <= last; w += s)
                ++(w < ft * 0.66 ? narrowing : waiting);
        }
        for (int32_t i = 0; i < narrowing; ++i) {
            step([&] { Page(t).SetWidth(Page(t).Width() - s); });
            // The box keeps its edge at the spine.
            Page(t).SetLeft(t == 1 ? 0 : ft - Page(t).Width());
            Page(t).StretchFrom(Page(under(u)));
            PumpMessages();
            if (relaidInTurn_)
                return;
            Pause();
        }
        for (int32_t i = 0; forward && i < waiting; ++i) {
            PumpMessages();
            if (relaidInTurn_)
                return;
        }
        if (freezes)
            Freeze();
        Page(t).hide();
        step([&] { Page(t).SetWidth(Page(under(t)).Width()); });
        Page(under(u)).hide();
        Page(u).show();
        PumpMessages();
        if (relaidInTurn_)
            return;
        ClearPage(t);
        CopyPage(under(t), t);
        Page(t).SetLeft(0);
        Page(t).show();
        Page(under(t)).hide();
        Pause();
        if (freezes)
            Release();
        PumpMessages();
        if (relaidInTurn_)
            return;
    }

    // The new page on the other side.
    if (instant) {
        if (freezes)
            Freeze();
        // Forward the box keeps its colours, backward it takes the options'.
        if (forward)
            Page(u).Erase();
        else
            ClearPage(u);
        PutPage(page(u), u, ahead + u, u);
        if (freezes)
            Release();
    } else {
        const double fu = FrameWidth(u);
        prepare(
            [&] {
                Page(under(u)).Erase();
                CopyPage(u, under(u));
                Page(under(u)).show();
                Page(u).hide();
            },
            [&] {
                Page(under(t)).Erase();
                PutPage(page(u), under(t), ahead + u, u);
                step([&] { Page(u).SetWidth(1); });
                Page(u).show();
                Page(u).Erase();
            });
        if (relaidInTurn_)
            return;
        const int32_t last = Whole(fu + s);
        for (int32_t w = forward ? s : 0; w <= last; w += s) {
            step([&] { Page(u).SetWidth(std::min<double>(w, fu)); });
            // The new left page keeps its right edge at the spine; the new
            // right page slides in from beyond it, its right part in view.
            const double width = Page(u).Width();
            Page(u).SetLeft(u == 0 ? fu - width : width - fu);
            Page(u).Erase();
            CopyPage(under(t), u);
            Pause();
        }
    }
    PumpMessages();
}

// The two ways are one sweep seen in a mirror, with these differences of their
// own: the forward turn freezes the window around each preparation where the
// backward turn lets messages run between its two preparations; forward, the
// turned page narrows while a count down from the frame width stays above half
// of it, and messages run on the steps that do not narrow; backward, while a
// count up from 0 stays below 0.66 of the frame width; the new left page
// unrolls from a width of one step, the new right page from nothing, sliding
// in from beyond the spine; the instant backward turn logs its left page; only
// the forward turn can land on a last spread that has a left page only; only
// the backward turn shows the cover again. Of the sweep's own steps only a
// box's new width can fail (below zero); the guards cover those and the
// host's lamp and welcome page. The box operations it calls guard their own.
void PageView::Sweep(bool forward)
{
    if (book_.Busy())
        return;
    const RaisedFlag turning(turning_);
    relaidInTurn_ = false;
    const char* procedure = forward ? modSubs::ProcName("WipeRightToLeft", "sub wiperighttoleft")
                                    : modSubs::ProcName("WipeLeftToRight", "sub wipelefttoright");
    TurnSteps step(procedure, book_);
    step([&] { book_.ShowLamp(BookLamp::Red); });
    OpenBook::BusySpan busy(book_);
    HideCover();
    const int32_t c = book_.CurrentPage();
    const int32_t n = book_.Numberpages();
    // The new spread's right page; c when there is no spread that way.
    const int32_t right = book_.TurnTarget(forward, false);
    const int behind = forward ? 4 : 6;

    // The spread being left becomes the cache behind.
    book_.SetCachedPage(behind, book_.ShownSpread().PageInBox(0));
    CopyPage(0, behind);
    book_.SetCachedPage(behind + 1, book_.ShownSpread().PageInBox(1));
    CopyPage(1, behind + 1);

    if (right != c) {
        // The motion, left at once when the boxes are laid out again while
        // it lets messages run.
        SweepMotion(forward, c, n, right, procedure);
        book_.SetCurrentPage(right);
    }

    if (!forward && book_.CurrentPage() == 2)
        ShowCover();
    step([&] { book_.ShowLamp(BookLamp::Orange); });
    // The cache ahead is drawn again for the new position; a turn whose
    // boxes were laid out again, before or while the cache is drawn, ends
    // with the boxes laid out afresh instead.
    if (!relaidInTurn_) {
        if (forward) {
            book_.ResetRightCache();
            if (book_.CurrentPage() < n + 2)
                CacheHigherPages();
        } else {
            book_.ResetLeftCache();
            if (book_.CurrentPage() >= 2)
                CacheLowerPages();
        }
    }
    if (relaidInTurn_)
        step([&] { EndRelaidTurn(); });
    book_.SetBusy(false);
    step([&] { book_.ShowLamp(BookLamp::Grey); });
}
