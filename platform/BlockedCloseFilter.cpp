#include "platform/BlockedCloseFilter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcb.h>

namespace rt {

namespace {

std::optional<CloseAtoms>& AtomsForTests()
{
    static std::optional<CloseAtoms> atoms;
    return atoms;
}

std::uint32_t InternAtom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

xcb_intern_atom_cookie_t AskAtom(xcb_connection_t* connection, const char* name)
{
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

std::optional<CloseAtoms> AskDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_intern_atom_cookie_t protocols = AskAtom(connection, "WM_PROTOCOLS");
    const xcb_intern_atom_cookie_t deleteWindow = AskAtom(connection, "WM_DELETE_WINDOW");
    CloseAtoms atoms{InternAtom(connection, protocols), InternAtom(connection, deleteWindow)};
    if (!atoms.protocols || !atoms.deleteWindow)
        return std::nullopt;
    return atoms;
}

// The shown window with the X11 id when box alone keeps it from a close; else nullptr.
QWindow* WindowBlockedOnlyBy(const QWidget& box, std::uint32_t id)
{
    const QWindow* boxWindow = box.windowHandle();
    if (!boxWindow || !boxWindow->isVisible())
        return nullptr;
    QWindow* target = nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // A shown window has its native window: winId creates none here.
    for (QWindow* window : windows)
        if (window->isVisible() && window->winId() == id)
            target = window;
    if (!target || target == boxWindow)
        return nullptr;
    for (const QWindow* window : windows)
        if (window != boxWindow && window != target && window->isVisible() && window->isModal())
            return nullptr; // it would still block the window once the box is gone
    return target;
}

} // namespace

std::optional<CloseAtoms> DisplayCloseAtoms()
{
    if (AtomsForTests())
        return AtomsForTests();
    // One display for the life of the process, its atoms with it.
    static const std::optional<CloseAtoms> atoms = AskDisplay();
    return atoms;
}

void SetCloseAtomsForTests(std::optional<CloseAtoms> atoms) { AtomsForTests() = atoms; }

std::uint32_t ClosedWindow(const QByteArray& eventType, const void* message, const CloseAtoms& atoms)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return 0;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event another client sent, as the window manager sends this one.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return 0;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != atoms.protocols || client->data.data32[0] != atoms.deleteWindow)
        return 0;
    return client->window;
}

BlockedCloseFilter::BlockedCloseFilter(const QWidget& box, CloseAtoms atoms, std::function<void()> answer)
    : box_(box), atoms_(atoms), answer_(std::move(answer))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool BlockedCloseFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!answer_)
        return false;
    const std::uint32_t window = ClosedWindow(eventType, message, atoms_);
    if (!window || !WindowBlockedOnlyBy(box_, window))
        return false;
    std::exchange(answer_, nullptr)();
    return false;
}

} // namespace rt
