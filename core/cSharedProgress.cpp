/*
 * Draws progress bars and centred status text on picture boxes. The QWidget overloads resolve the
 * widget to a PictureBox, raising errNoSuchProperty otherwise, and pass its Surface to
 * ShowProgress. ShowProgress throttles redraws through nextRedraw_, clears the surface, fills the
 * bar and prints either a percentage or the text through PrintDeadCenter. PrintDeadCenter applies
 * the colours and size it is given, then PrintFitted shrinks or splits the text until it fits the
 * box. ShowProgress calls Pacer().RegularDoEvents() on every call.
 */
#include "core/cSharedProgress.h"

#include <algorithm>
#include <cmath>

#include "core/PictureBox.h"
#include "core/cSHAREDDelay.h"
#include "platform/Clock.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Surface.h"

namespace {

const char* const kModule = "modProgressIndicator";
// Seconds between redraws, measured against rt::Clock().Timer().
constexpr float kRedrawEvery = 0.15f;

PictureBox* BoxOf(QWidget* w)
{
    auto* box = dynamic_cast<PictureBox*>(w);
    if (!box)
        rt::Raise(rt::errNoSuchProperty);
    return box;
}

// "0%": the fraction as a whole percentage.
std::string Percent(double fraction)
{
    // Rounds half up: 0.456 gives 45.6 + 0.5 = 46.1, which floors to "46%".
    return std::to_string(static_cast<long long>(std::floor(fraction * 100 + 0.5))) + "%";
}

// Prints one line centred across the box at height y.
void PrintLineCentred(Surface& box, const std::string& line, double y)
{
    // X is clamped at 0, so a line wider than the box starts at its left edge.
    box.SetCurrentX(std::max(0.0, (box.ScaleWidth() - box.TextWidth(line)) / 2));
    box.SetCurrentY(y);
    box.Print(line, true);
}

// A status text is never cut at the box's edges: one wider than the box is
// set smaller, and one that even the smallest size does not hold goes over two
// lines split at the blank nearest its middle. The box's font size is kept.
void PrintFitted(Surface& box, const std::string& text)
{
    // Neither fitting loop shrinks the font by more half-point steps once it reaches six points.
    constexpr double kSmallest = 6;
    const double width = box.ScaleWidth();
    const double size = box.FontSize();
    box.SetFontTransparent(true);
    if (box.TextWidth(text) <= width) {
        PrintLineCentred(box, text, (box.ScaleHeight() - box.TextHeight(text)) / 2);
        return;
    }
    // The size drops in half-point steps. Starting from 10, it tries 9.5, 9, and so on down to 6,
    // then restores the box's size after printing.
    for (double points = size - 0.5; points >= kSmallest; points -= 0.5) {
        box.SetFontSize(points);
        if (box.TextWidth(text) <= width) {
            PrintLineCentred(box, text, (box.ScaleHeight() - box.TextHeight(text)) / 2);
            box.SetFontSize(size);
            return;
        }
    }
    // Only a strictly nearer blank replaces the current cut. For "ab cd ef" the middle is 4; the
    // blanks at 2 and 5 lie 2 and 1 away, so the lines become "ab cd" and "ef".
    const size_t middle = text.size() / 2;
    const auto distance = [middle](size_t at) { return at > middle ? at - middle : middle - at; };
    size_t cut = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && (cut == std::string::npos || distance(i) < distance(cut)))
            cut = i;
    }
    // With no blank, cut stays npos. The first line is then the whole text and the second is
    // empty.
    const std::string first = text.substr(0, cut);
    const std::string second = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    double points = size;
    // This loop starts at the box's own size. It stops at the first size where both halves fit the
    // width and two lines fit the height. Otherwise it exits at the first step not above six
    // points, and that size is used anyway.
    for (; points > kSmallest; points -= 0.5) {
        box.SetFontSize(points);
        if (std::max(box.TextWidth(first), box.TextWidth(second)) <= width &&
            2 * box.TextHeight(first) <= box.ScaleHeight())
            break;
    }
    box.SetFontSize(points);
    const double line = box.TextHeight(first);
    const double top = std::max(0.0, (box.ScaleHeight() - 2 * line) / 2);
    PrintLineCentred(box, first, top);
    PrintLineCentred(box, second, top + line);
    box.SetFontSize(size);
}

} // namespace

cSharedProgress& cSharedProgress::Instance()
{
    static cSharedProgress instance;
    return instance;
}

cSharedProgress::cSharedProgress() = default;
cSharedProgress::~cSharedProgress() = default;

void cSharedProgress::ShowProgressPercent(QWidget* StatusBar, double CurrentValue, double Maxvalue,
                                          std::int32_t ForeColour, std::int32_t)
{
    rt::Guard("ShowProgress", kModule, [&] {
        PictureBox* box = BoxOf(StatusBar);
        ShowProgress(box->surface(), box, CurrentValue, Maxvalue, "", true, false, ForeColour);
    });
}

void cSharedProgress::ShowProgressString(QWidget* StatusBar, double CurrentValue, double Maxvalue,
                                         const std::string& TextString, std::int32_t ForeColour, std::int32_t)
{
    rt::Guard("ShowProgressString", kModule, [&] {
        PictureBox* box = BoxOf(StatusBar);
        // A percentage is shown only when TextString is empty.
        ShowProgress(box->surface(), box, CurrentValue, Maxvalue, TextString, TextString.empty(), false, ForeColour);
    });
}

void cSharedProgress::ShowProgressStringForced(QWidget* StatusBar, double CurrentValue, double Maxvalue,
                                               const std::string& TextString, std::int32_t ForeColour, std::int32_t)
{
    rt::Guard("ShowProgressStringForced", kModule, [&] {
        PictureBox* box = BoxOf(StatusBar);
        // force skips the redraw throttle.
        ShowProgress(box->surface(), box, CurrentValue, Maxvalue, TextString, TextString.empty(), true, ForeColour);
    });
}

void cSharedProgress::ShowProgressString(Surface& StatusBar, double CurrentValue, double Maxvalue,
                                         const std::string& TextString, std::int32_t ForeColour, std::int32_t)
{
    rt::Guard("ShowProgressString", kModule, [&] {
        ShowProgress(StatusBar, nullptr, CurrentValue, Maxvalue, TextString, TextString.empty(), false, ForeColour);
    });
}

void cSharedProgress::ShowProgress(Surface& box, QWidget* widget, double CurrentValue, double Maxvalue,
                                   const std::string& text, bool showPercent, bool force, std::int32_t ForeColour)
{
    // A ForeColour of 0 selects kDefaultBar. ForeColour is also passed on as the text colour,
    // where 0 keeps the current fore colour.
    const std::uint32_t bar = ForeColour != 0 ? static_cast<std::uint32_t>(ForeColour) : kDefaultBar;
    bool drawn = false;
    rt::Guard("ShowProgress", kModule, [&] {
        // Reaching Maxvalue always draws. Otherwise, if the last draw was at 100.0, nextRedraw_ is
        // 100.15: a call at 100.1 is skipped and one at 100.2 draws.
        if (!force && CurrentValue != Maxvalue) {
            const float now = static_cast<float>(rt::Clock().Timer());
            // A next time further ahead than one interval means the clock
            // passed midnight since it was set: draw.
            if (now < nextRedraw_ && nextRedraw_ - now <= kRedrawEvery)
                return;
        }
        nextRedraw_ = static_cast<float>(rt::Clock().Timer()) + kRedrawEvery;
        // When Maxvalue is 0, CurrentValue is used directly as the fraction. There is no upper
        // clamp, so a value above 1 fills past the box and prints over 100%.
        double fraction = Maxvalue == 0 ? CurrentValue : CurrentValue / Maxvalue;
        if (fraction < 0)
            fraction = 0;
        const float fill = static_cast<float>(box.ScaleWidth() * fraction);
        box.SetBackColor(PictureBox::WindowColour());
        box.Cls();
        box.SetForeColor(PictureBox::ButtonTextColour());
        if (fraction > 0)
            box.FillRect(0, 0, fill, box.ScaleHeight(), bar);
        drawn = true;
        if (showPercent)
            PrintDeadCenter(box, Percent(fraction), false, 0, ForeColour, 0);
        else if (!text.empty())
            PrintDeadCenter(box, text, false, 0, ForeColour, 0);
    });
    // Only a call that actually repainted asks the widget to update; a throttled call leaves drawn
    // false.
    if (drawn && widget)
        widget->update();
    // This runs on every call, whether or not the redraw was throttled.
    Pacer().RegularDoEvents();
}

void cSharedProgress::PrintCentered(QWidget* picBox, const std::string& TextString, bool ClearFirst,
                                    std::int32_t TextColour, std::int32_t BackColour)
{
    // BoxOf runs outside any Guard here, so a widget that is not a PictureBox raises to the
    // caller.
    PictureBox* box = BoxOf(picBox);
    PrintDeadCenter(box->surface(), TextString, ClearFirst, 0, TextColour, BackColour);
    box->update();
}

void cSharedProgress::PrintCentered(Surface& picBox, const std::string& TextString, bool ClearFirst,
                                    std::int32_t TextColour, std::int32_t BackColour)
{
    PrintDeadCenter(picBox, TextString, ClearFirst, 0, TextColour, BackColour);
}

void cSharedProgress::PrintDeadCenter(Surface& box, const std::string& text, bool clearFirst, float fontSize,
                                      std::int32_t textColour, std::int32_t backColour)
{
    rt::Guard("PrintDeadCenter", kModule, [&] {
        // This first clear uses the current back colour. A nonzero backColour clears again in the
        // new colour.
        if (clearFirst)
            box.Cls();
        // ShowProgress passes 0 here, which keeps the current size.
        if (fontSize > 0)
            box.SetFontSize(fontSize);
        if (backColour != 0) {
            box.SetBackColor(static_cast<std::uint32_t>(backColour));
            box.Cls();
        }
        if (textColour != 0)
            box.SetForeColor(static_cast<std::uint32_t>(textColour));
        PrintFitted(box, text);
    });
}

void cSharedProgress::PrintHorzCenter(QWidget* Picture, const std::string& TextString, std::int32_t Colour,
                                      float FontSize, bool BoldFace)
{
    rt::Guard("PrintHorzCenter", kModule, [&] {
        PictureBox* pic = BoxOf(Picture);
        Surface& box = pic->surface();
        if (FontSize != 0)
            box.SetFontSize(FontSize);
        if (Colour != 0)
            box.SetForeColor(static_cast<std::uint32_t>(Colour));
        box.SetFontBold(BoldFace);
        // Unlike PrintDeadCenter, this does no fitting: a text wider than the box gets a negative
        // X. It prints at the current Y, and bold is reset to false rather than to its previous
        // state.
        box.SetCurrentX((box.ScaleWidth() - box.TextWidth(TextString)) / 2);
        box.Print(TextString, true);
        box.SetFontBold(false);
        pic->update();
    });
}
