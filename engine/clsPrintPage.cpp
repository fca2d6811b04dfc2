// Drawing half of the page renderer: the entry points, the stored lines drawn
// one under the other, and the picture painter.
#include "engine/clsPrintPage.h"

#include <cmath>

#include "core/cSharedLang.h"
#include "engine/EngineHost.h"
#include "engine/clsFontMetrics.h"
#include "engine/modSubs.h"
#include "formats/BookText.h"
#include "formats/cSharedHTML_Replace.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Surface.h"

using namespace booktext;

using modSubs::Trim;
using modSubs::TrimRight;

namespace {

const char* kModule = "clsPrintPage";

// 1-based position of needle in hay at or after start; 0 when absent.
size_t Find(const std::string& hay, const std::string& needle, size_t start)
{
    // start is 1-based, and a hit is returned as its index plus one. Find("abcabc", "bc", 3) looks
    // from index 2 and returns 5. A start of 0 or an empty needle gives 0.
    if (start < 1 || needle.empty())
        return 0;
    const size_t at = hay.find(needle, start - 1);
    return at == std::string::npos ? 0 : at + 1;
}

// The print entry point's guard; the layout alone logs under the same name.
const auto OutputPageStep = [](auto&& body) {
    // OutputPage and LayOut share this step, so both log under the OutputPage name.
    rt::Guard(modSubs::ProcName("OutputPage", "sub outputpage"), kModule, body);
};

} // namespace

// The steps the entry points share: lay the page out into the line store and,
// when draw is set, draw it from the top. step guards each one as the entry
// point logs its failures.
template <class StepFn>
void clsPrintPage::LayOutSteps(const PageFormat& Format, const clsFontMetrics& FM, bool draw, StepFn step)
{
    step([&] { SetupFormatting(Format); });
    // The store must be sized from LinesPerPage before StoreSentences fills it, because StoreLine
    // raises on any line beyond the store's end.
    step([&] { CreateLineStore(Format); });
    step([&] { StoreSentences(Format, FM); });
    // LayOut ends here, with the lines stored and nothing drawn.
    if (!draw)
        return;
    step([&] { output_->SetCurrentY(Format.TopY); });
    step([&] { PrintSentences(Format); });
}

void clsPrintPage::DisplayPage(const PageFormat& Format, Surface& OutputBox, const clsFontMetrics& FM)
{
    auto step = [](auto&& body) { rt::GuardDash(modSubs::ProcName("DisplayPage", "sub displaypage"), kModule, body); };
    output_ = &OutputBox;
    // Only the screen entry lets pending events run, and only once, before the layout.
    step([&] { rt::Pump().ProcessEvents(); });
    LayOutSteps(Format, FM, true, step);
}

void clsPrintPage::OutputPage(const PageFormat& Format, Surface& OutputSurface, const clsFontMetrics& FM)
{
    output_ = &OutputSurface;
    LayOutSteps(Format, FM, true, OutputPageStep);
}

void clsPrintPage::LayOut(const PageFormat& Format, Surface& OutputSurface, const clsFontMetrics& FM)
{
    output_ = &OutputSurface;
    LayOutSteps(Format, FM, false, OutputPageStep);
}

void clsPrintPage::PrintPage(const PageFormat& Format, Surface& Printer)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("PrintPage", "sub printpage"), kModule, body); };
    output_ = &Printer;
    // PrintPage lays nothing out. It draws lines_ and lineCount_ as the last layout left them,
    // under Format's start styles, justification and search term.
    step([&] { SetupFormatting(Format); });
    step([&] { output_->SetCurrentY(static_cast<float>(Format.TopY)); });
    step([&] { PrintSentences(Format); });
}

void clsPrintPage::PrintSentences(const PageFormat& Format)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("PrintSentences", "sub printsentences"), kModule, body); };
    // The store is 1-based, and slot 0 stays empty.
    for (int32_t i = 1; i <= lineCount_; ++i) {
        step([&] { output_->SetCurrentX(Format.LeftX); });
        step([&] {
            if (i >= static_cast<int32_t>(lines_.size()))
                rt::Raise(rt::errSubscript);
            // The stored line is passed by reference, and NewPrintLine edits it in place.
            NewPrintLine(Format, lines_[static_cast<size_t>(i)]);
        });
        step([&] { output_->SetCurrentY(output_->CurrentY() + Format.ExtraLineSpacing); });
    }
}

double clsPrintPage::CalcSlice(double CurrentX, const std::string& Rest, double LineWidth, double LeftX)
{
    double gap = 0;
    rt::Guard(modSubs::ProcName("CalcSlice", "function calcslice"), kModule, [&] {
        // The slack left in the line's width is shared among its blanks. LeftX 0, LineWidth 1000,
        // CurrentX 100 and a Rest 700 wide with 4 blanks give 50 per blank; a Rest with no blank
        // gives 0. Rest is measured in the surface's current font.
        const double w = output_->TextWidth(Rest);
        const double slack = LeftX + LineWidth - CurrentX - w;
        const auto blanks = std::count(Rest.begin(), Rest.end(), ' ');
        gap = blanks >= 1 ? slack / static_cast<double>(blanks) : 0;
    });
    return gap;
}

void clsPrintPage::NewPrintLine(const PageFormat& Format, std::string& Line)
{
    auto step = [](auto&& body) { rt::Guard(modSubs::ProcName("NewPrintLine", "sub newprintline"), kModule, body); };
    uint32_t ink = 0;
    // Justification starts from the page setting. It is turned off for a centred line, for a line
    // that ends its paragraph and for a short line.
    bool justify = justify_;
    bool centred = false;
    bool highlight = false;
    bool moreHighlights = false;
    size_t hlStart = 0;
    size_t hlEnd = 0;
    std::string upperLine;
    std::string upperTerm;
    double gap = 0;

    step([&] {
        if (Format.Indent == 0)
            cHtml::ReplaceAll(Line, "   ", "", true);
    });
    step([&] { ink = output_->ForeColor(); });
    double w = 0;
    step([&] { w = std::nearbyint(output_->TextWidth(Trim(Line))); });
    step([&] {
        if (Line.find(kCentre) != std::string::npos) {
            justify = false;
            centred = true;
            std::erase(Line, kCentre);
            Line = Trim(Line);
        } else if (!Line.empty() && Line.back() == kLineFeed) {
            justify = false;
        } else if (Format.LineWidth * 0.7 > w) {
            justify = false;
        }
    });
    step([&] {
        std::erase(Line, kLineFeed);
        std::erase(Line, '\r');
    });
    step([&] {
        if (centred) {
            // The line is centred without its codes counted. LeftX 100, LineWidth 9000 and text
            // 3000 wide start drawing at 3100.
            output_->SetCurrentX(Format.LeftX + (Format.LineWidth - output_->TextWidth(Cleaned(Trim(Line)))) / 2);
            Line = Trim(Line);
        } else if (justify) {
            gap = CalcSlice(output_->CurrentX(), TrimRight(Line), Format.LineWidth, Format.LeftX);
        } else {
            gap = 0;
        }
    });
    // The hits are found in the line as it is drawn: after the centring code,
    // the indent and the line ends are gone, so positions match characters.
    step([&] {
        // A term of blanks only, or the text "Search Term", highlights nothing.
        if (!Trim(searchTerm_).empty() && searchTerm_ != "Search Term") {
            upperLine = cp1252::ToUpper(Line);
            upperTerm = cp1252::ToUpper(searchTerm_);
            // Letter case is ignored through cp1252 upper-casing. hlStart is the hit's 1-based
            // first character and hlEnd the character after it, so "cat" at 5 gives 5 and 8.
            const size_t m = Find(upperLine, upperTerm, 1);
            if (m != 0) {
                highlight = true;
                moreHighlights = true;
                hlStart = m;
                hlEnd = m + upperTerm.size();
            }
        }
    });
    // Characters are drawn without filling their background.
    step([&] { output_->SetFontTransparent(true); });
    step([&] { output_->SetBkMode(1); });

    // Trailing blanks are neither drawn nor given a gap. i runs 1-based, like the hit positions.
    const size_t n = TrimRight(Line).size();
    bool seenText = false;
    const bool onScreen = output_->IsPictureBox();
    for (size_t i = 1; i <= n; ++i) {
        const char c = Line[i - 1];
        // Blanks before the first text, such as the paragraph indent, get no justifying gap.
        if (c != ' ')
            seenText = true;
        if (highlight) {
            step([&] {
                // Once past a hit, the next one is looked for from the first character after it.
                if (moreHighlights && hlEnd < i) {
                    const size_t m = Find(upperLine, upperTerm, hlEnd);
                    if (m != 0) {
                        hlStart = m;
                        hlEnd = m + upperTerm.size();
                    } else {
                        moreHighlights = false;
                    }
                }
                // Hits change colour only on a picture box. Elsewhere the hits are still tracked
                // but drawn in ink.
                if (onScreen) {
                    if (i == hlStart)
                        output_->SetForeColor(highlightColour_);
                    if (i >= hlEnd)
                        output_->SetForeColor(ink);
                }
            });
        }
        step([&] {
            // Style codes switch the font and draw nothing, and the centre code also draws
            // nothing. Any other character is drawn alone, without ending the line.
            switch (c) {
            case kBoldOn: output_->SetFontBold(true); break;
            case kBoldOff: output_->SetFontBold(false); break;
            case kItalicOn: output_->SetFontItalic(true); break;
            case kItalicOff: output_->SetFontItalic(false); break;
            case kCentre: break;
            case kUnderlineOn: output_->SetFontUnderline(true); break;
            case kUnderlineOff: output_->SetFontUnderline(false); break;
            default: output_->Print(std::string(1, c), false); break;
            }
        });
        step([&] {
            // Each blank after the text has begun moves X by the gap. The gap is then worked out
            // again for the rest of the line (Line.substr(i) starts at the next character), so the
            // remaining slack is spread over the blanks still to come.
            if (justify && seenText && c == ' ') {
                output_->SetCurrentX(output_->CurrentX() + gap);
                if (i < n)
                    gap = CalcSlice(output_->CurrentX(), Line.substr(i), Format.LineWidth, Format.LeftX);
            }
        });
    }
    step([&] { output_->Print("", true); });
    // Back to the starting ink, in case a hit ran to the end of the line.
    step([&] { output_->SetForeColor(ink); });
}

void clsPrintPage::PaintPictureBox(Surface& Page, const engine::PictureBox& Box, float x, float y)
{
    try {
        // A null picture raises error 481 here, which the handler below reports.
        if (Box.Picture.isNull())
            rt::Raise(481, "Invalid picture");
        Page.PaintPicture(Box.Picture, x, y, Box.Width, Box.Height);
    } catch (...) {
        // Any exception from the block above is shown as a message under the translated title and
        // is not passed on.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        engine::Host().ShowMessage(e.description(), cSharedLang::Instance().GetTranslation("Printer Error!"));
    }
}
