// The reading font, its size and the two text options. A new font or size
// rebuilds the width tables and paginates again from the passage a run of
// relayouts keeps; the text options only redraw what is shown, since they
// move no line break.
#include <cmath>

#include "view/PageView.h"
#include "view/PageViewBox.h"
#include "engine/ReaderOptions.h"
#include "engine/modSubs.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {

const char* kModule = "frmMain";

} // namespace

void PageView::SetFont(const std::string& name, double size)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("SetFont", "sub SetFont"), kModule, body); };
    step([&] { book_.SetFont(name, size); });
    for (int b = 0; b < 8; ++b) {
        step([&] {
            Surface& s = Page(b).surface();
            if (s.FontName() != book_.FontName())
                s.SetFontName(book_.FontName());
            if (static_cast<float>(s.FontSize()) != static_cast<float>(book_.FontSize()))
                s.SetFontSize(book_.FontSize());
        });
    }
}

// Measuring a table loads every glyph of its face (a few ms each the first
// time), so each waits for the first pagination that reads it: a start with
// no book measures none, a book without bold or italic text only the plain.
void PageView::FitFontTables(uint8_t tables)
{
    SetFont(book_.FontName(), book_.FontSize());
    rt::Guard(modSubs::ProcName("SetFont", "sub SetFont"), kModule, [&] {
        book_.MeasureWidthTables(Page(0).MeasuringSurface(), tables);
    });
}

void PageView::RedrawShownPages()
{
    pageUndrawn_ = false;
    const int boxes = static_cast<int>(book_.ShownSpread().ShownSides());
    const ShownDrawingHold hold(*this);
    for (int b = 0; b < boxes; ++b)
        ClearPage(b);
    for (int b = 0; b < boxes; ++b)
        PlotOnPage(b, b, book_.ShownSpread().PageInBox(b));
}

void PageView::RepaginateForNewFont(const char* proc)
{
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    step([&] { SetPageBorders(); });
    if (book_.Numberpages() <= 0) {
        step([&] { host_->ShowWelcomePage(); });
        return;
    }
    // The new pagination shows the passage the run of relayouts began on:
    // a step back to the old size comes back to the same pages.
    step([&] { book_.StoreRelayoutBookmark(); });
    step([&] { book_.ReindexFile(false); });
}

void PageView::ChangeFontSize(int32_t newSize, bool force)
{
    const char* proc = modSubs::ProcName("ChangeFontSize", "sub changefontsize");
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    // The tables and the geometry never change under a running pagination.
    if (book_.Paginating() || newSize == 0)
        return;
    if (newSize == book_.FontSize() && !force)
        return;
    step([&] { SetFont(book_.FontName(), newSize); });
    if (book_.FontSize() != newSize)
        return;
    RepaginateForNewFont(proc);
}

void PageView::ChangeFontStyle(const std::string& newFontName)
{
    const char* proc = modSubs::ProcName("ChangeFontStyle", "sub changefontstyle");
    auto step = [proc](auto&& body) { rt::Guard(proc, kModule, body); };
    if (book_.Paginating())
        return;
    step([&] { SetFont(newFontName, book_.FontSize()); });
    RepaginateForNewFont(proc);
}

void PageView::ChooseNewFont()
{
    rt::Guard(modSubs::ProcName("ChooseNewFont", "sub choosenewfont"), kModule, [&] {
        if (book_.Paginating())
            return;
        const std::string chosen = host_->PickFont(book_.FontName(), book_.FontSize());
        if (chosen != book_.FontName())
            ChangeFontStyle(chosen);
    });
}

void PageView::GetNewFontSize()
{
    if (dialogOpen_ || book_.Paginating())
        return;
    RaisedFlag dialog(dialogOpen_);
    rt::Guard(modSubs::ProcName("GetNewFontSize", "sub getnewfontsize"), kModule, [&] {
        const std::string answer =
            rt::Interaction().InputBox("Enter the font size", host_->ProgramTitle(), FontSizeText(book_.FontSize()));
        const double size = std::nearbyint(modSubs::LeadingNumber(answer));
        if (size >= 6 && size <= 48)
            ChangeFontSize(static_cast<int32_t>(size), false);
    });
}

void PageView::SetJustify(bool flag)
{
    rt::Guard(modSubs::ProcName("SetJustify", "sub setjustify"), kModule, [&] {
        book_.SetJustify(flag);
    });
}

void PageView::SetIndent(bool flag)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("SetIndent", "sub setindent"), kModule, body); };
    step([&] { book_.SetIndented(flag); });
    // The view follows the book's notifications once the boxes are laid out; before,
    // at the start, the boxes are cleared here as the settings are read.
    if (!laidOut_)
        step([&] { RedrawShownPages(); });
}

void PageView::cmdBiggerFont_Click()
{
    if (book_.Paginating() || dialogOpen_)
        return;
    RaisedFlag dialog(dialogOpen_);
    rt::Guard(modSubs::ProcName("cmdBiggerFont_Click", "sub cmdbiggerfont_click"), kModule,
              [&] { ChangeFontSize(static_cast<int32_t>(std::floor(book_.FontSize())) + 1, false); });
}

void PageView::cmdSmallerFont_Click()
{
    if (book_.Paginating() || dialogOpen_)
        return;
    RaisedFlag dialog(dialogOpen_);
    rt::Guard(modSubs::ProcName("cmdSmallerFont_Click", "sub cmdsmallerfont_click"), kModule,
              [&] { ChangeFontSize(static_cast<int32_t>(std::floor(book_.FontSize() - 1)), false); });
}

// These handlers have no guard of their own in the reader; the stub reader
// guards each of them.
void PageView::lblFontSize_Click()
{
    modSubs::GuardInOlderForm("sub lblfontsize_click", kModule, [&] { GetNewFontSize(); });
}

void PageView::mnuSetFontSize_Click()
{
    modSubs::GuardInOlderForm("sub mnusetfontsize_click", kModule, [&] { GetNewFontSize(); });
}

void PageView::mnuSelectFont_Click()
{
    modSubs::GuardInOlderForm("sub mnuselectfont_click", kModule, [&] { ChooseNewFont(); });
}

void PageView::Label1_Click()
{
    if (dialogOpen_)
        return;
    RaisedFlag dialog(dialogOpen_);
    modSubs::GuardInOlderForm("sub label1_click", kModule, [&] { ChooseNewFont(); });
}

void PageView::mnuJustified_Click()
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("mnuJustified_Click", "sub mnujustified_click"), kModule, body); };
    // The shown pages are drawn again with the option, from pages laid out
    // for the boxes as they are.
    step([&] { host_->RunPendingRelayout(); });
    step([&] { SetJustify(!book_.Justify()); });
}

void PageView::mnuIndentParagraphs_Click()
{
    // As for the justify option, a relayout still to come runs first.
    modSubs::GuardInOlderForm("sub mnuindentparagraphs_click", kModule, [&] {
        host_->RunPendingRelayout();
        SetIndent(!book_.Indented());
    });
}
