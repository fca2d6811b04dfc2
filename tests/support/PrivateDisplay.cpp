/*
 * Runs an Xvfb server on a display number it picks itself and drives the programs shown there
 * through xdotool and direct XCB requests. Start checks for the tools, launches the server and
 * reads back its number; every later call needs that name, which ForPrograms puts into child
 * environments. Window lookups poll xdotool search, filtering by the modal state read over a short
 * XCB connection when asked; clicks and close requests then go to the returned id. The destructor
 * stops the server, gently first.
 */
#include "support/PrivateDisplay.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace {

// The bound on every wait for the server, for xdotool and for a window.
constexpr int kMinute = 60000;

// Interns name, creating the atom if absent since only_if_exists is 0; XCB_ATOM_NONE when the
// server gives no reply.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

} // namespace

std::unique_ptr<PrivateDisplay> PrivateDisplay::Start(std::string& why)
{
    // Checks both tools on the search path before starting anything; the first missing one is
    // named in why.
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            why = std::string(tool) + " is not installed";
            return nullptr;
        }
    }
    // Built with new because the constructor is private to the class.
    std::unique_ptr<PrivateDisplay> display(new PrivateDisplay);
    // The server picks a free display number and writes it to its output.
    display->server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    QByteArray told;
    // Each wait allows a minute; a server that ends or stays silent breaks the loop with whatever
    // it wrote so far.
    while (!told.contains('\n') && display->server_.waitForReadyRead(kMinute))
        told += display->server_.readAllStandardOutput();
    bool number = false;
    // Only a whole number counts as started: "7\n" trims to "7" and names the display ":7". On
    // failure the returned-from object's destructor stops a server that still runs.
    told.trimmed().toInt(&number);
    if (!number) {
        why = "Xvfb did not start: " + display->server_.readAllStandardError().toStdString();
        return nullptr;
    }
    display->name_ = ":" + QString::fromLatin1(told.trimmed());
    return display;
}

PrivateDisplay::~PrivateDisplay()
{
    // A server that never started or has already ended has nothing to stop.
    if (server_.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, then SIGKILL when it has not ended within a minute.
    server_.terminate();
    if (!server_.waitForFinished(kMinute))
        server_.kill();
}

QProcessEnvironment PrivateDisplay::ForPrograms(QProcessEnvironment env) const
{
    // insert replaces any DISPLAY already in env, while the caller's other variables pass through.
    env.insert("DISPLAY", name_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

std::optional<std::string> PrivateDisplay::XdoTool(const QStringList& arguments) const
{
    QProcess tool;
    // The inherited environment with the private display, so the tool acts on that server only.
    tool.setProcessEnvironment(ForPrograms(QProcessEnvironment::systemEnvironment()));
    tool.start("xdotool", arguments);
    // A tool still running at the minute is killed and reaped before the call gives up.
    if (!tool.waitForFinished(kMinute)) {
        tool.kill();
        tool.waitForFinished();
        return std::nullopt;
    }
    // A crash or a non-zero exit, such as a search that finds nothing, gives none rather than
    // partial output.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput().toStdString();
}

std::optional<std::uint32_t> PrivateDisplay::AwaitWindow(const QString& title, bool modal) const
{
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to a minute; each round is a fresh search, so a window shown later
    // is still found.
    while (waited.elapsed() < kMinute) {
        // No window of that title yet: xdotool ends with a failure.
        const std::optional<std::string> found = XdoTool({"search", "--onlyvisible", "--name", title});
        // Each output line is one window id; with modal asked, the first id whose state holds the
        // modal atom wins and the others are passed over.
        for (const QString& line : QString::fromStdString(found.value_or("")).split('\n', Qt::SkipEmptyParts)) {
            bool number = false;
            const std::uint32_t id = line.toUInt(&number);
            if (number && (!modal || Modal(id)))
                return id;
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

bool PrivateDisplay::Modal(std::uint32_t window) const
{
    // A fresh connection per query that is always disconnected below, even when it failed.
    xcb_connection_t* connection = xcb_connect(name_.toLatin1().constData(), nullptr);
    bool modal = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
        const xcb_atom_t modalState = Atom(connection, "_NET_WM_STATE_MODAL");
        // Reads up to 32 atoms (the length counts 32-bit units) of the state; a window without the
        // property gives an empty value and so is not modal.
        const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 32);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The value length is in bytes, so dividing by the atom's size gives the atom count.
            const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i)
                modal = modal || atoms[i] == modalState;
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return modal;
}

bool PrivateDisplay::ClickAt(std::uint32_t window, double across, double down) const
{
    const QString id = QString::number(window);
    // The shell form prints lines such as WIDTH=800 and HEIGHT=600, parsed below.
    const std::optional<std::string> geometry = XdoTool({"getwindowgeometry", "--shell", id});
    if (!geometry)
        return false;
    int width = 0;
    int height = 0;
    for (const QString& line : QString::fromStdString(*geometry).split('\n')) {
        if (line.startsWith("WIDTH="))
            width = line.mid(6).toInt();
        else if (line.startsWith("HEIGHT="))
            height = line.mid(7).toInt();
    }
    // A window whose size could not be read gets no click.
    if (width <= 0 || height <= 0)
        return false;
    // Fractions scale and round half away from zero: width 801 with across 0.5 gives 400.5, so x
    // is 401.
    const QString x = QString::number(std::lround(width * across));
    const QString y = QString::number(std::lround(height * down));
    // --sync waits for the pointer to arrive before the click; only xdotool's success is reported.
    return XdoTool({"mousemove", "--sync", "--window", id, x, y, "click", "1"}).has_value();
}

bool PrivateDisplay::AskToClose(std::uint32_t window) const
{
    xcb_connection_t* connection = xcb_connect(name_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    // Zero-initialised, so the unused data words and the sequence are 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(connection, "WM_PROTOCOLS");
    // The protocol message carries the requested protocol in the first data word and a timestamp
    // in the second.
    event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window, as a window manager's request reaches it.
    const xcb_void_cookie_t cookie =
        xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // Checked: the server has taken the request before the connection ends.
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    // A WM_PROTOCOLS atom that could not be interned counts as not sent even when the server took
    // the request.
    const bool sent = !error && event.type != XCB_ATOM_NONE;
    std::free(error);
    xcb_disconnect(connection);
    return sent;
}
