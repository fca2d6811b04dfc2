// Page turns: one page in one-page mode, one spread in two-page mode, with the
// animated sweep or at once. The page or spread being left goes into the cache
// on the side where it will lie; each page to show is copied from the cache
// when it is there and drawn otherwise; at the end the far cache is drawn
// again for the new position. A sweep step only resizes boxes and copies page
// images; it never lays text out.
#include <cmath>
#include <string>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSubs.h"
#include "core/cSharedLogging.h"
#include "engine/PageView.h"
#include "engine/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Guard.h"

namespace {

const char* kModule = "frmMain";

void Debug(const std::string& text) { cSharedLogging::Instance().AddDebug(text); }

// Runs the steps of one turn: a failing step clears the busy flag, is logged
// as "<number>-<description>" and the turn goes on with its next step.
class TurnSteps {
public:
    // busy is the turn's own Busy flag. Holding it by reference lets a failing step lower it while
    // the remaining steps still run.
    TurnSteps(const char* procedure, bool& busy) : procedure_(procedure), busy_(busy) {}
    template <class F>
    void operator()(F&& body)
    {
        try {
            std::forward<F>(body)();
        } catch (...) {
            busy_ = false;
            rt::RecordFailureDash(rt::ToRtError(std::current_exception()), procedure_, kModule);
        }
    }

private:
    const char* procedure_;
    bool& busy_;
};

// Rounds to nearest in the current rounding mode; under the default, halves go to the even
// neighbour, so 2.5 gives 2.
int32_t Whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

} // namespace

// Each sweep step waits through this delay so its change stays on the screen before the next one.
void PageView::Pause() { cSHAREDDelay::Instance().Delay(0.005f); }

// Shows page p in box b. The copy in cache box k is used when that box is labelled with page p;
// otherwise the page is laid out afresh for side.
void PageView::PutPage(int32_t p, int b, int k, int32_t side)
{
    if (OpenBook.CachedPage[static_cast<size_t>(k)] == p)
        CopyPage(k, b);
    else
        PlotOnPage(side, b, p);
}

// Single-page mode turns one page; two-page mode turns a whole spread with a sweep.
void PageView::NextPage()
{
    if (Options().SinglePageMode)
        SinglePageNext();
    else
        WipeRightToLeft();
}

void PageView::PrevPage()
{
    if (Options().SinglePageMode)
        SinglePagePrev();
    else
        WipeLeftToRight();
}

void PageView::SinglePageNext()
{
    // A turn asked for while another is under way, for instance from events handled in
    // PumpMessages, returns without doing anything.
    if (OpenBook.Busy)
        return;
    TurnSteps step("SinglePageNext", OpenBook.Busy);
    step([&] { host_->RedShape(); });
    RaisedFlag busy(OpenBook.Busy);
    step([&] { HideCover(); });
    const int32_t c = OpenBook.CurrentPage;
    const int32_t n = OpenBook.Numberpages();
    // The page being left is copied from boxes 0 and 1 into cache boxes 4 and 5, both labelled c,
    // so a later turn back can copy it instead of laying it out.
    step([&] { SetCachedPage(4, c); });
    step([&] { CopyPage(0, 4); });
    step([&] { SetCachedPage(5, c); });
    step([&] { CopyPage(1, 5); });
    step([&] { OpenBook.CurrentPage = c + 1; });
    step([&] {
        // Past the last page, CurrentPage is put back: with n = 10 and c = 10 it goes to 11 and
        // then back to 10, and box 0 keeps its page.
        if (c + 1 > n) {
            OpenBook.CurrentPage = n;
        } else {
            Page(0).Erase();
            PutPage(c + 1, 0, 6, 0);
        }
    });
    step([&] { host_->OrangeShape(); });
    step([&] { ResetRightCache(); });
    step([&] {
        if (OpenBook.CurrentPage < n + 1)
            CacheHigherPages();
    });
    // Lowered before the last step so the pointer shape is reset with the turn already open to new
    // requests; RaisedFlag lowers it again on exit.
    OpenBook.Busy = false;
    step([&] { host_->NoShape(); });
}

void PageView::SinglePagePrev()
{
    if (OpenBook.Busy)
        return;
    TurnSteps step("SinglePagePrev", OpenBook.Busy);
    step([&] { host_->RedShape(); });
    RaisedFlag busy(OpenBook.Busy);
    step([&] { HideCover(); });
    const int32_t c = OpenBook.CurrentPage;
    step([&] { SetCachedPage(6, c); });
    step([&] { CopyPage(0, 6); });
    step([&] { SetCachedPage(7, c); });
    step([&] { CopyPage(1, 7); });
    step([&] { OpenBook.CurrentPage = c - 1; });
    step([&] {
        // Page c - 1 comes from cache box 4 when it holds that page; below page 1 the position is
        // held at 1 and box 0 is left as it was.
        if (c - 1 > 0) {
            ClearPage(0);
            if (OpenBook.CachedPage[4] == c - 1) {
                Debug("Copying 4 to 0");
                CopyPage(4, 0);
            } else {
                Debug("Drawing on 0");
                PlotOnPage(0, 0, c - 1);
            }
        } else {
            OpenBook.CurrentPage = 1;
        }
    });
    step([&] {
        // Page 1 in one-page mode shows the cover.
        if (OpenBook.CurrentPage == 1)
            ShowCover();
    });
    step([&] { host_->OrangeShape(); });
    step([&] { ResetLeftCache(); });
    step([&] {
        if (OpenBook.CurrentPage >= 1)
            CacheLowerPages();
    });
    OpenBook.Busy = false;
    step([&] { host_->NoShape(); });
}

// In two-page mode CurrentPage is the right-hand page: the spread c - 1, c becomes c + 1, c + 2.
// The right page is replaced first, then the left.
void PageView::WipeRightToLeft()
{
    if (OpenBook.Busy)
        return;
    TurnSteps step(modSubs::ProcName("WipeRightToLeft", "sub wiperighttoleft"), OpenBook.Busy);
    step([&] { host_->RedShape(); });
    RaisedFlag busy(OpenBook.Busy);
    step([&] { HideCover(); });
    const int32_t c = OpenBook.CurrentPage;
    const int32_t n = OpenBook.Numberpages();
    const int32_t s = Options().PageSweepWidth;
    // A sweep needs steps of at least one twip; anything less turns at once.
    const bool instant = Options().InstantPageTurn || s <= 0;
    // The spread being left is copied into cache boxes 4 and 5 for turning back.
    step([&] { SetCachedPage(4, c - 1); });
    step([&] { CopyPage(0, 4); });
    step([&] { SetCachedPage(5, c); });
    step([&] { CopyPage(1, 5); });

    // The right page.
    if (c + 1 < n) {
        // Reached only when page c + 2 exists, that is c + 2 ≤ n.
        if (instant) {
            step([&] { Freeze(); });
            step([&] { ClearPage(1); });
            step([&] { PutPage(c + 2, 1, 7, 1); });
            step([&] { Release(); });
            step([&] { PumpMessages(); });
        } else {
            // Box 3 receives the new right page and is shown, and box 2 takes a copy of the old
            // one. Box 1 then shrinks to the left over box 3, with box 2 stretched into it.
            const double f1 = FrameWidth(1);
            step([&] { Freeze(); });
            step([&] { ClearPage(3); });
            step([&] { PutPage(c + 2, 3, 7, 1); });
            step([&] { Page(3).show(); });
            step([&] { Release(); });
            step([&] { Freeze(); });
            step([&] { CopyPage(1, 2); });
            step([&] { Release(); });
            for (int32_t w = Whole(f1); w >= 0; w -= s) {
                // Box 1 shrinks only while w is above half the frame. With f1 = 4000 and s = 400
                // it shrinks at w = 4000 down to 2400, five steps ending at width 2000. The six
                // passes from 2000 to 0 only pump messages.
                if (w > f1 * 0.5) {
                    step([&] { Page(1).SetWidth(Page(1).Width() - s); });
                    step([&] { Page(1).SetLeft(0); });
                    step([&] { Page(1).StretchFrom(Page(2)); });
                    step([&] { PumpMessages(); });
                    step([&] { Pause(); });
                } else {
                    step([&] { PumpMessages(); });
                }
            }
            step([&] { Freeze(); });
            step([&] { Page(1).hide(); });
            // Box 1 gets back its full width from box 3, receives the new page from it and is
            // shown again, and box 3 is hidden.
            step([&] { Page(1).SetWidth(Page(3).Width()); });
            step([&] { Page(2).hide(); });
            step([&] { Page(0).show(); });
            step([&] { PumpMessages(); });
            step([&] { ClearPage(1); });
            step([&] { CopyPage(3, 1); });
            step([&] { Page(1).SetLeft(0); });
            step([&] { Page(1).show(); });
            step([&] { Page(3).hide(); });
            step([&] { Pause(); });
            step([&] { Release(); });
            step([&] { PumpMessages(); });
        }
    } else if (c + 1 == n) {
        // With only the left page left to show, the right box is cleared. With n = 7 and c = 6,
        // page 7 goes on the left and the right stays blank.
        step([&] { Freeze(); });
        step([&] { ClearPage(1); });
        step([&] {
            if (!OpenBook.BookLoaded)
                host_->ShowWelcomePage();
        });
        step([&] { Release(); });
    }

    // The left page.
    if (c < n) {
        // Reached only while a left page c + 1 exists.
        if (instant) {
            step([&] { Freeze(); });
            step([&] { Page(0).Erase(); });
            step([&] { PutPage(c + 1, 0, 6, 0); });
            step([&] { Release(); });
        } else {
            // The old left page stays visible in box 2 while box 3 receives the new page. Box 0
            // restarts one unit wide and grows over it, copying box 3 at each width.
            const double f0 = FrameWidth(0);
            step([&] { Freeze(); });
            step([&] { CopyPage(0, 2); });
            step([&] { Page(2).show(); });
            step([&] { Page(0).hide(); });
            step([&] { Release(); });
            step([&] { Freeze(); });
            step([&] { Page(3).Erase(); });
            step([&] { PutPage(c + 1, 3, 6, 0); });
            step([&] { Page(0).SetWidth(1); });
            step([&] { Page(0).show(); });
            step([&] { Page(0).Erase(); });
            step([&] { Release(); });
            // Running to f0 + s makes the last step reach the full width when f0 is not a multiple
            // of s. With f0 = 4100 and s = 400 the widths go 400 to 4400, and the last is clamped
            // to 4100.
            const int32_t last = Whole(f0 + s);
            for (int32_t w = s; w <= last; w += s) {
                step([&] { Page(0).SetWidth(w); });
                step([&] {
                    if (Page(0).Width() > f0)
                        Page(0).SetWidth(f0);
                });
                // The right edge stays at f0, so the page grows outward from the spine.
                step([&] { Page(0).SetLeft(f0 - Page(0).Width()); });
                step([&] { Page(0).Erase(); });
                step([&] { CopyPage(3, 0); });
                step([&] { Pause(); });
            }
        }
        step([&] { PumpMessages(); });
        // After a sweep, CurrentPage stays unchanged when c ≥ n, since neither branch ran.
        step([&] { OpenBook.CurrentPage = c + 2; });
    }

    step([&] { host_->OrangeShape(); });
    step([&] { ResetRightCache(); });
    // The far cache is rebuilt for the new position, only while the position is below n + 2.
    step([&] {
        if (OpenBook.CurrentPage < n + 2)
            CacheHigherPages();
    });
    OpenBook.Busy = false;
    step([&] { host_->NoShape(); });
}

// Turns back a spread: the spread c - 1, c becomes c - 3, c - 2, with new pages drawn from cache
// boxes 4 and 5 when they hold them.
void PageView::WipeLeftToRight()
{
    if (OpenBook.Busy)
        return;
    TurnSteps step(modSubs::ProcName("WipeLeftToRight", "sub wipelefttoright"), OpenBook.Busy);
    step([&] { host_->RedShape(); });
    RaisedFlag busy(OpenBook.Busy);
    step([&] { HideCover(); });
    const int32_t c = OpenBook.CurrentPage;
    const int32_t s = Options().PageSweepWidth;
    const bool instant = Options().InstantPageTurn || s <= 0;
    // The spread being left goes into cache boxes 6 and 7. The turn itself only happens for c ≥ 4,
    // because with c - 3 < 1 there is no earlier spread.
    step([&] { SetCachedPage(6, c - 1); });
    step([&] { CopyPage(0, 6); });
    step([&] { SetCachedPage(7, c); });
    step([&] { CopyPage(1, 7); });

    if (c - 3 > 0) {
        // The left page.
        if (instant) {
            step([&] { Debug("Clearing page 0"); });
            step([&] { ClearPage(0); });
            step([&] { Debug("Hiding Images on 0"); });
            step([&] {
                if (OpenBook.CachedPage[4] == c - 3) {
                    Debug("Copying 4 to 0");
                    CopyPage(4, 0);
                } else {
                    Debug("Drawing on 0");
                    PlotOnPage(0, 0, c - 3);
                }
            });
        } else {
            // The new left page waits in box 2 behind box 0. A copy of the old page in box 3 is
            // stretched into box 0 as box 0 narrows with its right edge kept at f0.
            const double f0 = FrameWidth(0);
            step([&] { ClearPage(2); });
            step([&] { PutPage(c - 3, 2, 4, 0); });
            step([&] { Page(2).show(); });
            step([&] { PumpMessages(); });
            step([&] { CopyPage(0, 3); });
            const int32_t last = Whole(Page(0).Width() + s);
            for (int32_t w = 0; w <= last; w += s) {
                // With f0 = 3000 and s = 300, the passes at w = 0 to 1800 shrink the box, seven
                // steps leaving width 900. Passes from 1980 on do nothing.
                if (w < f0 * 0.66) {
                    step([&] { Page(0).SetWidth(Page(0).Width() - s); });
                    step([&] { Page(0).SetLeft(f0 - Page(0).Width()); });
                    step([&] { Page(0).StretchFrom(Page(3)); });
                    step([&] { PumpMessages(); });
                    step([&] { Pause(); });
                }
            }
            step([&] { Page(0).hide(); });
            step([&] { Page(0).SetWidth(Page(2).Width()); });
            step([&] { Page(3).hide(); });
            step([&] { Page(1).show(); });
            step([&] { PumpMessages(); });
            step([&] { ClearPage(0); });
            step([&] { CopyPage(2, 0); });
            step([&] { Page(0).SetLeft(0); });
            step([&] { Page(0).show(); });
            step([&] { Page(2).hide(); });
            step([&] { Pause(); });
            step([&] { PumpMessages(); });
        }

        // The right page.
        if (instant) {
            step([&] { ClearPage(1); });
            step([&] { PutPage(c - 2, 1, 5, 1); });
        } else {
            // Box 3 holds the old right page while box 2 receives the new one. Box 1 then grows
            // from width 1 with its left at width minus f1, reaching 0 at full width.
            const double f1 = FrameWidth(1);
            step([&] { Page(3).Erase(); });
            step([&] { CopyPage(1, 3); });
            step([&] { Page(3).show(); });
            step([&] { Page(1).hide(); });
            step([&] { PumpMessages(); });
            step([&] { Page(2).Erase(); });
            step([&] { PutPage(c - 2, 2, 5, 1); });
            step([&] { Page(1).SetWidth(1); });
            step([&] { Page(1).show(); });
            step([&] { Page(1).Erase(); });
            const int32_t last = Whole(f1 + s);
            for (int32_t w = 0; w <= last; w += s) {
                step([&] { Page(1).SetWidth(w); });
                step([&] {
                    if (Page(1).Width() > f1)
                        Page(1).SetWidth(f1);
                });
                step([&] { Page(1).SetLeft(Page(1).Width() - f1); });
                step([&] { Page(1).Erase(); });
                step([&] { CopyPage(2, 1); });
                step([&] { Pause(); });
            }
        }
        step([&] { PumpMessages(); });
        // CurrentPage moves back only when the turn ran.
        step([&] { OpenBook.CurrentPage = c - 2; });
    }

    // A spread whose right-hand page is 2 shows the cover.
    step([&] {
        if (OpenBook.CurrentPage == 2)
            ShowCover();
    });
    step([&] { host_->OrangeShape(); });
    step([&] { ResetLeftCache(); });
    // The near cache is rebuilt for the new position unless it is below 2.
    step([&] {
        if (OpenBook.CurrentPage >= 2)
            CacheLowerPages();
    });
    // Lowered before the last step; RaisedFlag lowers it again when the turn returns.
    OpenBook.Busy = false;
    step([&] { host_->NoShape(); });
}
