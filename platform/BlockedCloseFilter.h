#pragma once
// A close asked of a window that a message box blocks. The window manager
// sends the title bar's close to the window it belongs to, and Qt drops a
// close for a window behind a modal one: the user's click would be lost. While
// a BlockedCloseFilter lives, such a close answers the box instead (the caller
// says how), and the window is left to Qt's own close, which it takes once the
// box is gone. Only X11 says so much of a close; elsewhere nothing is filtered.
#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace rt {

// The X11 atoms of a close request: a client message WM_PROTOCOLS carrying
// WM_DELETE_WINDOW.
struct CloseAtoms {
    std::uint32_t protocols = 0;
    std::uint32_t deleteWindow = 0;
};

// The atoms of the X11 display the program shows its windows on, asked once;
// none without one (offscreen, Wayland).
std::optional<CloseAtoms> DisplayCloseAtoms();
// Tests hand in known atoms, as if shown on a display; std::nullopt puts the
// display's back.
void SetCloseAtomsForTests(std::optional<CloseAtoms> atoms);

// The window (its X11 id) that a native event asks to close; 0 when the event
// is no close request.
std::uint32_t ClosedWindow(const QByteArray& eventType, const void* message, const CloseAtoms& atoms);

class BlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    // Installs itself in the application for its lifetime. answer is called,
    // once at most, for a close asked of a shown window of ours that box alone
    // blocks: one that is not the box, with no modal window shown but the box
    // and itself. answer must hide the box, for Qt then to carry the close out.
    BlockedCloseFilter(const QWidget& box, CloseAtoms atoms, std::function<void()> answer);

    // The event always goes on to Qt: the close is Qt's to carry out.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    const QWidget& box_;
    const CloseAtoms atoms_;
    std::function<void()> answer_;
};

} // namespace rt
