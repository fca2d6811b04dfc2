// Page geometry from the margins, spacing and font, and the control of a
// pagination run: the engine's three events, the page that holds a position
// and the bookmark of the open book.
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

// The spacing as the geometry takes it: 0 means the default, and the rest is
// kept within -50 to 250 percent.
double SpacingPercent(double stored)
{
    if (stored == 0)
        return 10;
    return std::clamp(stored, -50.0, 250.0);
}

// How many lines of lineHeight fit into height (twips, both taken to whole twips).
int16_t LinesFitting(double height, double lineHeight)
{
    const double h = std::nearbyint(height);
    const double line = std::nearbyint(lineHeight);
    if (line == 0)
        rt::Raise(rt::errDivisionByZero);
    const double lines = std::trunc(h / line);
    if (lines < -32768 || lines > 32767)
        rt::Raise(rt::errOverflow);
    return static_cast<int16_t>(lines);
}

// Two opposite borders that leave no room between them (a hand-edited
// settings file, a font grown after the borders were chosen) shrink in
// proportion until they leave half the page box.
void ShrinkBorders(double& first, double& second, double box)
{
    const double total = first + second;
    if (box - total > 0 || total <= 0)
        return;
    const double scale = std::max(0.0, box / 2) / total;
    first *= scale;
    second *= scale;
}

} // namespace

void PageView::PumpMessages() { rt::Pump().ProcessEvents(); }

void PageView::SetPageBorders()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("SetPageBorders", "sub setpageborders"), kModule, body); };
    auto number = [this](const char* key, const char* fallback) {
        return modSubs::LeadingNumber(host_->sGet(key, fallback));
    };
    step([&] { OpenBook.LeftBorder = number("LeftBorder", "400"); });
    step([&] { OpenBook.RightBorder = number("RightBorder", "400"); });
    step([&] { OpenBook.TopBorder = number("TopBorder", "300"); });
    step([&] { OpenBook.BottomBorder = number("BottomBorder", "550"); });
    // The pagination needs a text column and at least one line on a page.
    step([&] { ShrinkBorders(OpenBook.LeftBorder, OpenBook.RightBorder, Page(0).Width()); });
    step([&] { ShrinkBorders(OpenBook.TopBorder, OpenBook.BottomBorder, Page(0).Height()); });
    step([&] { OpenBook.PageTextWidth = Page(0).Width() - (OpenBook.LeftBorder + OpenBook.RightBorder); });
    step([&] { OpenBook.PageTextHeight = Page(0).Height() - (OpenBook.TopBorder + OpenBook.BottomBorder); });
    step([&] {
        Surface& s = Page(0).surface();
        if (s.FontName() != OpenBook.FontName)
            s.SetFontName(OpenBook.FontName);
        if (static_cast<float>(s.FontSize()) != static_cast<float>(OpenBook.FontSize))
            s.SetFontSize(OpenBook.FontSize);
    });
    step([&] { OpenBook.LineHeight = Page(0).MeasuringSurface().TextHeight("hg^,!"); });
    // The stub reader has no spacing setting: its extra spacing is always a
    // tenth of the line height.
    const bool older = modSubs::OlderForm();
    if (!older) {
        step([&] { OpenBook.SentenceSpacingPercent = SpacingPercent(number("SentenceSpacingPercent", "10")); });
    }
    step([&] {
        OpenBook.ExtraLineSpacing =
            older ? OpenBook.LineHeight / 10 : OpenBook.LineHeight / 100 * OpenBook.SentenceSpacingPercent;
        OpenBook.LineHeight = OpenBook.LineHeight + OpenBook.ExtraLineSpacing;
    });
    // A line taller than the text height still makes a page of one line.
    step([&] {
        OpenBook.LinesPerPage = std::max<int16_t>(1, LinesFitting(OpenBook.PageTextHeight, OpenBook.LineHeight));
    });
}

bool PageView::LeavesRoomForText(double left, double right, double top, double bottom, double spacingPercent)
{
    if (Page(0).Width() - (left + right) <= 0)
        return false;
    Surface& s = Page(0).surface();
    if (s.FontName() != OpenBook.FontName)
        s.SetFontName(OpenBook.FontName);
    if (static_cast<float>(s.FontSize()) != static_cast<float>(OpenBook.FontSize))
        s.SetFontSize(OpenBook.FontSize);
    const double bare = Page(0).MeasuringSurface().TextHeight("hg^,!");
    const double extra = modSubs::OlderForm() ? bare / 10 : bare / 100 * SpacingPercent(spacingPercent);
    return LinesFitting(Page(0).Height() - (top + bottom), bare + extra) >= 1;
}

void PageView::ReindexFile(bool InitialReindex)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("ReindexFile", "sub reindexfile"), kModule, body); };
    // One run at a time on the one engine.
    if (cReindex.Reindexing)
        return;
    ++Paginations;
    ResetCache();
    RaisedFlag busy(OpenBook.Busy);
    // The run's flag comes down on every way out, so the keys never stay blocked.
    struct RunOver {
        clsReindex& engine;
        ~RunOver() { engine.Reindexing = false; }
    } runOver{cReindex};
    step([&] { host_->RedShape(); });
    step([&] { PumpMessages(); });
    int32_t position = 0;
    step([&] { position = LastBookmark(); });
    step([&] { OpenBook.Pages.Numberpages = OpenBook.CoverShown ? 2 : 1; });
    step([&] { host_->SetCaption(WithoutSuffix(host_->Caption()) + kReindexing); });
    step([&] { host_->ShowPageCounter(pageCounter_, kRed); });
    step([&] { PumpMessages(); });
    // The width tables must be those of the reading font before the run
    // starts: tables first built while the run draws the reading position
    // would leave every page before it measured with zero widths.
    step([&] {
        if (cReindex.cFM.FontName() != OpenBook.FontName
            || cReindex.cFM.FontSize() != static_cast<float>(OpenBook.FontSize))
            SetFont(OpenBook.FontName, OpenBook.FontSize);
    });
    step([&] {
        cReindex.NewReindexFile(OpenBook.BookText, InitialReindex, OpenBook.Pages, OpenBook.Indented, position,
                                OpenBook.PageTextWidth, OpenBook.LinesPerPage, OpenBook.LineHeight);
    });
    OpenBook.Busy = false;
    cReindex.Reindexing = false;
    step([&] { host_->GreenShape(); });
}

void PageView::cReindex_CurrentPage(int32_t CurrentLoc)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("cReindex_CurrentPage", "sub creindex_currentpage"), kModule, body); };
    step([&] {
        pageCounter_ = PagesText(CurrentLoc - 1);
        host_->ShowPageCounter(pageCounter_, kRed);
    });
    // Messages run about once a frame: often enough for the count to follow
    // on the screen and the window to answer, seldom enough to cost a long
    // book's pagination little.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCountPump_ >= std::chrono::milliseconds(15)) {
        lastCountPump_ = now;
        step([&] { PumpMessages(); });
    }
}

void PageView::cReindex_FinishedReindex()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("cReindex_FinishedReindex", "sub creindex_finishedreindex"), kModule, body); };
    step([&] { host_->SetCaption(WithoutSuffix(host_->Caption())); });
    step([&] {
        pageCounter_ = PagesText(OpenBook.Numberpages() - 1);
        host_->ShowPageCounter(pageCounter_, PictureBox::ButtonTextColour());
    });
    step([&] { PumpMessages(); });
}

void PageView::cReindex_PassedPage(int32_t CurrentLoc)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("cReindex_PassedPage", "sub creindex_passedpage"), kModule, body); };
    step([&] { host_->OrangeShape(); });
    step([&] {
        int32_t page = Whichpage(CurrentLoc);
        if (page > OpenBook.Numberpages())
            page = OpenBook.Numberpages();
        if (page <= 0)
            page = 1;
        OpenBook.CurrentPage = page;
    });
    if (Options().SinglePageMode) {
        step([&] { ClearPage(0); });
        step([&] { PlotOnPage(0, 0, OpenBook.CurrentPage); });
    } else {
        step([&] {
            if (OpenBook.CurrentPage % 2 == 0)
                OpenBook.CurrentPage -= 1;
        });
        step([&] { ClearPage(0); });
        step([&] { ClearPage(1); });
        step([&] { PlotOnPage(0, 0, OpenBook.CurrentPage); });
        step([&] { OpenBook.CurrentPage += 1; });
        step([&] { PlotOnPage(1, 1, OpenBook.CurrentPage); });
    }
    // The reading position reaches the screen now, not when pagination ends.
    step([&] { ShowDrawnPages(); });
    step([&] { PumpMessages(); });
    step([&] { CacheLowerPages(); });
    step([&] { CacheHigherPages(); });
    OpenBook.Busy = false;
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

int32_t PageView::Whichpage(int32_t position)
{
    int32_t result = -1;
    rt::Guard(modSubs::ProcName("Whichpage", "function whichpage"), kModule, [&] {
        if (position == 0)
            return;
        const PageTable& t = OpenBook.Pages;
        const int32_t n = t.Numberpages;
        if (n > t.UBound())
            rt::Raise(rt::errSubscript);
        for (int32_t p = 1; p <= n; ++p) {
            if (t.PageIndex[static_cast<size_t>(p)] > position) {
                result = p - 1;
                return;
            }
        }
        result = n;
    });
    return result;
}

int32_t PageView::LastBookmark()
{
    // The reader passes a failure to the caller; the stub reader logs it here.
    int32_t position = 0;
    modSubs::GuardInOlderForm("function lastbookmark", kModule,
                              [&] { position = host_->retrievebookmark(OpenBook.CurrentFile); });
    return position;
}

void PageView::ReadBookmark()
{
    rt::Guard(modSubs::ProcName("ReadBookmark", "sub readbookmark"), kModule, [&] {
        const int32_t position = LastBookmark();
        if (position == 0) {
            OpenBook.CurrentPage = 1;
            return;
        }
        int32_t page = Whichpage(position);
        if (page > OpenBook.Numberpages())
            page = OpenBook.Numberpages();
        if (page == 0)
            page = 1;
        if (page % 2 == 0)
            page -= 1;
        OpenBook.CurrentPage = page;
    });
}
