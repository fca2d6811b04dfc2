// The three print jobs, the footer page numbers and the pictures of printed
// pages. Each job works out where its pages go (printing/Imposition) and then
// carries that plan out page by page on the printer: footer number, print
// font size, the page record, the page renderer, the next sheet side.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/cSHAREDSubs.h"
#include "engine/EngineHost.h"
#include "engine/PageSlice.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/Surface.h"
#include "printing/PrintDevice.h"
#include "printing/cSharedPrinter.h"
#include "printing/frmPrintBook.h"

namespace {

// Module name that every guard in this file is given alongside the name of the procedure it runs
// under.
const char* kModule = "frmPrintBook";

} // namespace

// Each step of a print job runs through this, so every step gets its own guard reported under the
// job's procedure name.
template <class F>
void frmPrintBook::JobStep(const char* procedure, F&& body)
{
    rt::GuardDash(procedure, kModule, std::forward<F>(body));
}

std::string frmPrintBook::PageText(int32_t p) const
{
    // Pages beyond the book (a booklet filled up to whole sheets) print blank.
    if (p < 1 || p > pages_.Numberpages)
        return "";
    // Pages inside the book come from the engine's layout of the whole book text against the page
    // table.
    return engine::LaidOutPageText(bookText_, pages_, p);
}

// Gives a value in twips: the top field in centimetres, less the height the output surface reports
// for a short sample string in its current font. The result therefore depends on the font the
// surface holds when this is called.
double frmPrintBook::TopY()
{
    return printing::PrintGeometry::CmToTwips(Lead(txtTop)) - device_->Out().TextHeight("1g^");
}

// Works out where the text of each of the four half-sheet slots starts, in twips. Margins are in
// centimetres, and the page offset field is divided by 10 before use. Example: paper 29.7, text
// 10, left margin 1.9, right margin 4.8, offset -3 (so -0.3). Front left is at 1.6 and front right
// at 29.7-10-4.8-0.3 = 14.6. Back left is at 14.85-(1.9+10+0.3) = 2.65, and back right at
// 29.7-10-1.9-0.3 = 17.5.
imposition::Positions frmPrintBook::HalfPositions()
{
    using printing::PrintGeometry;
    imposition::Positions at;
    const double tw = MaxSentenceLengthInCM();
    const double lm = Lead(txtLeftPageLM);
    const double rm = Lead(txtLeftPageRM);
    const double po = Lead(txtPageOffset);
    const double paper = geometry_->PaperWidth();
    at.frontLeftX = PrintGeometry::CmToTwips(lm + po / 10);
    at.frontRightX = PrintGeometry::CmToTwips(paper - tw - rm + po / 10);
    // On the back left the offset is subtracted rather than added, and the text ends one left
    // margin before the middle of the paper.
    at.backLeftX = geometry_->PaperWidthTwips() / 2 - PrintGeometry::CmToTwips(lm + tw - po / 10);
    at.backRightX = PrintGeometry::CmToTwips(paper - tw - lm + po / 10);
    at.frontTopY = TopY();
    // Back halves start lower by the back offset field divided by 10, so an entry of 1 moves them
    // down 0.1 cm.
    at.backTopY = at.frontTopY + PrintGeometry::CmToTwips(Lead(txtBackPageOffset) / 10);
    return at;
}

// Prints one book page per sheet side: it sets the duplex mode, works out the front and back
// positions, asks imposition for the plan and runs it.
void frmPrintBook::PrintNormal(int32_t FirstPage, int32_t LastPage)
{
    const char* proc = "PrintNormal";
    const bool duplex = optDuplex->isChecked();
    JobStep(proc, [&] { rt::Pump().ProcessEvents(); });
    JobStep(proc, [&] { cSHAREDSubs::Instance().BusyMouse(); });
    // The duplex value is 2 or 3 according to the orientation option when duplex is chosen,
    // otherwise 1.
    JobStep(proc, [&] { device_->SetDuplex(duplex ? (optPortrait->isChecked() ? 2 : 3) : 1); });
    double frontX = 0, backX = 0, topY = 0;
    JobStep(proc, [&] { frontX = printing::PrintGeometry::CmToTwips(Lead(txtLeftPageLM) + Lead(txtPageOffset) / 10); });
    // Duplexed backs are placed so that their text ends one left margin from the right edge, with
    // the page offset applied the other way. Without duplex, backs print exactly like fronts.
    JobStep(proc, [&] {
        backX = duplex ? geometry_->PaperWidthTwips() -
                             printing::PrintGeometry::CmToTwips(Lead(txtLeftPageLM) + MaxSentenceLengthInCM() -
                                                                Lead(txtPageOffset) / 10)
                       : frontX;
    });
    JobStep(proc, [&] { topY = TopY(); });
    const imposition::Plan plan =
        imposition::PlanNormal(FirstPage, LastPage, pages_.Numberpages, duplex, frontX, backX, topY, Lead(txtNumberFrom));
    RunPlan(plan, proc, false, false);
}

// The debug box makes RunPlan write each page to the debug log instead of the printer. Passing
// true for per-side setup reapplies the paper settings before the first half of every sheet side.
void frmPrintBook::PrintDuplexedTwoUp(int32_t FirstPage, int32_t LastPage)
{
    const char* proc = "PrintDuplexedTwoUp";
    const bool debug = chkDebug->isChecked();
    JobStep(proc, [&] { rt::Pump().ProcessEvents(); });
    JobStep(proc, [&] { cSHAREDSubs::Instance().BusyMouse(); });
    imposition::Positions at;
    JobStep(proc, [&] { at = HalfPositions(); });
    const imposition::Plan plan =
        imposition::PlanTwoUp(FirstPage, LastPage, pages_.Numberpages, at, Lead(txtNumberFrom));
    RunPlan(plan, proc, debug, true);
}

// A booklet checks that the printer took the duplex mode by reading it back. If the mode did not
// take, the user chooses whether to go on; answering No ends the job before any page is sent.
void frmPrintBook::PrintBooklet(int32_t FirstPage, int32_t LastPage)
{
    const char* proc = "PrintBooklet";
    const bool duplex = optDuplex->isChecked();
    JobStep(proc, [&] { rt::Pump().ProcessEvents(); });
    bool go = true;
    JobStep(proc, [&] {
        if (duplex) {
            const int mode = optPortrait->isChecked() ? 2 : 3;
            DebugLog(mode == 2 ? "Duplex Horizontal" : "Duplex Vertical");
            device_->SetDuplex(mode);
            if (device_->Duplex() != mode) {
                cSHAREDSubs::Instance().NormalMouse();
                go = rt::Interaction().MsgBox("Unable to set duplexing mode. Continue with print?", rt::vbYesNo, "") ==
                     rt::vbYes;
            }
        } else {
            device_->SetDuplex(1);
        }
    });
    if (!go)
        return;
    JobStep(proc, [&] { cSHAREDSubs::Instance().BusyMouse(); });
    imposition::Positions at;
    JobStep(proc, [&] { at = HalfPositions(); });
    const imposition::Plan plan =
        imposition::PlanBooklet(FirstPage, LastPage, pages_.Numberpages, duplex, at, Lead(txtNumberFrom));
    RunPlan(plan, proc, false, false);
}

void frmPrintBook::SetUpSide(const char* proc)
{
    JobStep(proc, [&] { device_->SetPaperSize(optA4->isChecked() ? 9 : optA5->isChecked() ? 11 : 1); });
    if (optPortrait->isChecked()) {
        JobStep(proc, [&] { device_->SetDuplex(2); });
        JobStep(proc, [&] { device_->SetOrientation(1); });
    } else {
        JobStep(proc, [&] { device_->SetDuplex(3); });
        JobStep(proc, [&] { device_->SetOrientation(2); });
        JobStep(proc, [&] { device_->SetDuplex(3); });
    }
}

// Carries out a plan in order, one placement at a time. A debug run never begins a printer job.
// With an empty plan no job is begun and the loop does nothing, but the closing steps still run.
void frmPrintBook::RunPlan(const imposition::Plan& plan, const char* proc, bool debug, bool perSideSetup)
{
    bool started = debug;
    if (!debug && !plan.empty())
        JobStep(proc, [&] { started = device_->BeginJob(); });
    // If the job could not begin, the mouse is restored and nothing more is done, so no page
    // printer is made.
    if (!started && !plan.empty()) {
        cSHAREDSubs::Instance().NormalMouse();
        return;
    }
    // A fresh page printer is made for each run and given this form for its events. AddImage is
    // reached through it and uses it.
    JobStep(proc, [&] {
        pagePrinter_ = std::make_unique<clsPrintPage>();
        pagePrinter_->SetEvents(this);
    });
    Surface& out = device_->Out();
    for (const imposition::Placement& at : plan) {
        // Half 0 starts a new sheet side, so paper size, duplex and orientation are set before its
        // first page.
        if (perSideSetup && !debug && at.half == 0)
            SetUpSide(proc);
        std::string text;
        JobStep(proc, [&] { text = PageText(at.page); });
        // For numbered placements the status label shows the placement's status value, and events
        // are pumped so the label repaints during the job.
        if (at.numbered) {
            if (!debug)
                JobStep(proc, [&] { PrintPageNumber(at.footer, at.x, at.numberFront); });
            JobStep(proc, [&] { lblStatus->setText(QString::number(at.status)); });
            JobStep(proc, [&] { rt::Pump().ProcessEvents(); });
        }
        if (!debug)
            JobStep(proc, [&] { out.SetFontSize(static_cast<float>(printing::PlainNumber(Text(txtFontSize)))); });
        PageFormat f;
        JobStep(proc, [&] {
            f.Side = at.half;
            f.PageBox = 0;
            f.Text = text;
            // Text continues onto a following page for every real page except the last. Blank
            // slots past the end and page 0 get false.
            f.TextGoesOn = at.page >= 1 && at.page < pages_.Numberpages;
            f.Justify = printJustify_ ? -1 : 0;
            f.Indent = indented_ ? -1 : 0;
            // Style flags are read only for pages inside the style arrays. Blank slots keep
            // whatever PageFormat starts with.
            if (at.page >= 1 && at.page <= pages_.UBound()) {
                f.StartBold = pages_.BoldIndex[static_cast<size_t>(at.page)] ? -1 : 0;
                f.StartItalic = pages_.ItalicIndex[static_cast<size_t>(at.page)] ? -1 : 0;
                f.StartUnderline = pages_.UnderlineIndex[static_cast<size_t>(at.page)] ? -1 : 0;
            }
            f.LineWidth = printing::PrintGeometry::CmToTwips(MaxSentenceLengthInCM());
            f.LeftX = at.x;
            f.TopY = at.y;
            f.LineHeight = LineHeight();
            f.LinesPerPage = static_cast<int16_t>(LinesPerPage());
            f.ExtraLineSpacing = SentenceSpacing();
            f.SearchTerm.clear();
            // This copy is kept so that AddImage, called while OutputPage runs, can read the
            // page's TopY.
            currentPageFormat_ = f;
        });
        if (!debug) {
            JobStep(proc, [&] { pagePrinter_->OutputPage(f, out, cReindex_->WidthTables()); });
        } else {
            // The debug log gets the codes of the first four characters. For example, "Abcd" logs
            // "1st: 65 A 2nd: 98 b 3rd: 99 c 4th: 100 d". Text shorter than four characters, blank
            // pages included, raises error 5 inside the step, and nothing is logged for that page.
            JobStep(proc, [&] {
                if (text.size() < 4)
                    rt::Raise(5, "Invalid procedure call or argument");
                std::string line;
                const char* names[] = {"1st: ", " 2nd: ", " 3rd: ", " 4th: "};
                for (int k = 0; k < 4; ++k)
                    line += std::string(names[k]) + std::to_string(static_cast<unsigned char>(text[k])) + " " + text[k];
                DebugLog(line);
            });
        }
        if (at.endsSide) {
            if (!debug)
                JobStep(proc, [&] { device_->NewPage(); });
            else
                DebugLog("New Page");
        }
        JobStep(proc, [&] { rt::Pump().ProcessEvents(); });
    }
    // The page printer is released before the document ends, and is made again on the next run.
    JobStep(proc, [&] { pagePrinter_.reset(); });
    if (!debug)
        JobStep(proc, [&] { device_->EndDoc(); });
    else
        DebugLog("End Document");
    JobStep(proc, [&] { cSHAREDSubs::Instance().NormalMouse(); });
    JobStep(proc, [&] { rt::Pump().ProcessEvents(); });
}

// Prints a footer number centred under a page's text line. Back sides are moved down by the same
// back offset that HalfPositions gives back halves. Numbers above the last number to print are
// skipped only when hiding is on and that limit is above 0.
void frmPrintBook::PrintPageNumber(int32_t PageNumber, double TextLeft, bool FrontSide)
{
    auto step = [](auto&& body) { rt::Guard("PrintPageNumber", kModule, body); };
    if (hideHigherNumbers_ && lastPageNumToPrint_ > 0 && PageNumber > lastPageNumToPrint_)
        return;
    Surface& out = device_->Out();
    const std::string number = std::to_string(PageNumber);
    step([&] {
        out.SetFontSize(8);
        out.SetFontBold(false);
        out.SetFontItalic(false);
        out.SetFontUnderline(false);
    });
    double shift = 0;
    step([&] { shift = printing::PrintGeometry::CmToTwips(Lead(txtBackPageOffset) / 10); });
    step([&] {
        // The vertical place comes from the paper height, the footer field and the height of this
        // number at size 8.
        const printing::Point at = printing::FooterNumberPosition(
            geometry_->PaperHeightTwips(), printing::PlainNumber(Text(txtFooter)), 0, 0, 0, out.TextHeight(number),
            true, 0);
        out.SetCurrentY(at.y);
    });
    step([&] {
        // The number is centred within the text line. For example, a number 300 twips wide in a
        // 5000-twip line starting at 1000 lands at 1000 + 2350 = 3350.
        out.SetCurrentX((printing::PrintGeometry::CmToTwips(MaxSentenceLengthInCM()) - out.TextWidth(number)) / 2 +
                        TextLeft);
    });
    step([&] {
        if (!FrontSide)
            out.SetCurrentY(out.CurrentY() + shift);
    });
    // The number is drawn with a transparent background, and the background mode is set back to 2
    // after printing.
    step([&] {
        out.SetFontTransparent(true);
        cSharedPrinter::Instance().SetBkMode(out, 1);
    });
    step([&] { out.Print(number, true); });
    step([&] { cSharedPrinter::Instance().SetBkMode(out, 2); });
}

// Places picture ImageIndex on the page being output. Its position comes from the left border, the
// text width, the picture width, the line number, the line height and the current page's TopY.
// Afterwards the surface's current Y moves down by the picture's height.
void frmPrintBook::AddImage(int32_t PageIndex, int32_t ImageIndex, float LeftBorder, int32_t LineNumber)
{
    auto step = [](auto&& body) { rt::Guard("PagePrinter_AddImage", kModule, body); };
    const engine::PictureBox* box = nullptr;
    step([&] {
        box = engine::Host().Image(ImageIndex);
        if (!box)
            rt::Raise(91, "Object variable or With block variable not set");
    });
    if (!box)
        return;
    printing::Point at;
    step([&] {
        at = printing::PicturePosition(LeftBorder, MaxSentenceLengthInCM(), box->Width, LineNumber, LineHeight(),
                                       currentPageFormat_.TopY);
    });
    Surface& out = device_->Out();
    step([&] { pagePrinter_->PaintPictureBox(out, *box, static_cast<float>(at.x), static_cast<float>(at.y)); });
    step([&] { out.SetCurrentY(out.CurrentY() + box->Height); });
}
