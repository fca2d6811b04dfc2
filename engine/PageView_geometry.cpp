// Page geometry of page box 0 and the control of a pagination run: the
// engine's three events and the reading pages drawn when pagination passes
// the reading position.
#include <algorithm>
#include <QTimer>

#include <chrono>
#include <cmath>

#include "core/PictureBox.h"
#include "core/cSharedLang.h"
#include "engine/PageView.h"
#include "engine/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {

const char* kModule = "frmMain";
const char* kReindexing = " - Reindexing...";
constexpr uint32_t kRed = 0x0000FF;

std::string WithoutSuffix(std::string caption)
{
    const std::string suffix = kReindexing;
    for (size_t at = caption.find(suffix); at != std::string::npos; at = caption.find(suffix))
        caption.erase(at, suffix.size());
    return caption;
}

std::string PagesText(int32_t count)
{
    return std::to_string(count) + " " + cSharedLang::Instance().GetTranslation("pages");
}

} // namespace

void PageView::PumpMessages() { rt::Pump().ProcessEvents(); }

void PageView::SetPageBorders()
{
    book_.SetPageBorders(Page(0).Width(), Page(0).Height(), Page(0).surface(), Page(0).MeasuringSurface());
}

bool PageView::LeavesRoomForText(double left, double right, double top, double bottom, double spacingPercent)
{
    return book_.LeavesRoomForText(left, right, top, bottom, spacingPercent, Page(0).Width(), Page(0).Height(),
                                      Page(0).surface(), Page(0).MeasuringSurface());
}

void PageView::ReindexFile(bool InitialReindex)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("ReindexFile", "sub reindexfile"), kModule, body); };
    // One run at a time on the one engine.
    if (book_.cReindex.Reindexing)
        return;
    ++book_.Paginations;
    ResetCache();
    OpenBook::BusySpan busy(book_);
    // The run's flag comes down on every way out, so the keys never stay blocked.
    struct RunOver {
        clsReindex& engine;
        ~RunOver() { engine.Reindexing = false; }
    } runOver{book_.cReindex};
    step([&] { book_.ShowLamp(BookLamp::Red); });
    step([&] { PumpMessages(); });
    int32_t position = 0;
    step([&] { position = LastBookmark(); });
    step([&] { book_.Pages.Numberpages = book_.CoverShown ? 2 : 1; });
    step([&] { book_.PaginationStarting(); });
    step([&] { PumpMessages(); });
    // The width tables must be those of the reading font before the run
    // starts: tables first built while the run draws the reading position
    // would leave every page before it measured with zero widths.
    step([&] {
        if (book_.cReindex.cFM.FontName() != book_.FontName
            || book_.cReindex.cFM.FontSize() != static_cast<float>(book_.FontSize))
            SetFont(book_.FontName, book_.FontSize);
    });
    step([&] {
        book_.cReindex.NewReindexFile(book_.BookText, InitialReindex, book_.Pages, book_.Indented, position,
                                book_.PageTextWidth, book_.LinesPerPage, book_.LineHeight);
    });
    book_.SetBusy(false);
    book_.cReindex.Reindexing = false;
    step([&] { book_.ShowLamp(BookLamp::Green); });
}

std::string ReindexingCaption(const std::string& caption, int32_t pages, bool finished)
{
    if (pages < 0 && !finished)
        return WithoutSuffix(caption) + kReindexing;
    if (pages >= 0 && finished)
        return WithoutSuffix(caption);
    return caption;
}

void PageCounterLabel::Follow(int32_t pages, bool finished)
{
    if (pages >= 0)
        text = PagesText(pages);
    colour = finished ? PictureBox::ButtonTextColour() : kRed;
}

void PageView::PaginationProgress(int32_t pages, bool finished)
{
    if (pages < 0)
        return;
    if (finished) {
        auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("cReindex_FinishedReindex", "sub creindex_finishedreindex"), kModule, body); };
        step([&] { PumpMessages(); });
        return;
    }
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("cReindex_CurrentPage", "sub creindex_currentpage"), kModule, body); };
    // Messages run about once a frame: often enough for the count to follow
    // on the screen and the window to answer, seldom enough to cost a long
    // book's pagination little.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCountPump_ >= std::chrono::milliseconds(15)) {
        lastCountPump_ = now;
        step([&] { PumpMessages(); });
    }
}

void PageView::BookSetUp()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("cReindex_PassedPage", "sub creindex_passedpage"), kModule, body); };
    step([&] { book_.ShowLamp(BookLamp::Orange); });
    if (Options().SinglePageMode) {
        step([&] { ClearPage(0); });
        step([&] { PlotOnPage(0, 0, book_.CurrentPage); });
    } else {
        step([&] { ClearPage(0); });
        step([&] { ClearPage(1); });
        step([&] { PlotOnPage(0, 0, book_.CurrentPage); });
        step([&] { book_.SetCurrentPage(book_.CurrentPage + 1); });
        step([&] { PlotOnPage(1, 1, book_.CurrentPage); });
    }
    // The reading position reaches the screen now, not when pagination ends.
    step([&] { ShowDrawnPages(); });
    step([&] { PumpMessages(); });
    step([&] { CacheLowerPages(); });
    step([&] { CacheHigherPages(); });
    book_.SetBusy(false);
}

void PageView::ShowDrawnPages()
{
    const int boxes = Options().SinglePageMode ? 1 : 2;
    unshownBoxes_ = boxes;
    for (int b = 0; b < boxes; ++b)
        Page(b).WhenShown([this] { BoxShown(); });
    {
        RaisedFlag repainting(repainting_);
        for (int b = 0; b < boxes; ++b)
            Page(b).repaint();
    }
    // A repaint puts its drawing on the screen before it returns; a window
    // not on the screen yet shows the pages with its first paint instead.
    if (unshownBoxes_ == 0)
        host_->ReadingPageShown();
}

void PageView::BoxShown()
{
    if (--unshownBoxes_ != 0 || repainting_)
        return;
    // The paint is reported once it has been put on the screen.
    QTimer::singleShot(0, this, [this] { host_->ReadingPageShown(); });
}
