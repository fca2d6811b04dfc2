#include "core/HandBackActivation.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>

namespace {

// The window the last handback asked the window system to activate, until
// the window system's answer has come.
QPointer<QWidget> g_handedTo;

// Asks the window system to activate target and waits for its answer: once
// target has the activation, nothing is pending any more.
void HandTo(QWidget* target)
{
    static const bool watching = [] {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [](QWindow* focused) {
            if (g_handedTo && focused && g_handedTo->windowHandle() == focused)
                g_handedTo = nullptr;
        });
        return true;
    }();
    (void)watching;
    g_handedTo = target;
    target->activateWindow();
}

// `to`'s window when shown; else the shown window it was opened over, nearest first.
QWidget* ShownWindowOf(QWidget* to)
{
    QWidget* target = to ? to->window() : nullptr;
    while (target && !target->isVisible())
        target = target->parentWidget() ? target->parentWidget()->window() : nullptr;
    return target;
}

} // namespace

QWidget* WindowWithActivation()
{
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (g_handedTo && g_handedTo->isVisible())
        return g_handedTo;
    return nullptr;
}

void HideAndHandBackActivation(QWidget& window, QWidget* to)
{
    const bool held = window.isActiveWindow() || WindowWithActivation() == &window;
    window.hide();
    if (g_handedTo == &window)
        g_handedTo = nullptr;
    if (!held)
        return;
    // The window itself is hidden by now, so it is never the target.
    if (QWidget* target = ShownWindowOf(to))
        HandTo(target);
}
