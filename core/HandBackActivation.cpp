#include "core/HandBackActivation.h"

#include <QApplication>
#include <QPointer>

namespace {

// The window the last handback asked the window system to activate.
QPointer<QWidget> g_handedTo;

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
    QWidget* target = ShownWindowOf(to);
    if (!target)
        return;
    g_handedTo = target;
    target->activateWindow();
}
