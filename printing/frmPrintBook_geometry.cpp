// The dialog's measures of the printed page, the repagination of its copy of
// the book for the printer, the schematic sheet view and the page range.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/cSHAREDDelay.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Surface.h"
#include "platform/Variant.h"
#include "printing/PrintDevice.h"
#include "printing/SheetPicture.h"
#include "printing/SheetView.h"
#include "printing/frmPrintBook.h"

namespace {

// Module name given to every rt::Guard in this file, next to the procedure name, so a recorded
// failure tells where it happened.
const char* kModule = "frmPrintBook";

} // namespace

// These measures come from the shared PrintGeometry, and these wrappers only pass the call on.
void frmPrintBook::ReadPrinterValues() { geometry_->ReadPrinterValues(); }
double frmPrintBook::MaxSentenceLengthInCM() { return geometry_->MaxSentenceLengthInCM(); }
double frmPrintBook::LineHeight() { return geometry_->LineHeight(); }
double frmPrintBook::SentenceSpacing() { return geometry_->SentenceSpacing(); }

// Besides returning the count, it writes it into txtLinesPerPage, so every caller (Reindex, the
// sheet view) refreshes that field too.
int32_t frmPrintBook::LinesPerPage()
{
    const int32_t lines = geometry_->LinesPerPage();
    txtLinesPerPage->setText(QString::number(lines));
    return lines;
}

// Does nothing while repaginating or printing, or with no engine. Each step is guarded on its own,
// so a failing step is recorded and the later ones still run.
void frmPrintBook::Reindex()
{
    if (bReindexing_ || jobRunning_ || !cReindex_)
        return;
    auto step = [](auto&& body) { rt::Guard("Reindex", kModule, body); };
    bReindexing_ = true;
    // The flag is lowered when the engine returns, whatever happened in it.
    struct Lower {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{bReindexing_};
    // The printer's surface is set up in order (printer, paper, orientation, font size, font
    // name), and the width tables are built only after the font is set.
    Surface& out = device_->Out();
    step([&] { SelectSavedPrinter(); });
    step([&] {
        bool a4 = true;
        // If reading optA4 fails, a4 stays true and A4 is chosen.
        rt::Guard("Reindex", kModule, [&] { a4 = optA4->isChecked(); });
        if (a4)
            SetToA4();
        else if (optA5->isChecked())
            SetToA5();
        else
            SetToLetter();
    });
    // Orientation code 2 is landscape, 1 portrait.
    step([&] { device_->SetOrientation(optLandscape->isChecked() ? 2 : 1); });
    step([&] {
        // The parsed size goes to the surface, and the size the surface then reports is written
        // back to the field.
        out.SetFontSize(printing::PlainNumber(Text(txtFontSize)));
        SetText(txtFontSize, printing::NumberText(out.FontSize()));
    });
    step([&] { out.SetFontName(cp1252::FromQString(lblSelectedFont->text())); });
    step([&] {
        cReindex_->MakeWidthTables(out, cp1252::FromQString(lblSelectedFont->text()),
                                   static_cast<float>(printing::PlainNumber(Text(txtFontSize))));
    });
    double column = 0, lineHeight = 0;
    int32_t lines = 0;
    step([&] {
        // The table is emptied and starts at one page; if the engine call fails it stays at one
        // page.
        pages_ = PageTable();
        pages_.Numberpages = 1;
    });
    // The engine takes the column width in twips, converted here from centimetres.
    step([&] { column = printing::PrintGeometry::CmToTwips(MaxSentenceLengthInCM()); });
    step([&] { lines = LinesPerPage(); });
    step([&] { lineHeight = LineHeight(); });
    step([&] {
        // The engine reports progress through CurrentPage and its end through FinishedReindex.
        cReindex_->NewReindexFile(bookText_, false, pages_, indented_, 1, column, lines, lineHeight);
    });
}

// Shows the engine's position and pumps events so the dialog keeps repainting during repagination.
void frmPrintBook::CurrentPage(int32_t CurrentLoc)
{
    rt::Guard("cReindex_CurrentPage", kModule, [&] { lblStatus->setText(QString::number(CurrentLoc)); });
    rt::Guard("cReindex_CurrentPage", kModule, [&] { rt::Pump().ProcessEvents(); });
}

// The page range is fixed before the sheet view is redrawn; the flag is cleared last.
void frmPrintBook::FinishedReindex()
{
    auto step = [](auto&& body) { rt::Guard("cReindex_FinishedReindex", kModule, body); };
    step([&] { lblStatus->setText("Done"); });
    step([&] { rt::Pump().ProcessEvents(); });
    step([&] { DisplayPageRange(); });
    step([&] { DisplayPages(); });
    bReindexing_ = false;
}

// Both pictures get the same scale and block, computed from the margins, top, footer and the side
// shown.
void frmPrintBook::DisplayPages()
{
    auto step = [](auto&& body) { rt::Guard("DisplayPages", kModule, body); };
    step([&] {
        picLeft->Cls();
        picRight->Cls();
    });
    printing::SheetViewInput in;
    in.leftMargin = Text(txtLeftPageLM);
    in.rightMargin = Text(txtLeftPageRM);
    in.top = Text(txtTop);
    in.footer = Text(txtFooter);
    in.showingFront = showingFront_;
    const printing::SheetView v = printing::ComputeSheetView(*geometry_, in, [this] { return LinesPerPage(); });
    for (SheetPicture* pic : {picLeft, picRight}) {
        pic->SetScale(v.scaleWidth, v.scaleHeight);
        // Each block part is applied only when the view computed it.
        if (v.left) pic->SetBlockLeft(*v.left);
        if (v.width) pic->SetBlockWidth(*v.width);
        if (v.top) pic->SetBlockTop(*v.top);
        if (v.height) pic->SetBlockHeight(*v.height);
    }
    step([&] {
        // A missing paper-area height is raised as error 13 so the guard records it and the field
        // keeps its old text.
        if (!v.paHeight)
            rt::Raise(13, "Type mismatch");
        SetText(txtPAHeight, printing::NumberText(*v.paHeight));
    });
    step([&] {
        if (!v.paWidth)
            rt::Raise(13, "Type mismatch");
        SetText(txtPAWidth, printing::NumberText(*v.paWidth));
    });
    // Each picture is marked "1" for the front side and "2" for the back, centred under the block.
    const std::string mark = showingFront_ ? "1" : "2";
    for (SheetPicture* pic : {picLeft, picRight}) {
        double y = 0;
        // Picture height minus footer pixels minus one digit's height puts the mark just above the
        // footer.
        step([&] { y = pic->scaleHeight - v.footerPixels.value() - pic->TextHeight("1"); });
        step([&] {
            pic->PrintMark(pic->blockLeft + pic->blockWidth / 2, y, cp1252::FromQString(lblSelectedFont->text()), mark);
        });
    }
}

// Shows the page count and clamps the fields. A first page of 0 or less becomes 1, and a last page
// of 0 or above the count becomes the count: with 120 pages, "150" becomes "120" and "40" stays.
void frmPrintBook::DisplayPageRange()
{
    auto step = [](auto&& body) { rt::Guard("DisplayPageRange", kModule, body); };
    const int32_t n = pages_.Numberpages;
    step([&] { lblLastPage->setText(QString::number(n)); });
    step([&] {
        if (Lead(txtFirstPage) <= 0)
            txtFirstPage->setText("1");
    });
    step([&] {
        if (Lead(txtLastPage) == 0)
            txtLastPage->setText(QString::number(n));
    });
    step([&] {
        if (Lead(txtLastPage) > n)
            txtLastPage->setText(QString::number(n));
    });
    step([&] { lblStatus->setText(QString::number(n)); });
}
