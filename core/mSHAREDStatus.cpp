#include "core/mSHAREDStatus.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <memory>

#include "core/HandBackActivation.h"
#include "core/PictureBox.h"
#include "core/fSHAREDStatus.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Surface.h"

namespace {

const char* const kModule = "mStatus";
// A line whose top lies this far (twips) above the box's bottom still fits.
constexpr double kBottomMargin = 65;

std::unique_ptr<fSHAREDStatus> g_window;
// The window that had the activation (or was being handed it) when the
// status window showed: it has the activation back should the status window
// have taken it.
QPointer<QWidget> g_activeBefore;
// When LetStatusPaint last let messages through.
double g_lastPaint = -1e9; // rt::Clock().Steady() then

void CentreOnScreen(QWidget* w)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

fSHAREDStatus* StatusWindow() { return g_window.get(); }

void DisplayStatus(const std::string& text)
{
    rt::Guard("DisplayStatus", kModule, [&] {
        if (!g_window) {
            g_window = std::make_unique<fSHAREDStatus>();
            g_window->lblDesc->setText(cp1252::ToQString(text));
            CentreOnScreen(g_window.get());
        }
    });
    rt::Guard("DisplayStatus", kModule, [&] {
        if (g_window) {
            g_window->pb->surface().Cls();
            g_window->pb->update();
        }
    });
    // A modeless window cannot show while a modal one is open: it stays hidden.
    if (QApplication::activeModalWidget())
        return;
    rt::Guard("DisplayStatus", kModule, [&] {
        if (!g_window)
            return;
        if (QWidget* active = WindowWithActivation(); active && active != g_window.get())
            g_activeBefore = active;
        g_window->show();
    });
    rt::Pump().ProcessEvents();
    g_lastPaint = rt::Clock().Steady();
}

void ShowOnStatus(const std::string& text)
{
    if (!g_window)
        return;
    rt::Guard("ShowOnStatus", kModule, [&] {
        Surface& box = g_window->pb->surface();
        bool full = true;
        rt::Guard("ShowOnStatus", kModule, [&] { full = box.CurrentY() > box.ScaleHeight() - kBottomMargin; });
        if (full)
            box.Cls();
        const double y = box.CurrentY();
        box.SetCurrentX(box.TextWidth("x"));
        box.SetCurrentY(y);
        box.Print(text, true);
        g_window->pb->update();
    });
    rt::Guard("ShowOnStatus", kModule, [&] {
        if (g_window->isVisible())
            g_window->raise();
    });
    LetStatusPaint();
}

void LetStatusPaint()
{
    // Each time costs a paint of the window and a round to the display;
    // more often than a frame nobody sees it.
    constexpr double kFrame = 0.015;
    const double now = rt::Clock().Steady();
    if (now - g_lastPaint < kFrame && now >= g_lastPaint)
        return;
    g_lastPaint = now;
    rt::Pump().ProcessEvents();
}

void UnloadStatus()
{
    if (!g_window)
        return;
    rt::Guard("UnloadStatus", kModule, [&] { HideAndHandBackActivation(*g_window, g_activeBefore); });
    g_window.reset();
    g_activeBefore = nullptr;
    rt::Pump().ProcessEvents();
}
