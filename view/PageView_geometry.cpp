// Page geometry of page box 0, the page counter and caption of a pagination
// run, and the reading pages drawn when pagination passes the reading
// position.
#include <algorithm>
#include <tuple>
#include <utility>
#include <QTimer>

#include <cmath>

#include "core/PictureBox.h"
#include "core/cSharedLang.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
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
    const auto geometry = [this] {
        return std::tuple(book_.PageTextWidth(), book_.LinesPerPage(), book_.LineHeight());
    };
    const auto before = geometry();
    {
        const RaisedFlag fitting(fittingGeometry_);
        book_.SetPageBorders(Page(0).Width(), Page(0).Height(), Page(0).surface(), Page(0).MeasuringSurface());
    }
    // A run lays its pages out for the geometry it began with.
    if (book_.Paginating() && geometry() != before)
        geometryAheadOfRun_ = true;
}

// Borders or spacing chosen anew: the view is laid out again, its geometry
// fitted to the boxes from the book's chosen borders and spacing.
void PageView::GeometryChanged()
{
    if (!fittingGeometry_)
        Relayout();
}

// A run starts: it draws the reading position it lays out (BookSetUp).
void PageView::PaginationProgress(int32_t pages, bool finished)
{
    if (pages < 0 && !finished) {
        // The run lays its pages out for the boxes as they are: a window not
        // on the screen, whose size changed without a word to its children,
        // has the view laid out for it first.
        if (WindowSize() != laidOutFor_)
            Relayout();
        geometryAheadOfRun_ = false;
        pageUndrawn_ = false;
    }
}

bool PageView::ShowPassage()
{
    // The passage a relayout keeps: it begins where the pagination's own
    // page or spread will.
    std::optional<ShownPages> look = book_.PassageLook(book_.ShownSpread().SpreadStart(book_.CurrentPage()));
    if (!look)
        return false;
    look->Layout = LayoutKey(book_.CoverShown());
    if (!DrawKeptPages(*look, book_.CoverShown()))
        return false;
    // The pages shown are drawn for the current page until its own are.
    pageUndrawn_ = false;
    return true;
}

bool PageView::LeavesSpaceForText(double left, double right, double top, double bottom, double spacingPercent)
{
    return book_.LeavesSpaceForText(left, right, top, bottom, spacingPercent, Page(0).Width(), Page(0).Height(),
                                      Page(0).surface(), Page(0).MeasuringSurface());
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

void PageView::BookSetUp()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("cReindex_PassedPage", "sub creindex_passedpage"), kModule, body); };
    step([&] { book_.ShowLamp(BookLamp::Orange); });
    // A box that still shows its page as the kept pages or the first look
    // drew it is left as it is: drawing it again gives the same pixels.
    const Spread spread = book_.ShownSpread();
    const std::array<int32_t, 2> pages{spread.PageInBox(0), spread.PageInBox(1)};
    std::array<bool, 2> shown{};
    const int boxes = static_cast<int>(spread.ShownSides());
    if (const std::optional<KeptDrawing> drawn = std::exchange(keptDrawing_, std::nullopt)) {
        std::string layout;
        step([&] { layout = LayoutKey(book_.CoverShown()); });
        for (int b = 0; b < boxes; ++b)
            step([&] { shown[static_cast<size_t>(b)] = StillShows(*drawn, layout, b, pages[static_cast<size_t>(b)]); });
    }
    // The boxes were given another size while the run lays out for the old
    // one: the reading pages are laid out afresh for the boxes.
    const bool passage = geometryAheadOfRun_;
    if (!passage) {
        const ShownDrawingHold hold(*this);
        for (int b = 0; b < boxes; ++b)
            if (!shown[static_cast<size_t>(b)])
                step([&] { ClearPage(b); });
        // The book is busy: the view draws the pages below, not as the page's notification.
        for (int b = 0; b < boxes; ++b) {
            if (shown[static_cast<size_t>(b)])
                step([&] { PlaceCover(b, pages[static_cast<size_t>(b)]); });
            else
                step([&] { PlotOnPage(b, b, pages[static_cast<size_t>(b)]); });
        }
    }
    if (passage)
        step([&] {
            if (!ShowPassage()) {
                const ShownDrawingHold hold(*this);
                for (int b = 0; b < boxes; ++b) {
                    ClearPage(b);
                    PlotOnPage(b, b, pages[static_cast<size_t>(b)]);
                }
            }
        });
    // The reading position reaches the screen now, not when pagination ends.
    step([&] { ShowDrawnPages(); });
    step([&] { PumpMessages(); });
    step([&] { CacheLowerPages(); });
    step([&] { CacheHigherPages(); });
    pageUndrawn_ = false;
    book_.SetBusy(false);
}

void PageView::ShowDrawnPages()
{
    const int boxes = static_cast<int>(book_.ShownSpread().ShownSides());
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
    else
        host_->ReadingPageOffScreen();
}

void PageView::BoxShown()
{
    if (--unshownBoxes_ != 0 || repainting_)
        return;
    // The paint is reported once it has been put on the screen.
    QTimer::singleShot(0, this, [this] { host_->ReadingPageShown(); });
}
