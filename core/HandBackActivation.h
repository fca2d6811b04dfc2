#pragma once
// A window of ours that goes while it holds the activation (the keyboard)
// hands it back to the window the user worked in before it came: the one it
// was opened over, or the one that was active when it was shown. The window
// system gives the activation to another window as the active one goes only
// where a window manager does so, and then by its own rules; without this a
// dialog that closes, or a status window that took the activation as it
// showed, can leave no window active, and the next key reaches nothing until
// the user clicks a window.
#include <QWidget>

// Hides window; when it was the active window, `to`'s own window (when
// shown) becomes the active one. Nothing else changes: a window that did not
// hold the activation leaves it where it is.
void HideAndHandBackActivation(QWidget& window, QWidget* to);
