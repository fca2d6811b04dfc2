#include "online/EventWait.h"

#include <QEventLoop>
#include <QTimer>

namespace online {

void WaitUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    // A quit asked for while a deeper wait runs takes effect once that one has returned.
    while (!done())
        loop.exec();
}

} // namespace online
