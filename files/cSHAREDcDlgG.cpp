/*
 * Wraps the system common dialogs (open, save-as, colour, font) for callers that pass one argument
 * record per call. Every call runs its body through Step, which hands it to rt::Guard under the
 * call's name. Most dialog calls clear the stored outcome with Reset, build a platform record from
 * the arguments, show the dialog and store its return through SetResult. When that return is 1,
 * the dialog's choices are written back into the same argument record; otherwise the outputs are
 * blanked. Open and save-as share FillFileRecord, ConvertFilter and FilterLookup, and both colour
 * calls share one lazily filled table of sixteen custom colours.
 */
#include "files/cSHAREDcDlgG.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QScreen>

#include "files/cSHAREDcDlg.h"
#include "files/cSHAREDcDlgLog.h"
#include "files/SystemColours.h"
#include "platform/Guard.h"

namespace {

// The same module name the print and page-setup calls use, so failures from both files are logged
// under one module.
const char* const kModule = "clscDlgGC";

// Character length of both name buffers for a single-file open or a save-as; a multiselect open
// uses the larger size below so its reply fits.
constexpr std::int32_t kSingleBuffer = 260;
constexpr std::int32_t kMultiBuffer = 8192;

template <class F>
void Step(const char* proc, F&& body)
{
    // Each public call runs its body through here, so rt::Guard sees the logged procedure name and
    // this module for any error raised inside.
    rt::Guard(dlglog::Proc(proc), kModule, std::forward<F>(body));
}

// The screen's twips per pixel, vertically (a twip is 1/1440 inch).
double TwipsPerPixelY()
{
    // 96 dots per inch is the fallback when there is no application object or primary screen; with
    // it the result is 1440 / 96 = 15.
    double dpi = 96.0;
    if (QGuiApplication::instance()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
    }
    // A density that is not positive also falls back to 15 twips per pixel, which keeps the
    // division from going wrong.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

} // namespace

void StdFont::Size(double points)
{
    // Points are kept as an integer count of ten-thousandths, so 8.25 becomes 82500; nearbyint
    // rounds under the current rounding mode, which is half to even by default.
    const double scaled = std::nearbyint(points * 10000.0);
    // NaN, infinity, or a value too large for a 64-bit integer raises an overflow instead of being
    // converted.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18)
        rt::Raise(rt::errOverflow);
    size_ = static_cast<std::int64_t>(scaled);
}

cSHAREDcDlgG::cSHAREDcDlgG() = default;

void cSHAREDcDlgG::Reset()
{
    // Most dialog calls run this first, so the getters never report a previous call's outcome.
    apiReturn_ = 0;
    extendedError_ = 0;
}

void cSHAREDcDlgG::SetResult(int result)
{
    apiReturn_ = result;
    // Returns 0 and 1 leave extendedError_ as Reset left it, and any other return fetches the
    // platform's extended error code, so ExtendedError only carries news after such a return.
    if (result != 0 && result != 1)
        extendedError_ = static_cast<std::int32_t>(cdlg::ExtendedError());
}

bool cSHAREDcDlgG::FillBuffer(std::string& buffer, const std::string& text, std::int32_t length,
                              const char* proc)
{
    // The buffer is always exactly length characters and all NUL before the copy, so the copied
    // text is followed by NULs up to length.
    buffer.assign(static_cast<size_t>(length), '\0');
    bool ok = true;
    Step(proc, [&] {
        // A name longer than the buffer is refused: the dialog then proposes nothing.
        if (text.size() > static_cast<size_t>(length)) {
            // ok is cleared before the raise because the raise ends the body before the copy,
            // leaving the buffer all NULs.
            ok = false;
            rt::Raise(rt::errInvalidCall);
        }
        std::copy(text.begin(), text.end(), buffer.begin());
    });
    return ok;
}

std::string cSHAREDcDlgG::ConvertFilter(const std::string& filter)
{
    // Each '|' or ':' becomes a NUL and two NULs end the list: "Text|*.txt" becomes
    // "Text\0*.txt\0\0", and a colon inside a description or pattern is split the same way.
    std::string list;
    list.reserve(filter.size() + 2);
    for (char c : filter)
        list += (c == '|' || c == ':') ? '\0' : c;
    list += std::string(2, '\0');
    return list;
}

std::string cSHAREDcDlgG::FilterLookup(const std::string& list, std::int32_t n)
{
    std::string result;
    Step("FilterLookup", [&] {
        // Walk one round of the list: each entry runs from the start to the NUL
        // after the next one; with no second NUL the walk starts over at the top.
        std::vector<std::string> round;
        // wraps is only set right after an entry is pushed, so the modulo below never divides by
        // zero.
        bool wraps = false;
        size_t start = 0;
        while (!list.empty()) {
            // A list with no NUL at all leaves the round empty, and the result is then an empty
            // string.
            const size_t first = list.find('\0', start);
            if (first == std::string::npos)
                break;
            const size_t second = list.find('\0', first + 1);
            if (second == std::string::npos) {
                round.push_back(list.substr(start));
                wraps = true;
                break;
            }
            // An entry keeps its inner NUL: for "A\0a\0B\0b\0\0", entry 1 is "A\0a" and entry 2 is
            // "B\0b", description and pattern together.
            round.push_back(list.substr(start, second - start));
            start = second + 1;
        }
        // An index below 1 counts as 1; past the round, a list that wraps repeats.
        const size_t index = static_cast<size_t>(std::max<std::int32_t>(n, 1) - 1);
        if (index < round.size())
            result = round[index];
        else if (wraps)
            result = round[index % round.size()];
    });
    return result;
}

std::string cSHAREDcDlgG::StrZToStr(const std::string& s)
{
    // Cuts a fixed-size buffer back to its text at the first NUL; a string with no NUL is returned
    // whole.
    const size_t nul = s.find('\0');
    return nul == std::string::npos ? s : s.substr(0, nul);
}

void cSHAREDcDlgG::FillFileRecord(cdlg::OpenFileRecord& r, std::uint32_t f, const FileArgs& a, std::int32_t length,
                                  const char* proc)
{
    // The hook bit is always cleared, whatever the caller's f holds.
    f &= ~static_cast<std::uint32_t>(cdlg::OFN_ENABLEHOOK);
    // The caller's flags are read only for the template bit, and that bit counts only with a
    // positive instance handle; DropTemplate zeroes both so the plain calls never take this
    // branch.
    if ((a.flags & cdlg::OFN_ENABLETEMPLATE) && a.hInstance > 0) {
        f |= cdlg::OFN_ENABLETEMPLATE;
        r.hInstance = a.hInstance;
        r.lpTemplateName = a.TemplateName;
    }
    // With no owner, the record keeps its own default owner.
    if (a.Owner)
        r.hwndOwner = a.Owner;
    r.lpstrInitialDir = a.InitDir;
    r.lpstrTitle = a.DlgTitle;
    r.lpstrDefExt = a.DefaultExt;
    r.lpstrFilter = ConvertFilter(a.Filter);
    r.nFilterIndex = a.FilterIndex;
    FillBuffer(r.lpstrFile, a.Filename, length, proc);
    FillBuffer(r.lpstrFileTitle, a.FileTitle, length, proc);
    // These maxima must equal the buffer lengths just filled, since they tell the dialog how far
    // it may write.
    r.nMaxFile = length;
    r.nMaxFileTitle = length;
    r.Flags = f;
}

bool cSHAREDcDlgG::VBGetOpenFileName2(OpenArgs& a)
{
    bool confirmed = false;
    Step("VBGetOpenFileName2", [&] {
        Reset();
        cdlg::OpenFileRecord r;
        std::uint32_t f = 0;
        if (a.FileMustExist)
            f |= cdlg::OFN_FILEMUSTEXIST;
        // Multiselect also needs the explorer style and gets the larger buffer for its longer
        // reply.
        if (a.Multiselect)
            f |= cdlg::OFN_ALLOWMULTISELECT | cdlg::OFN_EXPLORER;
        if (a.ReadOnly)
            f |= cdlg::OFN_READONLY;
        if (a.HideReadOnly)
            f |= cdlg::OFN_HIDEREADONLY;
        FillFileRecord(r, f, a, a.Multiselect ? kMultiBuffer : kSingleBuffer, "VBGetOpenFileName2");

        SetResult(cdlg::GetOpenFileName(r));
        // No sink is kept past the dialog, so DialogHook ignores any message that arrives after
        // the call.
        eventSink_ = nullptr;
        if (apiReturn_ == 1) {
            confirmed = true;
            // A multiselect reply keeps the whole buffer, NULs and trailing padding included; a
            // single name is cut at its first NUL.
            a.Filename = a.Multiselect ? r.lpstrFile : StrZToStr(r.lpstrFile);
            if (!a.Multiselect)
                a.FileTitle = StrZToStr(r.lpstrFileTitle);
            a.flags = static_cast<std::int32_t>(r.Flags);
            a.FilterIndex = r.nFilterIndex;
            // The record's filter is the converted list, so Filter comes back as the chosen entry
            // with its inner NUL, not in the caller's '|' form.
            a.Filter = FilterLookup(r.lpstrFilter, r.nFilterIndex);
            // ReadOnly is only ever set here, never cleared, so a caller that passed true still
            // reads true afterwards.
            if (r.Flags & cdlg::OFN_READONLY)
                a.ReadOnly = true;
        } else {
            a.Filename.clear();
            a.FileTitle.clear();
            a.flags = 0;
            // A refused or failed open reports filter index -1, where the save-as call reports 0.
            a.FilterIndex = -1;
            a.Filter.clear();
        }
    });
    return confirmed;
}

void cSHAREDcDlgG::DropTemplate(FileArgs& a)
{
    a.flags &= ~static_cast<std::int32_t>(cdlg::OFN_ENABLETEMPLATE);
    a.hInstance = 0;
    a.TemplateName = 0;
}

bool cSHAREDcDlgG::VBGetOpenFileName(OpenArgs& a)
{
    bool confirmed = false;
    Step("VBGetOpenFileName", [&] {
        // Dropping the template is the only difference from the numbered-2 call it then runs.
        DropTemplate(a);
        confirmed = VBGetOpenFileName2(a);
    });
    return confirmed;
}

bool cSHAREDcDlgG::VBGetSaveFileName2(SaveArgs& a)
{
    bool confirmed = false;
    Step("VBGetSaveFileName2", [&] {
        Reset();
        cdlg::OpenFileRecord r;
        // Save-as always hides the read-only box and never asks for multiselect, so both name
        // buffers use the single size.
        std::uint32_t f = cdlg::OFN_HIDEREADONLY;
        if (a.OverwritePrompt)
            f |= cdlg::OFN_OVERWRITEPROMPT;
        FillFileRecord(r, f, a, kSingleBuffer, "VBGetSaveFileName2");

        SetResult(cdlg::GetSaveFileName(r));
        eventSink_ = nullptr;
        if (apiReturn_ == 1) {
            confirmed = true;
            a.Filename = StrZToStr(r.lpstrFile);
            a.FileTitle = StrZToStr(r.lpstrFileTitle);
            a.flags = static_cast<std::int32_t>(r.Flags);
            a.FilterIndex = r.nFilterIndex;
            a.Filter = FilterLookup(r.lpstrFilter, r.nFilterIndex);
        } else {
            a.Filename.clear();
            a.FileTitle.clear();
            a.flags = 0;
            a.FilterIndex = 0;
            a.Filter.clear();
        }
    });
    return confirmed;
}

bool cSHAREDcDlgG::VBGetSaveFileName(SaveArgs& a)
{
    bool confirmed = false;
    Step("VBGetSaveFileName", [&] {
        DropTemplate(a);
        confirmed = VBGetSaveFileName2(a);
    });
    return confirmed;
}

std::string cSHAREDcDlgG::VBGetFileTitle(const std::string& sFIle)
{
    std::string result;
    Step("VBGetFileTitle", [&] {
        std::string buffer(kSingleBuffer, '\0');
        // The name is cut at its first NUL before it is passed, and any nonzero return leaves the
        // result empty.
        if (cdlg::GetFileTitle(StrZToStr(sFIle), buffer, kSingleBuffer) != 0)
            return;
        result = StrZToStr(buffer);
    });
    return result;
}

void cSHAREDcDlgG::InitCustomColors()
{
    // Fills all 16 slots from the system colour table by index, once; the ready flag keeps later
    // calls from overwriting colours set through CustomColor or the dialog.
    for (int i = 0; i < 16; ++i)
        customColors_[i] = SystemColours::Rgb(i);
    customColorsReady_ = true;
}

std::int32_t cSHAREDcDlgG::CustomColor(std::int16_t i)
{
    std::int32_t value = 0;
    // The logged name depends on dlglog::Older(); the table is filled before the read, so an
    // untouched slot reports its system colour, and an index outside 0 to 15 gives -1.
    Step(dlglog::Older() ? "get customcolor" : "CustomColor", [&] {
        if (!customColorsReady_)
            InitCustomColors();
        value = (i < 0 || i > 15) ? -1 : customColors_[i];
    });
    return value;
}

void cSHAREDcDlgG::CustomColor(std::int16_t i, std::int32_t iValue)
{
    Step(dlglog::Older() ? "let customcolor" : "CustomColor", [&] {
        if (!customColorsReady_)
            InitCustomColors();
        // An index outside 0 to 15 is ignored without raising an error.
        if (i >= 0 && i <= 15)
            customColors_[i] = iValue;
    });
}

bool cSHAREDcDlgG::VBChooseColor(ColorArgs& a)
{
    bool confirmed = false;
    Step("VBChooseColor", [&] {
        cdlg::ColorRecord r;
        if (a.Owner)
            r.hwndOwner = a.Owner;
        r.rgbResult = a.Color;
        // CC_RGBINIT makes the dialog start at a.Color; solid colours only are offered when
        // AnyColor is false.
        std::uint32_t f = a.AnyColor ? cdlg::CC_ANYCOLOR : cdlg::CC_SOLIDCOLOR;
        f |= cdlg::CC_RGBINIT;
        if (a.FullOpen)
            f |= cdlg::CC_FULLOPEN;
        if (a.DisableFullOpen)
            f |= cdlg::CC_PREVENTFULLOPEN;
        f &= ~static_cast<std::uint32_t>(cdlg::CC_ENABLEHOOK | cdlg::CC_ENABLETEMPLATE);
        r.Flags = f;
        if (!customColorsReady_)
            InitCustomColors();
        // The record points at the member array itself, so whatever the dialog writes there is
        // what CustomColor returns afterwards.
        r.lpCustColors = customColors_;

        SetResult(cdlg::ChooseColor(r));
        eventSink_ = nullptr;
        if (apiReturn_ == 1) {
            confirmed = true;
            a.Color = r.rgbResult;
        } else {
            // -1 marks no choice, since 0 is itself a valid colour.
            a.Color = -1;
        }
    });
    return confirmed;
}

bool cSHAREDcDlgG::VBChooseFont(FontArgs& a)
{
    bool confirmed = false;
    Step("VBChooseFont", [&] {
        Reset();
        // The font object is required; without it the call raises before any dialog is shown.
        if (!a.CurFont)
            rt::Raise(rt::errObjectNotSet);
        // -1 means no device context was given, and it becomes 0, or the printer's context when
        // printer fonts were asked for. Any other value is taken as a printer context and forces
        // printer fonts.
        if (a.PrinterDC == -1) {
            a.PrinterDC = 0;
            if (a.flags & cdlg::CF_PRINTERFONTS)
                a.PrinterDC = cdlg::PrinterDeviceContext();
        } else {
            a.flags |= cdlg::CF_PRINTERFONTS;
        }
        if (!(a.flags & cdlg::CF_PRINTERFONTS))
            a.flags |= cdlg::CF_SCREENFONTS;
        // A nonzero colour turns on effects and any nonzero size bound turns on size limits, so
        // the defaults of 0 ask for neither.
        if (a.Color != 0)
            a.flags |= cdlg::CF_EFFECTS;
        if (a.MinSize != 0 || a.MaxSize != 0)
            a.flags |= cdlg::CF_LIMITSIZE;
        a.flags |= cdlg::CF_INITTOLOGFONTSTRUCT;
        a.flags &= ~static_cast<std::int32_t>(cdlg::CF_ENABLEHOOK | cdlg::CF_ENABLETEMPLATE | cdlg::CF_APPLY);

        StdFont& font = *a.CurFont;
        cdlg::LogFontRecord lf;
        // Points to pixels, negated as the log-font height: 8.25 points × 20 = 165 twips, and 165
        // / 15 twips per pixel at 96 dpi gives 11, so lfHeight is -11.
        lf.lfHeight = static_cast<std::int32_t>(-std::nearbyint(font.Size() * 20.0 / TwipsPerPixelY()));
        lf.lfWeight = font.Weight;
        lf.lfItalic = font.Italic ? 1 : 0;
        lf.lfUnderline = font.Underline ? 1 : 0;
        lf.lfStrikeOut = font.Strikethrough ? 1 : 0;
        std::vector<unsigned char> face(32, 0);
        // Takes a copy because StrToBytes pads its string argument with NULs to 32 bytes;
        // font.Name is left unchanged, and a longer name keeps only its first 32 bytes.
        std::string name = font.Name;
        StrToBytes(face, name);
        std::copy(face.begin(), face.end(), lf.lfFaceName);

        cdlg::FontRecord r;
        if (a.Owner)
            r.hwndOwner = a.Owner;
        r.hDC = a.PrinterDC;
        r.lpLogFont = &lf;
        // Ten-thousandths divided by 1000 gives tenths of a point: 82500 becomes 82.5, which
        // rounds to 82 under the default half-to-even mode.
        r.iPointSize = static_cast<std::int32_t>(std::nearbyint(font.SizeTenThousandths() / 1000.0));
        r.Flags = static_cast<std::uint32_t>(a.flags);
        r.rgbColors = a.Color;
        r.nSizeMin = a.MinSize;
        r.nSizeMax = a.MaxSize;

        SetResult(cdlg::ChooseFont(r));
        eventSink_ = nullptr;
        if (apiReturn_ == 1) {
            confirmed = true;
            a.flags = static_cast<std::int32_t>(r.Flags);
            a.Color = r.rgbColors;
            // Bold comes from the font-type bit, while Weight is copied from the log font, so the
            // two are set independently.
            font.Bold = (r.nFontType & cdlg::BOLD_FONTTYPE) != 0;
            font.Italic = lf.lfItalic != 0;
            font.Strikethrough = lf.lfStrikeOut != 0;
            font.Underline = lf.lfUnderline != 0;
            font.Weight = static_cast<std::int16_t>(lf.lfWeight);
            // Tenths back to points: 82 becomes 8.2, so an unchanged 8.25-point font comes back as
            // 8.2.
            font.Size(r.iPointSize / 10.0);
            // The whole face-name field, as the platform left it; the font object cuts at the NUL.
            font.Name = StrZToStr(BytesToStr(std::vector<unsigned char>(lf.lfFaceName, lf.lfFaceName + 32)));
        }
    });
    return confirmed;
}

void cSHAREDcDlgG::StrToBytes(std::vector<unsigned char>& ab, std::string& s)
{
    Step("StrToBytes", [&] {
        if (ab.empty()) {
            ab.assign(s.begin(), s.end());
            return;
        }
        const size_t n = ab.size();
        if (s.size() < n)
            s.append(n - s.size(), '\0');
        std::copy_n(s.begin(), n, ab.begin());
    });
}

std::string cSHAREDcDlgG::BytesToStr(const std::vector<unsigned char>& ab)
{
    std::string result;
    // Copies byte for byte with NULs included; callers cut at the first NUL with StrZToStr when
    // they want the text.
    Step("BytesToStr", [&] { result.assign(ab.begin(), ab.end()); });
    return result;
}

std::int32_t cSHAREDcDlgG::DialogHook(QWidget* hDlg, std::int32_t msg, std::intptr_t wParam,
                                      std::intptr_t lParam)
{
    std::int32_t result = 0;
    Step("DialogHook", [&] {
        // With no sink stored, the hook returns 0 for every message.
        if (!eventSink_)
            return;
        // Only four message numbers are routed to the sink; every other message returns 0.
        switch (msg) {
        case 0x110:
            eventSink_->InitDialog(hDlg);
            break;
        case 0x4E: {
            const auto* header = reinterpret_cast<const cdlg::NotifyHeader*>(lParam);
            // A notification without a header pointer returns 0.
            if (!header)
                return;
            switch (header->code) {
            case -602: eventSink_->FileChange(hDlg); break;
            case -603: eventSink_->FolderChange(hDlg); break;
            case -607: eventSink_->TypeChange(hDlg); break;
            // Only this notification changes the result: it is 1 when the sink's ConfirmOK refuses
            // and stays 0 otherwise.
            case -606:
                if (!eventSink_->ConfirmOK())
                    result = 1;
                break;
            default: break;
            }
            break;
        }
        case 0x111: {
            std::intptr_t w = wParam, l = lParam;
            eventSink_->WMCommand(hDlg, w, l);
            break;
        }
        case 2:
            eventSink_->DialogClose();
            break;
        default:
            break;
        }
    });
    return result;
}
