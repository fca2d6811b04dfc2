#include "core/HandBackActivation.h"

void HideAndHandBackActivation(QWidget& window, QWidget* to)
{
    const bool held = window.isActiveWindow();
    window.hide();
    if (!held || !to)
        return;
    QWidget* target = to->window();
    if (target != &window && target->isVisible())
        target->activateWindow();
}
