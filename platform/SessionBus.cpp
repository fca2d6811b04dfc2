/*
 * Starts joining the session message bus on a helper task, but only on an X11 display with a bus
 * address set.
 */
#include "platform/SessionBus.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include <cstdlib>

namespace rt {

HelperTask JoinSessionBusAhead()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return HelperTask([] { QDBusConnection::sessionBus(); });
}

} // namespace rt
