// Drawing one page of the open book into a page box: its slice of the text,
// laid out and drawn by a fresh renderer, its pictures, and its number.
#include <array>
#include <memory>

#include "engine/EngineHost.h"
#include "engine/PageSlice.h"
#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {

const char* kModule = "frmMain";

} // namespace

// Draws one page into a box, each step under the runtime guard so a failing step is reported and
// the next one still runs. A page outside 1 to the page count draws nothing, and the welcome page
// is shown only when no book is loaded.
void PageView::PlotOnPage(int32_t side, int32_t box, int32_t page)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("PlotOnPage", "sub plotonpage"), kModule, body); };
    const int32_t n = book_.Numberpages();
    if (page < 1 || page > n) {
        if (!book_.BookLoaded())
            step([&] { host_->ShowWelcomePage(); });
        return;
    }
    std::string text;
    std::array<bool, 3> styles{};
    step([&] {
        PlaceCover(box, page);
        // Page 1 with the cover shown keeps an empty text: the cover picture stands in for it.
        if (page != 1 || !book_.CoverShown())
            text = engine::LaidOutPageText(book_.BookText(), book_.Pages(), page);
    });
    step([&] {
        const PageTable& t = book_.Pages();
        // A page past the table's bound raises a subscript error inside the guard, so styles keep
        // their default of all false.
        if (page > t.UBound())
            rt::Raise(rt::errSubscript);
        styles = {t.BoldIndex[static_cast<size_t>(page)] != 0, t.ItalicIndex[static_cast<size_t>(page)] != 0,
                  t.UnderlineIndex[static_cast<size_t>(page)] != 0};
    });
    // The text goes on after every page but the last one.
    PlotText(side, box, page, std::move(text), page < n, styles);
}

void PageView::PlaceCover(int32_t box, int32_t page)
{
    // Only box 0 holds the cover picture, so other boxes leave it as it is.
    if (box != 0)
        return;
    // A text page in box 0 is not covered by the cover picture a page jump or
    // a page mode switch leaves there.
    if (page == 1 && book_.CoverShown())
        ShowCover();
    else
        coverPic_->hide();
}

void PageView::PlotText(int32_t side, int32_t box, int32_t page, std::string text, bool goesOn,
                        const std::array<bool, 3>& styles)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("PlotOnPage", "sub plotonpage"), kModule, body); };
    // A turn whose boxes were laid out again lays out no page made for the
    // old ones: it ends with its page laid out afresh for the new boxes.
    if (turning_ && relaidInTurn_)
        return;
    ++PagesDrawn;
    // Each page gets a new printer. PagePrinter points to it only while DisplayPage runs, so
    // PagePrinter_AddImage can reach it, and it is cleared before the printer is freed.
    auto printer = std::make_unique<clsPrintPage>();
    PagePrinter = printer.get();
    PagePrinter->SetEvents(this);
    step([&] { SetTexture(box); });
    step([&] { SetFont(book_.FontName(), book_.FontSize()); });
    step([&] { SetPageBorders(); });
    PageFormat f;
    step([&] {
        f.Side = static_cast<int16_t>(side);
        f.PageBox = static_cast<int16_t>(box);
        f.Text = std::move(text);
        f.TextGoesOn = goesOn;
        // The format's flags take -1 for true and 0 for false.
        f.Justify = book_.Justify() ? -1 : 0;
        f.Indent = book_.Indented() ? -1 : 0;
        // The label's placeholder is no term: nothing is highlighted before
        // the user enters one.
        f.SearchTerm = book_.SearchTerm() == OpenBook::kPlaceholderTerm ? std::string() : book_.SearchTerm();
        f.HighlightColour = book_.Paper().HighlightColour;
        f.StartBold = styles[0] ? -1 : 0;
        f.StartItalic = styles[1] ? -1 : 0;
        f.StartUnderline = styles[2] ? -1 : 0;
    });
    f.LineWidth = book_.PageTextWidth();
    f.LeftX = book_.LeftBorder();
    f.TopY = book_.TopBorder();
    f.LinesPerPage = book_.LinesPerPage();
    f.LineHeight = book_.LineHeight();
    f.ExtraLineSpacing = book_.ExtraLineSpacing();
    // Draws onto the box's surface using the book's width tables.
    step([&] { PagePrinter->DisplayPage(f, Page(box).surface(), book_.WidthTables()); });
    PagePrinter = nullptr;
    printer.reset();

    // The stub reader numbers as in the spread in both page modes.
    const int32_t number = book_.SinglePage() && !modSubs::OlderForm() ? page : page - 1;
    if (number > 0) {
        Surface* s = nullptr;
        step([&] { s = &Page(box).surface(); });
        // The pointer stays null if the guarded step failed, and then no number is drawn.
        if (!s)
            return;
        const std::string digits = std::to_string(number);
        step([&] { s->SetForeColor(book_.Paper().PageNumberColour); });
        step([&] { s->SetFontSize(8); });
        step([&] { s->SetFontBold(false); });
        step([&] { s->SetFontItalic(false); });
        step([&] { s->SetFontUnderline(false); });
        // The number's baseline sits 150 twips plus one line of the 8 point font above the bottom.
        // Its x is the half width less half the digits' width, which centres it.
        step([&] { s->SetCurrentY(s->ScaleHeight() - (s->TextHeight("!,") + 150)); });
        step([&] { s->SetCurrentX(s->ScaleWidth() / 2 - s->TextWidth(digits) / 2); });
        step([&] { s->Print(digits, false); });
        // The surface keeps its state, so the ink colour and the book's font are put back for
        // whatever draws next.
        step([&] { s->SetForeColor(book_.InkColour()); });
        step([&] { SetFont(book_.FontName(), book_.FontSize()); });
    }
}

std::string PageView::LayoutKey(bool coverShown)
{
    // The font and the page borders are set before the key is taken from the book with the sizes
    // of boxes 0 and 1.
    SetFont(book_.FontName(), book_.FontSize());
    SetPageBorders();
    return book_.LayoutKey(coverShown, Page(0).Width(), Page(0).Height(), Page(1).Width(), Page(1).Height());
}

std::optional<ShownPages> PageView::ShownPagesNow()
{
    std::optional<ShownPages> shown = book_.ShownPagesNow();
    // Tagged with the layout key so a later draw can tell whether the same font and box sizes
    // still hold.
    if (shown)
        shown->Layout = LayoutKey(book_.CoverShown());
    return shown;
}

PageView::ShownDrawingHold::ShownDrawingHold(PageView& view) : view_(view)
{
    // Holds the shown drawing of both boxes, so the screen sees only the finished pages. The
    // destructor releases them, and they repaint once the last hold ends.
    for (int b : {0, 1})
        view_.Page(b).HoldShownDrawing(true);
}

PageView::ShownDrawingHold::~ShownDrawingHold()
{
    for (int b : {0, 1})
        view_.Page(b).HoldShownDrawing(false);
}

bool PageView::DrawKeptPages(const ShownPages& pages, bool coverShown)
{
    const size_t boxes = book_.ShownSpread().ShownSides();
    // Kept pages drawn for another layout or a different number of sides are refused, and the
    // caller must draw afresh.
    if (pages.Sides.size() != boxes || pages.Layout != LayoutKey(coverShown))
        return false;
    // The page printer breaks the lines with the width tables of the styles
    // the pages read.
    uint8_t tables = 0;
    // The tables of all sides are ORed into one mask, so the book fits every table any side needs
    // at once.
    for (const ShownPages::Side& side : pages.Sides)
        tables |= clsFontMetrics::TablesFor(side.Text, side.Bold, side.Italic);
    book_.FitFontTables(tables);
    {
        const ShownDrawingHold hold(*this);
        for (size_t b = 0; b < boxes; ++b) {
            const ShownPages::Side& side = pages.Sides[b];
            const int box = static_cast<int>(b);
            ClearPage(box);
            // The cover page of a first look shows the cover picture, when there is one.
            if (box == 0 && side.Page == 1 && coverShown)
                ShowCover();
            // A side with page 0 or less is left cleared.
            if (side.Page > 0)
                PlotText(box, box, side.Page, side.Text, side.GoesOn, {side.Bold, side.Italic, side.Underline});
        }
    }
    KeptDrawing drawn{pages, coverShown, book_.SearchTerm(), PaperAndInk(), {}};
    // Each box's change count is recorded after drawing, so any later change to a box makes
    // StillShows answer false for it.
    for (size_t b = 0; b < boxes && b < drawn.Changes.size(); ++b)
        drawn.Changes[b] = Page(static_cast<int>(b)).Changes();
    keptDrawing_ = std::move(drawn);
    ShowDrawnPages();
    return true;
}

std::array<uint32_t, 5> PageView::PaperAndInk() const
{
    const PagePaper& p = book_.Paper();
    return {p.PaperColour, p.InkColour, p.HighlightColour, p.PageNumberColour, static_cast<uint32_t>(p.TextureNum)};
}

// True only when the box's count, the layout, the cover, the search term and the colours are all
// unchanged since the kept drawing, and the page's side now equals the side drawn there.
bool PageView::StillShows(const KeptDrawing& drawn, const std::string& layout, int box, int32_t page)
{
    const size_t b = static_cast<size_t>(box);
    const PageTable& t = book_.Pages();
    if (b >= drawn.Pages.Sides.size() || b >= drawn.Changes.size() || drawn.Changes[b] != Page(box).Changes() ||
        drawn.Pages.Layout != layout || drawn.CoverShown != book_.CoverShown() ||
        drawn.SearchTerm != book_.SearchTerm() || drawn.Paper != PaperAndInk())
        return false;
    return page >= 1 && page <= book_.Numberpages() && page <= t.UBound() &&
           drawn.Pages.Sides[b] == book_.ShownSide(page);
}

bool PageView::ShowFirstLook(const std::string& beginning)
{
    // The key is taken before the first look is asked for, so the look is tagged with the current
    // font and box sizes.
    const std::string layout = LayoutKey(book_.CoverShown());
    std::optional<ShownPages> look = book_.FirstLook(beginning);
    if (!look)
        return false;
    look->Layout = layout;
    return DrawKeptPages(*look, book_.CoverShown());
}

void PageView::PagePrinter_AddImage(int32_t PageIndex, int32_t ImageIndex, float /*LeftBorder*/, int32_t LineNumber)
{
    auto step = [](auto&& body) { rt::Guard("PagePrinter_AddImage", kModule, body); };
    const engine::PictureBox* image = nullptr;
    double x = 0;
    double y = 0;
    step([&] {
        image = engine::Host().Image(ImageIndex);
        if (!image)
            rt::Raise(rt::errObjectNotSet);
    });
    if (!image)
        return;
    step([&] { x = (Page(PageIndex).Width() - image->Width) / 2; });
    step([&] { y = LineNumber * book_.LineHeight() + book_.TopBorder(); });
    step([&] {
        // PagePrinter is set only while PlotText draws a page, and outside that the picture is
        // refused with an error.
        if (!PagePrinter)
            rt::Raise(rt::errObjectNotSet);
        PagePrinter->PaintPictureBox(Page(PageIndex).surface(), *image, static_cast<float>(x),
                                     static_cast<float>(y));
    });
}
