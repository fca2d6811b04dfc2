#include "online/EventWait.h"

#include <QEventLoop>
#include <QTimer>

namespace online {

bool WaitUntil(const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    // A quit asked for while a deeper wait runs takes effect once that one has
    // returned. A loop that is refused at once (-1) means the program ends.
    while (!done())
        if (loop.exec() == -1 && !done())
            return false;
    return true;
}

} // namespace online
