// The colour, font and help dialogs of the wrapper, its font and custom colour
// properties, and the placement of dialog windows.
#include <cerrno>
#include <cmath>
#include <cstring>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "files/SystemColours.h"
#include "files/cSHAREDcDlg.h"
#include "files/cSHAREDcDlgLog.h"
#include "files/cSHAREDcDlgMem.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"

namespace {

const char* const kModule = "clscDlg";

// Runs body under rt::Guard, logged with this module's name.
template <class F>
void Guarded(const std::string& proc, F&& body)
{
    rt::Guard(proc, kModule, std::forward<F>(body));
}

using HelpEngine = std::function<bool(QWidget*, const std::string&, std::int32_t, std::uintptr_t)>;

// Help files of the old help engine cannot be shown here: the engine refuses
// every command, as a system without it would.
bool NoHelpEngine(QWidget*, const std::string&, std::int32_t, std::uintptr_t)
{
    // errno is set so that ShowHelp's errno check reports ENOSYS together with its platform text.
    errno = ENOSYS;
    return false;
}

HelpEngine& Engine()
{
    // A static, so an engine set through SetHelpEngine serves every dialog object.
    static HelpEngine engine = NoHelpEngine;
    return engine;
}

// The platform's message text for an error code, empty when it has none.
std::string ApiError(int n)
{
    std::string text;
    Guarded(dlglog::Proc("ApiError"), [&] {
        char buffer[256] = {};
        // The returned pointer is used rather than buffer, since the message may be a static
        // string. Texts beginning with "Unknown error" count as no text, so the result stays
        // empty.
        const char* message = strerror_r(n, buffer, sizeof buffer);
        if (message && *message && std::strncmp(message, "Unknown error", 13) != 0)
            text = message;
    });
    return text;
}

std::int32_t TranslateColor(std::int32_t colour, std::int32_t)
{
    std::int32_t result = -1;
    Guarded(dlglog::Proc("TranslateColor"), [&] { result = SystemColours::Translate(colour); });
    return result;
}

QRect WorkArea()
{
    // With no primary screen the empty rectangle is returned, and CentreDialog then leaves the
    // window where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}

} // namespace

// An empty function puts NoHelpEngine back, so Engine() always holds something callable.
void cSHAREDcDlg::SetHelpEngine(HelpEngine engine) { Engine() = engine ? std::move(engine) : NoHelpEngine; }

StdFont& cSHAREDcDlg::TheFont()
{
    // The font is created on first use, so every font property works on a default font instead of
    // a null pointer.
    if (!font_)
        font_ = std::make_shared<StdFont>();
    return *font_;
}

bool cSHAREDcDlg::FontBold() { return TheFont().Bold; }
void cSHAREDcDlg::FontBold(bool vNewValue) { TheFont().Bold = vNewValue; }

bool cSHAREDcDlg::FontItalic()
{
    bool v = false;
    Guarded(dlglog::Get("FontItalic"), [&] { v = TheFont().Italic; });
    return v;
}

void cSHAREDcDlg::FontItalic(bool vNewValue)
{
    Guarded(dlglog::Let("FontItalic"), [&] { TheFont().Italic = vNewValue; });
}

std::string cSHAREDcDlg::Fontname()
{
    std::string v;
    Guarded(dlglog::Get("Fontname"), [&] { v = TheFont().Name; });
    return v;
}

void cSHAREDcDlg::Fontname(const std::string& vNewValue)
{
    Guarded(dlglog::Let("Fontname"), [&] { TheFont().Name = vNewValue; });
}

std::int32_t cSHAREDcDlg::FontSize()
{
    std::int32_t v = 0;
    Guarded(dlglog::Get("FontSize"), [&] {
        // The size is rounded to the nearest whole point under the current rounding mode, normally
        // ties to even: 10.5 becomes 10 and 11.5 becomes 12. A value outside the int32 range
        // raises an overflow.
        const double points = std::nearbyint(TheFont().Size());
        if (points > 2147483647.0 || points < -2147483648.0)
            rt::Raise(rt::errOverflow);
        v = static_cast<std::int32_t>(points);
    });
    return v;
}

void cSHAREDcDlg::FontSize(std::int32_t vNewValue)
{
    Guarded(dlglog::Let("FontSize"), [&] { TheFont().Size(vNewValue); });
}

bool cSHAREDcDlg::FontStrikethru()
{
    bool v = false;
    Guarded(dlglog::Get("FontStrikethru"), [&] { v = TheFont().Strikethrough; });
    return v;
}

void cSHAREDcDlg::FontStrikethru(bool vNewValue)
{
    Guarded(dlglog::Let("FontStrikethru"), [&] { TheFont().Strikethrough = vNewValue; });
}

bool cSHAREDcDlg::FontUnderline()
{
    bool v = false;
    Guarded(dlglog::Get("FontUnderline"), [&] { v = TheFont().Underline; });
    return v;
}

void cSHAREDcDlg::FontUnderline(bool vNewValue)
{
    Guarded(dlglog::Let("FontUnderline"), [&] { TheFont().Underline = vNewValue; });
}

std::shared_ptr<StdFont> cSHAREDcDlg::Font()
{
    // TheFont is called only so that the font exists; the caller gets the shared object itself, so
    // changes made through it show in the Font properties.
    Guarded(dlglog::Get("Font"), [&] { TheFont(); });
    return font_;
}

void cSHAREDcDlg::Font(std::shared_ptr<StdFont> sFont)
{
    // A null pointer may be stored; the next TheFont call then replaces it with a new default
    // font.
    Guarded(dlglog::Let("Font"), [&] { font_ = std::move(sFont); });
}

std::int32_t cSHAREDcDlg::CustomColor(std::int16_t i)
{
    std::int32_t v = 0;
    Guarded(dlglog::Get("CustomColor"), [&] { v = Calls().CustomColor(i); });
    return v;
}

void cSHAREDcDlg::CustomColor(std::int16_t i, std::int32_t oValue)
{
    Guarded(dlglog::Let("CustomColor"), [&] { Calls().CustomColor(i, oValue); });
}

void cSHAREDcDlg::ShowColor()
{
    // Cleared so that DialogWindow treats hDlg itself as the window to measure and move.
    fileDialog_ = false;
    cSHAREDcDlgG::ColorArgs a;
    // color_ passes through SystemColours::Translate before the dialog sees it, and is overwritten
    // only when the dialog reports success.
    a.Color = TranslateColor(color_, 0);
    a.AnyColor = (flags_ & cdlCCAnyColor) == cdlCCAnyColor;
    a.FullOpen = (flags_ & cdlCCFullOpen) == cdlCCFullOpen;
    a.DisableFullOpen = (flags_ & cdlCCPreventFullOpen) == cdlCCPreventFullOpen;
    a.Owner = hWnd_;
    a.flags = flags_;
    a.EventSink = this;
    if (Calls().VBChooseColor(a))
        color_ = a.Color;
    else
        CommonDialogError(rt::ProgramName() + ".cSHAREDcDlg");
}

void cSHAREDcDlg::ShowFont()
{
    Guarded(dlglog::Proc("ShowFont"), [&] {
        fileDialog_ = false;
        cSHAREDcDlgG& calls = Calls();
        cSHAREDcDlgG::FontArgs a;
        a.CurFont = &TheFont();
        a.PrinterDC = -1;
        a.Owner = hWnd_;
        a.Color = fontColor_;
        a.MinSize = min_;
        a.MaxSize = max_;
        a.flags = flags_;
        a.EventSink = this;
        const bool confirmed = calls.VBChooseFont(a);
        // Flags and colour are copied back even when the dialog was not confirmed, before the
        // error is raised.
        flags_ = a.flags;
        fontColor_ = a.Color;
        if (!confirmed)
            CommonDialogError(rt::ProgramName() + ".cSHAREDcDlg");
    });
}

void cSHAREDcDlg::ShowHelp()
{
    try {
        fileDialog_ = false;
        // Both commands need a data record, and ShowHelp always passes 0 as its data.
        if (helpCommand_ == HELP_MULTIKEY || helpCommand_ == HELP_SETWINPOS)
            rt::Raise(kBadHelpCommand, dlglog::Older() ? "Invalid WinHelp Command Passed to ShowHelp function."
                                                       : "Invalid WinHelp Command Passed to ShowHelp Function.");
        // errno is cleared so that a failure reports the engine's own code, such as ENOSYS from
        // NoHelpEngine.
        errno = 0;
        if (!Engine()(hWnd_, helpfile_, helpCommand_, 0)) {
            const int n = errno;
            rt::Raise(n, ApiError(n));
        }
    } catch (...) {
        // Every failure, including the Raise calls above, is rethrown as a cDlgError that keeps
        // the number and description and names this class as the source.
        const rt::RtError e = rt::ToRtError(std::current_exception());
        throw cDlgError(e.number(), e.description(), rt::ProgramName() + ".cSHAREDcDlg");
    }
}

void cSHAREDcDlg::SetHelpPosition(std::int32_t x, std::int32_t y, std::int32_t DX, std::int32_t dy,
                                  std::int32_t eWindowType)
{
    Guarded(dlglog::Proc("SetHelpPosition"), [&] {
        // The help window record: size, x, y, dx, dy, wMax, and two empty name bytes.
        unsigned char record[26] = {};
        // The six int32 fields fill the first 24 bytes, and the two bytes after them stay zero.
        const std::int32_t fields[6] = {26, x, y, DX, dy, eWindowType};
        std::memcpy(record, fields, sizeof fields);
        cSHAREDcDlgMem block;
        // If allocation or locking fails, address is 0 and the engine is still called with 0 as
        // its data.
        block.AllocateMemory(sizeof record, GlobalHeap::kZeroInit);
        const std::uintptr_t address = block.Pointer();
        if (address)
            std::memcpy(reinterpret_cast<void*>(address), record, sizeof record);
        Engine()(hWnd_, helpfile_, HELP_SETWINPOS, address);
        // The block lives only for the engine call and is freed once the engine returns.
        block.FreeMemory();
    });
}

QWidget* cSHAREDcDlg::DialogWindow(QWidget* hDlg) const
{
    // While a file dialog is shown, the parent of hDlg is what gets measured and moved.
    if (fileDialog_ && hDlg && hDlg->parentWidget())
        return hDlg->parentWidget();
    return hDlg;
}

void cSHAREDcDlg::CentreDialog(QWidget* hDlg, QWidget* oCentreTo)
{
    QWidget* window = nullptr;
    QRect dialog, reference;
    bool ready = false;
    // ready is set once the dialog has been measured. If the guard returns after a missing
    // oCentreTo, reference is still empty and the work area is used instead.
    Guarded(dlglog::Proc("CentreDialog"), [&] {
        window = DialogWindow(hDlg);
        if (!window)
            rt::Raise(rt::errObjectNotSet);
        dialog = window->frameGeometry();
        ready = true;
        if (!oCentreTo)
            rt::Raise(rt::errObjectNotSet);
        reference = oCentreTo->frameGeometry();
        // frameGeometry of a child widget is relative to its parent, so the top left is moved to
        // screen coordinates.
        if (oCentreTo->parentWidget())
            reference.moveTopLeft(oCentreTo->mapToGlobal(QPoint(0, 0)));
    });
    if (!ready)
        return;
    if (reference.isNull()) {
        reference = WorkArea();
        if (reference.isNull())
            return;
    }
    // Rectangles as left, top, right, bottom (right and bottom exclusive).
    const std::int64_t refRight = reference.x() + reference.width();
    const std::int64_t refBottom = reference.y() + reference.height();
    // A reference lying wholly left of or above the origin leaves the window where it is.
    if (refRight <= 0 || refBottom <= 0)
        return;
    // Example: a reference of 0,0 at 1920x1080 with a 400x300 dialog gives left (1920-400)/2 = 760
    // and top (1080-300)/2 = 390. 64-bit arithmetic keeps the sums exact before the int range
    // check.
    const std::int64_t left = reference.x() + (reference.width() - dialog.width()) / 2;
    const std::int64_t top = reference.y() + (reference.height() - dialog.height()) / 2;
    if (left > INT32_MAX || left < INT32_MIN || top > INT32_MAX || top < INT32_MIN)
        rt::Raise(rt::errOverflow);
    window->move(static_cast<int>(left), static_cast<int>(top));
    window->update();
}

void cSHAREDcDlg::GetDialogSize(QWidget* hDlg, std::int32_t& lL, std::int32_t& lT, std::int32_t& lW,
                                std::int32_t& lH)
{
    Guarded(dlglog::Proc("GetDialogSize"), [&] {
        QWidget* window = DialogWindow(hDlg);
        if (!window)
            rt::Raise(rt::errObjectNotSet);
        // frameGeometry includes the window frame, so lW and lH are the outer size.
        const QRect r = window->frameGeometry();
        lL = r.x();
        lT = r.y();
        lW = r.width();
        lH = r.height();
    });
}
