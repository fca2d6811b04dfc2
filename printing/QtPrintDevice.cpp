// The system's printer through QPrinter. The settings live on the runtime's
// current printer (files/RuntimePrinter), so a printer chosen in the dialog
// stays the program's printer. A QPrinter is made from those settings when
// they change between jobs; the surface that measures and draws on it keeps
// its font across such changes.
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "files/RuntimePrinter.h"
#include "platform/Cp1252.h"
#include "platform/Interaction.h"
#include "platform/SurfacePrinter.h"
#include "printing/PrintDevice.h"

namespace {

// An empty device name counts as the PDF writer, as does the runtime's named PDF printer.
bool IsPdf(const rt::RuntimePrinter& p) { return p.DeviceName.empty() || p.DeviceName == rt::kPdfPrinterName; }

// A surface in front of the printer's own: forwards everything, begins the
// document and any sheets asked for before drawing, and keeps the font state
// to give it to the next printer's surface.
class SheetSurface : public Surface {
public:
    // Called before anything visible is drawn; the device sets it to its Draw so that pending
    // sheets start first.
    std::function<void()> beforeDrawing;
    // The printer surface everything is forwarded to; Rebuild replaces it through Attach, and the
    // device owns it, not this surface.
    SurfacePrinter* inner = nullptr;

    // Gives a new printer surface the font and colours kept here, so a rebuild between jobs keeps
    // what the job last set.
    void Attach(SurfacePrinter* s)
    {
        inner = s;
        inner->SetFontName(name_);
        inner->SetFontSize(size_);
        inner->SetFontBold(bold_);
        inner->SetFontItalic(italic_);
        inner->SetFontUnderline(underline_);
        inner->SetFontTransparent(transparent_);
        inner->SetForeColor(fore_);
        inner->SetBackColor(back_);
    }

    // A setting that changes nothing keeps the printer's measures of the font.
    void SetFontName(const std::string& n) override
    {
        if (n != name_) { name_ = n; inner->SetFontName(n); }
    }
    std::string FontName() const override { return name_; }
    void SetFontSize(double p) override
    {
        if (p != size_) { size_ = p; inner->SetFontSize(p); }
    }
    double FontSize() const override { return size_; }
    void SetFontBold(bool on) override
    {
        if (on != bold_) { bold_ = on; inner->SetFontBold(on); }
    }
    bool FontBold() const override { return bold_; }
    void SetFontItalic(bool on) override
    {
        if (on != italic_) { italic_ = on; inner->SetFontItalic(on); }
    }
    bool FontItalic() const override { return italic_; }
    void SetFontUnderline(bool on) override
    {
        if (on != underline_) { underline_ = on; inner->SetFontUnderline(on); }
    }
    bool FontUnderline() const override { return underline_; }
    double TextWidth(const std::string& t) override { return inner->TextWidth(t); }
    double TextHeight(const std::string& t) override { return inner->TextHeight(t); }
    double CurrentX() const override { return inner->CurrentX(); }
    void SetCurrentX(double x) override { inner->SetCurrentX(x); }
    double CurrentY() const override { return inner->CurrentY(); }
    void SetCurrentY(double y) override { inner->SetCurrentY(y); }
    uint32_t ForeColor() const override { return fore_; }
    void SetForeColor(uint32_t c) override { fore_ = c; inner->SetForeColor(c); }
    uint32_t BackColor() const override { return back_; }
    void SetBackColor(uint32_t c) override { back_ = c; inner->SetBackColor(c); }
    void SetFontTransparent(bool on) override { transparent_ = on; inner->SetFontTransparent(on); }
    bool FontTransparent() const override { return transparent_; }
    void SetBkMode(int mode) override { transparent_ = mode == 1; inner->SetBkMode(mode); }
    // Only non-empty text begins pending sheets, so a bare line end after NewPage does not yet
    // start the new sheet.
    void Print(const std::string& text, bool endLine) override
    {
        if (!text.empty())
            beforeDrawing();
        inner->Print(text, endLine);
    }
    void Line(double x1, double y1, double x2, double y2, uint32_t c) override
    {
        beforeDrawing();
        inner->Line(x1, y1, x2, y2, c);
    }
    void FillRect(double x, double y, double w, double h, uint32_t c) override
    {
        beforeDrawing();
        inner->FillRect(x, y, w, h, c);
    }
    void Cls() override
    {
        beforeDrawing();
        inner->Cls();
    }
    void PaintPicture(const QImage& picture, double x, double y, double w, double h) override
    {
        beforeDrawing();
        inner->PaintPicture(picture, x, y, w, h);
    }
    double ScaleWidth() const override { return inner->ScaleWidth(); }
    double ScaleHeight() const override { return inner->ScaleHeight(); }
    bool IsPictureBox() const override { return false; }

private:
    // Font state starts as 10-point Times New Roman, black on white, transparent; Attach copies it
    // onto the first printer surface.
    std::string name_ = "Times New Roman";
    double size_ = 10;
    bool bold_ = false, italic_ = false, underline_ = false, transparent_ = true;
    uint32_t fore_ = 0, back_ = 0xFFFFFF;
};

class QtPrintDevice : public PrintDevice {
public:
    QtPrintDevice()
    {
        // The drawing hook is set once; Rebuild then makes the first QPrinter and its surface from
        // the runtime printer's settings.
        surface_.beforeDrawing = [this] { Draw(); };
        Rebuild();
    }

    std::string DeviceName() const override { return rt::Printer().DeviceName; }
    int Orientation() const override { return rt::Printer().Orientation(); }
    void SetOrientation(int value) override { rt::Printer().Orientation(value); }
    int PaperSize() const override { return rt::Printer().PaperSize(); }
    void SetPaperSize(int value) override { rt::Printer().PaperSize(value); }
    int Duplex() const override { return rt::Printer().Duplex(); }
    // Value 1 means one side; 2 and 3 are checked against the device's long-side and short-side
    // modes in DeviceDoes.
    void SetDuplex(int value) override
    {
        rt::RuntimePrinter& p = rt::Printer();
        p.Duplex(value);
        // The device keeps only what it can do: the PDF writer has one side.
        if (value != 1 && (IsPdf(p) || !DeviceDoes(p, value)))
            p.Duplex(1);
    }
    int Copies() const override { return rt::Printer().Copies(); }
    void SetCopies(int value) override { rt::Printer().Copies(value); }

    // Paper size in twips from the layout's full rectangle: 210 mm gives 210 / 25.4 * 1440, about
    // 11906.
    double Width() const override { return Layout().fullRect(QPageLayout::Millimeter).width() / 25.4 * 1440; }
    double Height() const override { return Layout().fullRect(QPageLayout::Millimeter).height() / 25.4 * 1440; }
    double PrintableWidthPixels() const override { return Current().pageRect(QPrinter::DevicePixel).width(); }
    double PrintableWidthCm() const override { return Current().pageRect(QPrinter::Millimeter).width() / 10; }
    double PrintableWidthTwips() const override
    {
        return Current().pageRect(QPrinter::Millimeter).width() / 25.4 * 1440;
    }

    // Calling Current first brings the QPrinter up to date before the caller measures or draws
    // through the forwarding surface.
    Surface& Out() override
    {
        Current();
        return surface_;
    }

    bool BeginJob() override
    {
        const rt::RuntimePrinter& p = rt::Printer();
        jobFile_.clear();
        // Only a PDF job with no output file asks for one; cancelling, or a dialog that returns no
        // file, returns false and begins no job.
        if (IsPdf(p) && p.OutputFile.empty()) {
            rt::FileDialogRequest request;
            request.title = "Print to File";
            request.filter = "PDF files (*.pdf)|*.pdf";
            request.defaultExt = "pdf";
            request.overwritePrompt = true;
            const rt::FileDialogResult r = rt::Interaction().SaveFile(request);
            if (!r.accepted || r.files.empty())
                return false;
            // The chosen file lives only for this job: it is part of the key, and EndDoc clears
            // it.
            jobFile_ = r.files.front();
        }
        // Rebuilt before inJob_ is set so that the job's QPrinter writes to jobFile_; while inJob_
        // holds, Current never rebuilds, which keeps the printer the job draws on.
        Rebuild();
        inJob_ = true;
        requested_ = 0;
        drawn_ = -1;
        return true;
    }

    // Only counts the request; Draw turns pending requests into sheets when something is next
    // drawn, so trailing NewPage calls leave no blank sheet.
    void NewPage() override { ++requested_; }

    void EndDoc() override
    {
        // Ends the printer surface's document, then drops the job's file and builds a fresh
        // QPrinter from the current settings for later measures.
        printerSurface_->End();
        inJob_ = false;
        jobFile_.clear();
        Rebuild();
    }

private:
    // Asks the system printer of that name for its duplex modes: 2 maps to long side, every other
    // value to short side.
    static bool DeviceDoes(const rt::RuntimePrinter& p, int value)
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(cp1252::ToQString(p.DeviceName));
        const QPrinter::DuplexMode mode = value == 2 ? QPrinter::DuplexLongSide : QPrinter::DuplexShortSide;
        return info.supportedDuplexModes().contains(mode);
    }

    // The sheets asked for so far begin before anything is drawn; the print
    // position the job has just set stays.
    void Draw()
    {
        // The first drawing of a job starts counting at 0, because the first sheet is the one the
        // printer begins with.
        if (drawn_ < 0)
            drawn_ = 0;
        if (drawn_ >= requested_)
            return;
        // E.g. requested_ 2 with drawn_ 0 starts two sheets, and the x and y saved here are then
        // put back.
        const double x = printerSurface_->CurrentX();
        const double y = printerSurface_->CurrentY();
        while (drawn_ < requested_) {
            printerSurface_->NewPage();
            ++drawn_;
        }
        printerSurface_->SetCurrentX(x);
        printerSurface_->SetCurrentY(y);
    }

    // The printer as the settings now stand (not within a job).
    QPrinter& Current() const
    {
        // Outside a job, the printer is rebuilt whenever the settings key differs from the one it
        // was built with; the const_cast lets a const reader do that refresh.
        if (!inJob_ && Key() != key_)
            const_cast<QtPrintDevice*>(this)->Rebuild();
        return *printer_;
    }

    QPageLayout Layout() const { return Current().pageLayout(); }

    // Joins every setting that shapes the QPrinter, plus the job file, with "|" so that a change
    // to any of them gives a different key.
    std::string Key() const
    {
        const rt::RuntimePrinter& p = rt::Printer();
        return p.DeviceName + "|" + p.OutputFile + "|" + std::to_string(p.Orientation()) + "|" +
               std::to_string(p.PaperSize()) + "|" + std::to_string(p.Duplex()) + "|" + std::to_string(p.Copies()) +
               "|" + jobFile_;
    }

    void Rebuild()
    {
        rt::RuntimePrinter p = rt::Printer();
        if (!jobFile_.empty())
            p.OutputFile = jobFile_;
        auto printer = p.MakeQPrinter();
        // A PDF sheet has no unprintable edge: its coordinates start at the paper's corner.
        if (IsPdf(rt::Printer()))
            printer->setFullPage(true);
        // The new surface gets the kept font state first; assigning printerSurface_ before
        // printer_ destroys the old surface while its QPrinter still exists.
        auto surface = std::make_unique<SurfacePrinter>(*printer);
        surface_.Attach(surface.get());
        printerSurface_ = std::move(surface);
        printer_ = std::move(printer);
        key_ = Key();
    }

    // Declared before printerSurface_, so on destruction the surface goes first, then the printer
    // it draws on.
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<SurfacePrinter> printerSurface_;
    SheetSurface surface_;
    std::string key_;
    std::string jobFile_;
    bool inJob_ = false;
    int requested_ = 0;
    int drawn_ = -1;
};

} // namespace

std::unique_ptr<PrintDevice> MakeQtPrintDevice() { return std::make_unique<QtPrintDevice>(); }
