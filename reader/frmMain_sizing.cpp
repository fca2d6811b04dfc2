// The reader window's sizing (the page view lays itself out as its size
// changes): the passage shown at once after a resize during a pagination, the
// deferred relayout with its one pagination once the size is still and no
// load or pagination is under way (or at once, when a command would show
// pages before it), the size limits, the page mode switch
// with a remembered size per mode, and the control bar's hiding and showing.
// Every relayout bookmarks the first page shown, so the reader stays at the
// same text after the new pagination.
#include "reader/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSizeF>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "core/cSHAREDDelay.h"
#include "core/cSHAREDSettings.h"
#include "core/cSharedGraphicsAPI.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Variant.h"
#include "reader/Twips.h"
#include "reader/mSharedBookmarks.h"

using reader::Px;
using reader::Twips;

namespace {

const char* kModule = "frmMain";

// Minimum outer sizes in twips.
constexpr double kMinWidthWithBar = 9500;
constexpr double kMinWidthBarHidden = 3500;
constexpr double kMinHeight = 6570;

// The screen's available area in twips (the offscreen screen's default when none).
QSizeF AvailableTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QSizeF(12000, 9000);
    const QSize area = screen->availableGeometry().size();
    return QSizeF(Twips(area.width()), Twips(area.height()));
}

// Lowers the start-up/resizing and dialog-open flags on every way out of a relayout.
struct RelayoutOver {
    frmMain& window;
    ~RelayoutOver()
    {
        window.SetStartupResizing(false);
        window.SetDialogOpen(false);
    }
};

// Releases the window's frozen drawing on every way out.
struct FreezeOver {
    ~FreezeOver() { cSharedGraphicsAPI::Instance().LockWindowUpdate(nullptr); }
};

} // namespace

// ---- limits ----

double frmMain::MinWindowWidth()
{
    return barHiddenAhead_.value_or(BarHidden()) ? kMinWidthBarHidden : kMinWidthWithBar;
}
double frmMain::MinWindowHeight() { return kMinHeight; }
double frmMain::MaxWindowWidth() { return std::max(AvailableTwips().width(), kMinWidthBarHidden); }
double frmMain::MaxWindowHeight() { return std::max(AvailableTwips().height(), kMinHeight); }

// ---- resize ----

void frmMain::Form_Resize()
{
    const char* procedure = "Form_Resize";
    // A book that is loading is laid out as an open one: the boxes follow at
    // once and the relayout waits for the load (no welcome page over it).
    if (!BookLoaded() && !LoadingOrPaginating()) {
        ResizeForm();
        return;
    }
    rt::GuardDash(procedure, kModule, [&] {
        bool minimised = false;
        rt::GuardDash(procedure, kModule, [&] { minimised = isMinimized(); });
        if (minimised || (WindowWidth() == LastResizeWidth && WindowHeight() == LastResizeHeight)) return;
        // The page view has laid itself out for the new size. A pagination
        // runs for the old size: the pages shown are laid out afresh for the
        // new one at once, from the first page's text; the pagination's own
        // pages wait for the relayout after it.
        if (Paginating()) rt::GuardDash(procedure, kModule, [&] { view->ShowPassage(); });
    });
    // Every resize restarts the countdown: the relayout follows the last one of a drag.
    rt::GuardDash(procedure, kModule, [&] {
        TimerRunResize->setInterval(1000);
        TimerRunResize->start();
    });
}

void frmMain::TimerRunResize_Timer()
{
    // A load, a page turn, a pagination or a relayout under way is waited
    // for: the timer ticks again in a second. A relayout run from the
    // messages they let run would paginate inside them, and a load's own
    // pagination would then start again from the place it had read before.
    if (LoadingOrPaginating() || StartupResizing()) return;
    TimerRunResize->stop();
    ResizeForm();
}

bool frmMain::RunPendingRelayout()
{
    // Not inside a load, a page turn, a pagination or a relayout, as the timer.
    if (!TimerRunResize->isActive() || LoadingOrPaginating() || StartupResizing()) return false;
    TimerRunResize->stop();
    ResizeForm();
    return true;
}

void frmMain::ResizeForm()
{
    const char* procedure = "ResizeForm";
    if (StartupResizing()) return;
    SetStartupResizing(true);
    RelayoutOver flags{*this};
    FreezeOver freeze;
    bool skip = false;
    rt::Guard(procedure, kModule, [&] {
        skip = true;
        cSharedGraphicsAPI::Instance().LockWindowUpdate(this);
        skip = false;
    });
    if (skip) return;
    rt::Guard(procedure, kModule, [&] {
        skip = true;
        skip = isMinimized();
    });
    if (skip) return;

    // A maximised window takes the size its screen gives it.
    const bool maximised = isMaximized();
    rt::Guard(procedure, kModule, [&] {
        if (!maximised && WindowWidth() < MinWindowWidth()) SetWindowWidth(MinWindowWidth());
    });
    rt::Guard(procedure, kModule, [&] {
        if (!maximised && WindowHeight() < MinWindowHeight()) SetWindowHeight(MinWindowHeight());
    });
    rt::Guard(procedure, kModule, [&] {
        if (!maximised && WindowWidth() > MaxWindowWidth()) SetWindowWidth(MaxWindowWidth());
    });
    rt::Guard(procedure, kModule, [&] {
        if (!maximised && WindowHeight() > MaxWindowHeight()) SetWindowHeight(MaxWindowHeight());
    });
    bool unchanged = false;
    rt::Guard(procedure, kModule,
              [&] { unchanged = WindowWidth() == LastResizeWidth && WindowHeight() == LastResizeHeight; });
    if (unchanged) {
        // A drag that ended at the size the book is laid out for paginates
        // nothing, but the page view laid its boxes out at each size on the
        // way: the book's pages are shown again.
        if (BookLoaded() && openBook.Numberpages() > 0)
            rt::Guard(procedure, kModule, [&] { openBook.ShowBookAgain(); });
        return;
    }

    rt::Guard(procedure, kModule, [&] {
        LastResizeHeight = WindowHeight();
        LastResizeWidth = WindowWidth();
    });
    rt::Guard(procedure, kModule, [&] { Pump(); });
    rt::Guard(procedure, kModule, [&] {
        if (!BookLoaded() || openBook.Numberpages() <= 0) {
            ShowWelcomePage();
            return;
        }
        rt::Guard(procedure, kModule, [&] { openBook.StoreRelayoutBookmark(); });
        ReindexFile(false);
    });
}

void frmMain::ReindexFile(bool initialReindex)
{
    // A book just loaded is paginated for the window as it is now: a resize
    // during its load has laid the boxes out, and its relayout, which waits
    // for the load, then finds the size laid out already.
    const bool resized = WindowWidth() != LastResizeWidth || WindowHeight() != LastResizeHeight;
    if (initialReindex && resized && TimerRunResize->isActive() && !isMinimized()) KeepSizeAsLaidOut();
    openBook.ReindexFile(initialReindex);
}

// The size a mode brings back was remembered on another screen, or with
// another frame, or the window stands low; a new window has no place of its
// own yet (a window manager puts a second one where the first leaves space,
// into a corner): the window, frame included, is fitted into the screen's
// available area (taking no panel's space), centred across it and raised as
// far as its bottom needs; a new window is centred down as well. A size cut
// here is laid out again.
//
// Before the window manager has framed the window, Qt knows no frame: the
// frame is taken as the window's own measures count it (WindowWidth and
// WindowHeight: a border on each side and below, a caption above), and a
// move places the window itself, so it goes that far inside the frame's place.
void frmMain::PlaceWhollyOnScreen(bool newWindow)
{
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn) return;
    const QRect area = shownOn->availableGeometry();
    const QRect frame = frameGeometry();
    const bool framed = frame.size() != size();
    const QSize margins =
        framed ? frame.size() - size() : QSize(Px(WindowWidth()) - this->width(), Px(WindowHeight()) - this->height());
    const QPoint inset = framed ? QPoint() : QPoint(margins.width() / 2, margins.height() - margins.width() / 2);
    const int frameTop = framed ? frame.y() : geometry().y() - inset.y();
    const int width = std::min(this->width(), area.width() - margins.width());
    const int height = std::min(this->height(), area.height() - margins.height());
    if (width != this->width() || height != this->height()) {
        SetStartupResizing(true);
        resize(std::max(1, width), std::max(1, height));
        SetStartupResizing(false);
    }
    const int frameWidth = width + margins.width();
    const int frameHeight = height + margins.height();
    const int left = area.x() + (area.width() - frameWidth) / 2;
    const int lowest = area.y() + area.height() - frameHeight;
    const int top = newWindow ? area.y() + (area.height() - frameHeight) / 2 : std::min(frameTop, lowest);
    move(QPoint(std::max(area.x(), left), std::max(area.y(), top)) + inset);
}

void frmMain::KeepSizeAsLaidOut()
{
    LastResizeWidth = WindowWidth();
    LastResizeHeight = WindowHeight();
}

// ---- page mode ----

void frmMain::UpdateBookMode(bool single, bool SaveSize)
{
    const char* procedure = "UpdateBookMode";
    auto step = [&](auto&& body) { rt::Guard(procedure, kModule, body); };
    cSHAREDSettings& store = cSHAREDSettings::Instance();
    const char* leftWidth = single ? "WinWidth" : "SingleWinWidth";
    const char* leftHeight = single ? "WinHeight" : "SingleWinHeight";
    const char* enteredWidth = single ? "SingleWinWidth" : "WinWidth";
    const char* enteredHeight = single ? "SingleWinHeight" : "WinHeight";

    // The new mode shows the place the run of relayouts keeps: what the last
    // move went to, or, when the switch begins the run, the current page of
    // the mode being left (in two-page mode the right-hand page).
    if (BookLoaded()) step([&] { openBook.StoreRelayoutBookmark(OpenBook::RunStart::CurrentPage); });
    if (SaveSize) {
        step([&] { store.sSet(leftWidth, rt::Variant(WindowWidth())); });
        step([&] { store.sSet(leftHeight, rt::Variant(WindowHeight())); });
    }
    const bool fixed = isMaximized() || isMinimized();
    // The window's size and the page mode change together: the page view
    // lays itself out once, for both, as the hold ends.
    std::optional<PageView::LayoutHold> hold(view->HoldLayout());
    if (!fixed) {
        // The size of the mode entered is kept within the limits of the bar
        // as it will be in that mode.
        barHiddenAhead_ = view->BarHiddenInMode(single);
        SetStartupResizing(true);
        // A missing or unreadable size keeps the window's own.
        double width = WindowWidth();
        double height = WindowHeight();
        step([&] { width = rt::CDbl(store.sGet(enteredWidth, rt::Variant(width))); });
        step([&] { height = rt::CDbl(store.sGet(enteredHeight, rt::Variant(height))); });
        step([&] { SetWindowWidth(width); });
        step([&] { SetWindowHeight(height); });
        SetStartupResizing(false);
        barHiddenAhead_.reset();
    }
    step([&] { view->SwitchPageMode(single); });
    if (BookLoaded()) step([&] { view->FitCoverPageToMode(); });
    if (!fixed) step([&] { PlaceWhollyOnScreen(false); });
    hold.reset();
    step([&] { Pump(); });
    step([&] {
        if (BookLoaded()) ReindexFile(false);
        else ShowWelcomePage();
    });
    KeepSizeAsLaidOut();
}

// ---- the control bar ----

void frmMain::Picture1_Click()
{
    rt::Guard("Picture1_Click", kModule, [&] {
        if (!openBook.Paginating()) ToggleBar();
    });
}

void frmMain::mnuToggleBar_Click()
{
    rt::Guard("mnuToggleBar_Click", kModule, [&] {
        if (!openBook.Paginating()) ToggleBar();
    });
}

void frmMain::Form_DblClick()
{
    // A failure of the toggle is logged here rather than ending the program.
    rt::Guard("Form_DblClick", kModule, [&] {
        if (!openBook.Paginating()) ToggleBar();
    });
}

void frmMain::ToggleBar()
{
    if (BarHidden()) ShowBar();
    else HideBar();
}

// The page view lays the boxes out again as the book notifies it that the bar is
// hidden or shown; the window asks for the pagination.
void frmMain::HideBar()
{
    Picture1->setFrameShape(QFrame::NoFrame);
    Pump();
    cSHAREDDelay::Instance().Delay(0.1f);
    SetBarHidden(true);
    Pump();
    RepaginateAfterBar();
}

void frmMain::ShowBar()
{
    // A window too narrow for the bar is widened to take it first, so the
    // boxes are laid out once, for the new width, as the book notifies the view that
    // the bar is shown.
    std::optional<PageView::LayoutHold> hold(view->HoldLayout());
    if (WindowWidth() < kMinWidthWithBar) {
        SetStartupResizing(true);
        SetWindowWidth(kMinWidthWithBar);
        SetStartupResizing(false);
    }
    SetBarHidden(false);
    hold.reset();
    Picture1->setFrameShape(QFrame::Box);
    Pump();
    RepaginateAfterBar();
}

void frmMain::RepaginateAfterBar()
{
    KeepSizeAsLaidOut();
    if (!BookLoaded() || openBook.Numberpages() <= 0) {
        ShowWelcomePage();
        return;
    }
    openBook.StoreRelayoutBookmark();
    ReindexFile(false);
}
