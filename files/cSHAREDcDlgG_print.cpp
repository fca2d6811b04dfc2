// The print and page-setup calls: fill the dialog's record, show it, and carry
// the choice over to the runtime's printer.
#include <cmath>
#include <cstring>

#include "files/cSHAREDcDlgG.h"
#include "files/cSHAREDcDlgLog.h"
#include "files/cSHAREDcDlgMem.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/AppPaths.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"

namespace {

const char* const kModule = "clscDlgGC";

template <class F>
bool Step(const char* proc, F&& body)
{
    // Returns Guard's result; the print calls ignore it and rely on each step being guarded on its
    // own.
    return rt::Guard(dlglog::Proc(proc), kModule, std::forward<F>(body));
}

std::uint16_t Page16(std::int32_t page)
{
    // Both signed and unsigned 16-bit ranges are accepted, so -1 is stored as 65535 and the
    // default ToPage becomes 65535; anything outside raises an overflow.
    if (page < -32768 || page > 65535)
        rt::Raise(rt::errOverflow);
    return static_cast<std::uint16_t>(page);
}

// The text up to the first NUL, trailing blanks removed.
std::string CTrim(const unsigned char* bytes, size_t size)
{
    size_t n = 0;
    while (n < size && bytes[n] != 0)
        ++n;
    std::string s(reinterpret_cast<const char*>(bytes), n);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Copies the device mode out of its global block.
cdlg::DevModeRecord ReadDevMode(std::int32_t hDevMode)
{
    cSHAREDcDlgMem block;
    block.Handle(hDevMode);
    cdlg::DevModeRecord mode;
    if (const std::uintptr_t p = block.Pointer()) {
        // Copies no more than the record's size even from a larger block; a block with no pointer
        // leaves the record at its defaults.
        const int size = std::min<int>(block.Size(), cdlg::kDevModeBytes);
        mode = cdlg::DevModeFromBytes(reinterpret_cast<const unsigned char*>(p), size);
    }
    // The block was made for this call alone; nothing else frees it.
    block.FreeMemory();
    return mode;
}

std::int32_t RoundHalfEven(double v)
{
    // nearbyint rounds half to even under the default mode, so 2.5 gives 2 and 3.5 gives 4; the
    // negated range test also rejects NaN.
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        rt::Raise(rt::errOverflow);
    return static_cast<std::int32_t>(r);
}

} // namespace

bool cSHAREDcDlgG::VBPrintDlg(PrintArgs& a)
{
    bool confirmed = false;
    // Declared outside the steps so that each separate Step below fills or reads the same record.
    cdlg::PrintRecord r;
    Step("VBPrintDlg", [&] {
        Reset();
        // Unlike the other dialog calls, this one starts from the caller's flags, and the options
        // below only add bits.
        std::uint32_t f = static_cast<std::uint32_t>(a.flags);
        if (a.DisablePageNumbers)
            f |= cdlg::PD_NOPAGENUMS;
        if (a.DisablePrintToFile)
            f |= cdlg::PD_DISABLEPRINTTOFILE;
        if (a.DisableSelection)
            f |= cdlg::PD_NOSELECTION;
        if (a.PrintToFile)
            f |= cdlg::PD_PRINTTOFILE;
        if (!a.ShowPrintToFile)
            f |= cdlg::PD_HIDEPRINTTOFILE;
        if (a.PreventWarning)
            f |= cdlg::PD_NOWARNING;
        if (a.Collate)
            f |= cdlg::PD_COLLATE;
        // A device context is always requested so that hDC can be returned, and copies and
        // collation are taken from the device mode.
        f |= cdlg::PD_RETURNDC | cdlg::PD_USEDEVMODECOPIESANDCOLLATE;
        // PrintRange 1 asks for page numbers and 2 for the selection; any other value asks for
        // neither.
        if (a.PrintRange == 1)
            f |= cdlg::PD_PAGENUMS;
        else if (a.PrintRange == 2)
            f |= cdlg::PD_SELECTION;
        f &= ~static_cast<std::uint32_t>(cdlg::PD_ENABLEPRINTHOOK | cdlg::PD_ENABLEPRINTTEMPLATE |
                                         cdlg::PD_ENABLESETUPHOOK | cdlg::PD_ENABLESETUPTEMPLATE);
        r.hwndOwner = a.Owner;
        r.Flags = f;
    });
    // A page number outside 16 bits leaves its field at 0.
    Step("VBPrintDlg", [&] { r.nFromPage = Page16(a.FromPage); });
    Step("VBPrintDlg", [&] { r.nToPage = Page16(a.ToPage); });
    Step("VBPrintDlg", [&] {
        r.nMinPage = 1;
        // The stub reader offers every 16-bit page number.
        r.nMaxPage = rt::ProgramName() == "Quirelle_Stub" ? 0xFFFF : 0xFFF;
    });
    Step("VBPrintDlg", [&] {
        // Queued events are processed on each side of the dialog call.
        rt::Pump().ProcessEvents();
        SetResult(cdlg::PrintDlg(r));
        rt::Pump().ProcessEvents();
        eventSink_ = nullptr;
    });
    // Any return but 1 ends the call with the arguments as they were passed, and the printer is
    // not touched.
    if (apiReturn_ != 1)
        return false;
    confirmed = true;
    Step("VBPrintDlg", [&] {
        a.hDC = r.hDC;
        a.PrintRange = (r.Flags & cdlg::PD_PAGENUMS) ? 1 : (r.Flags & cdlg::PD_SELECTION) ? 2 : 0;
        // The page numbers come back through signed 16 bits, so 65535 returns as -1.
        a.FromPage = static_cast<std::int16_t>(r.nFromPage);
        a.ToPage = static_cast<std::int16_t>(r.nToPage);
        a.PrintToFile = (r.Flags & cdlg::PD_PRINTTOFILE) != 0;
        // The device mode is kept in devMode_, which DevMode reads later, and it supplies the
        // printer settings below.
        devMode_ = ReadDevMode(r.hDevMode);
        if (r.Flags & cdlg::PD_COLLATE) {
            a.Collate = true;
            a.Copies = static_cast<std::int16_t>(r.nCopies);
        } else {
            a.Collate = devMode_.dmCollate == 1;
            a.Copies = devMode_.dmCopies;
        }
    });
    // Without NewPrinter, the runtime printer keeps all its settings, the copy count included.
    if (!a.NewPrinter)
        return confirmed;
    Step("VBPrintDlg", [&] {
        // First comes an exact match ignoring case with blanks trimmed; failing that, the first
        // printer whose name starts with the dialog's name is taken, since the device-mode name
        // field has a fixed size and can be cut short.
        const std::string name = CTrim(devMode_.dmDeviceName, sizeof devMode_.dmDeviceName);
        const std::vector<rt::RuntimePrinter> printers = rt::Printers();
        const rt::RuntimePrinter* found = nullptr;
        for (const rt::RuntimePrinter& p : printers)
            if (cp1252::EqualsNoCase(rt::TrimBlanks(p.DeviceName), rt::TrimBlanks(name))) {
                found = &p;
                break;
            }
        if (!found)
            for (const rt::RuntimePrinter& p : printers)
                if (p.DeviceName.compare(0, name.size(), name) == 0) {
                    found = &p;
                    break;
                }
        if (found) {
            rt::RuntimePrinter chosen = *found;
            // The output file chosen in the dialog goes with the printer copy that becomes
            // current.
            chosen.OutputFile = r.OutputFile;
            rt::SetPrinter(chosen);
        }
    });
    // Fetched after the switch, so the settings go to whichever printer is now current; each
    // setting has its own Step, so one that raises does not stop the rest.
    rt::RuntimePrinter& printer = rt::Printer();
    Step("VBPrintDlg", [&] { printer.Copies(a.Copies); });
    Step("VBPrintDlg", [&] { printer.Orientation(devMode_.dmOrientation); });
    Step("VBPrintDlg", [&] { printer.PaperSize(devMode_.dmPaperSize); });
    Step("VBPrintDlg", [&] { printer.PrintQuality(devMode_.dmPrintQuality); });
    Step("VBPrintDlg", [&] { printer.Duplex(devMode_.dmDuplex); });
    return confirmed;
}

bool cSHAREDcDlgG::VBPageSetupDlg2(PageSetupArgs2& a)
{
    bool confirmed = false;
    Step("VBPageSetupDlg2", [&] {
        Reset();
        cdlg::PageSetupRecord r;
        std::uint32_t f = 0;
        if (a.DisableMargins)
            f |= cdlg::PSD_DISABLEMARGINS;
        if (a.DisableOrientation)
            f |= cdlg::PSD_DISABLEORIENTATION;
        if (a.DisablePaper)
            f |= cdlg::PSD_DISABLEPAPER;
        if (a.DisablePrinter)
            f |= cdlg::PSD_DISABLEPRINTER;
        // Inches are sent in thousandths and millimetres in hundredths: a 0.75-inch margin becomes
        // 750, and a 12.5 mm margin becomes 1250.
        double scale = 100.0;
        if (a.Units == 0) {
            f |= cdlg::PSD_INTHOUSANDTHSOFINCHES;
            scale = 1000.0;
        } else {
            f |= cdlg::PSD_INHUNDREDTHSOFMILLIMETERS;
        }
        r.hwndOwner = a.Owner;
        r.Flags = f;
        r.rtMargin = {RoundHalfEven(a.LeftMargin * scale), RoundHalfEven(a.TopMargin * scale),
                      RoundHalfEven(a.RightMargin * scale), RoundHalfEven(a.BottomMargin * scale)};
        r.rtMinMargin = {RoundHalfEven(a.MinLeftMargin * scale), RoundHalfEven(a.MinTopMargin * scale),
                         RoundHalfEven(a.MinRightMargin * scale), RoundHalfEven(a.MinBottomMargin * scale)};
        // This call does not go through SetResult, so after Reset APIReturn stays 0 and
        // ExtendedError stays 0.
        const int result = cdlg::PageSetupDlg(r);
        eventSink_ = nullptr;
        // Zero means not confirmed and leaves every field as passed; any other return counts as
        // confirmed.
        if (result == 0)
            return;
        confirmed = true;
        // Dividing by the same scale returns the values in the caller's units, so 750 thousandths
        // comes back as 0.75.
        a.LeftMargin = static_cast<float>(r.rtMargin.left / scale);
        a.TopMargin = static_cast<float>(r.rtMargin.top / scale);
        a.RightMargin = static_cast<float>(r.rtMargin.right / scale);
        a.BottomMargin = static_cast<float>(r.rtMargin.bottom / scale);
        a.MinLeftMargin = static_cast<float>(r.rtMinMargin.left / scale);
        a.MinTopMargin = static_cast<float>(r.rtMinMargin.top / scale);
        a.MinRightMargin = static_cast<float>(r.rtMinMargin.right / scale);
        a.MinBottomMargin = static_cast<float>(r.rtMinMargin.bottom / scale);
        const cdlg::DevModeRecord mode = ReadDevMode(r.hDevMode);
        a.PaperSize = mode.dmPaperSize;
        a.Orientation = mode.dmOrientation;
        a.PrintQuality = mode.dmPrintQuality;
        // Without a printer object, the settings are only reported through the fields.
        if (a.ThisPrinter) {
            a.ThisPrinter->Copies(mode.dmCopies);
            a.ThisPrinter->Orientation(mode.dmOrientation);
            a.ThisPrinter->PaperSize(mode.dmPaperSize);
            a.ThisPrinter->PrintQuality(mode.dmPrintQuality);
        }
    });
    // Cleared again outside the step, in case the body raised before reaching its own clearing.
    eventSink_ = nullptr;
    return confirmed;
}

bool cSHAREDcDlgG::VBPageSetupDlg(PageSetupArgs& a)
{
    bool confirmed = false;
    Step("VBPageSetupDlg", [&] {
        // Runs the float version on a copy and rounds back. Integers pass through float exactly up
        // to 2^24, so a margin the dialog left alone returns as passed.
        PageSetupArgs2 b;
        b.Owner = a.Owner;
        b.DisableMargins = a.DisableMargins;
        b.DisableOrientation = a.DisableOrientation;
        b.DisablePaper = a.DisablePaper;
        b.DisablePrinter = a.DisablePrinter;
        b.LeftMargin = static_cast<float>(a.LeftMargin);
        b.MinLeftMargin = static_cast<float>(a.MinLeftMargin);
        b.RightMargin = static_cast<float>(a.RightMargin);
        b.MinRightMargin = static_cast<float>(a.MinRightMargin);
        b.TopMargin = static_cast<float>(a.TopMargin);
        b.MinTopMargin = static_cast<float>(a.MinTopMargin);
        b.BottomMargin = static_cast<float>(a.BottomMargin);
        b.MinBottomMargin = static_cast<float>(a.MinBottomMargin);
        b.PaperSize = a.PaperSize;
        b.Orientation = a.Orientation;
        b.PrintQuality = a.PrintQuality;
        b.Units = a.Units;
        b.ThisPrinter = a.ThisPrinter;
        b.flags = a.flags;
        confirmed = VBPageSetupDlg2(b);
        // Every field is written back even when the dialog was not confirmed, in which case the
        // copy still holds the values passed in.
        a.LeftMargin = RoundHalfEven(b.LeftMargin);
        a.MinLeftMargin = RoundHalfEven(b.MinLeftMargin);
        a.RightMargin = RoundHalfEven(b.RightMargin);
        a.MinRightMargin = RoundHalfEven(b.MinRightMargin);
        a.TopMargin = RoundHalfEven(b.TopMargin);
        a.MinTopMargin = RoundHalfEven(b.MinTopMargin);
        a.BottomMargin = RoundHalfEven(b.BottomMargin);
        a.MinBottomMargin = RoundHalfEven(b.MinBottomMargin);
        a.PaperSize = b.PaperSize;
        a.Orientation = b.Orientation;
        a.PrintQuality = b.PrintQuality;
    });
    return confirmed;
}
