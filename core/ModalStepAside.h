#pragma once
// A small window shown over long work (a status or splash window) steps aside
// while a modal window blocks it, so that it never covers the question the
// user must answer, and comes back when the modal window is gone.
#include <QEvent>
#include <QWidget>

class ModalStepAside {
public:
    // Call from the window's event() before the base class handles the event.
    void Watch(QWidget& window, const QEvent& event)
    {
        if (event.type() == QEvent::WindowBlocked && window.isVisible()) {
            steppedAside_ = true;
            window.hide();
        } else if (event.type() == QEvent::WindowUnblocked && steppedAside_) {
            steppedAside_ = false;
            window.show();
        }
    }

private:
    bool steppedAside_ = false;
};
