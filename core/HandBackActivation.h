#pragma once
// A window of ours that goes while it holds the activation (the keyboard)
// hands it back to the window the user worked in before it came: the one it
// was opened over, or the one that was active when it was shown. The window
// system gives the activation to another window as the active one goes only
// where a window manager does so, and then by its own rules; without this a
// dialog that closes, or a status window that took the activation as it
// showed, can leave no window active, and the next key reaches nothing until
// the user clicks a window.
//
// The window system answers an activation asked for later (a window manager
// takes its round trip): a window handed the activation may go before the
// answer has come (the chooser closing right after the address dialog over
// it handed it back). It goes holding what it was handed and hands it on, so
// that the activation never ends with a window that has gone.
#include <QWidget>

// The shown window that has the activation, or else the shown window that a
// handback last asked the window system to activate and whose answer has not
// come yet; nullptr when neither.
QWidget* WindowWithActivation();

// Hides window; when it held the activation (had it, or was handed it as
// WindowWithActivation says), `to`'s own window becomes the active one, or,
// when that window is hidden, the nearest shown window it was opened over.
// Nothing else changes: a window that did not hold the activation leaves it
// where it is.
void HideAndHandBackActivation(QWidget& window, QWidget* to);
