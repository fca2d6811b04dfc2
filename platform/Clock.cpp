/*
 * Real clock and pump behind the IClock and IPump seams, drawn from Qt's local time, the steady
 * clock and Qt's event loop; Clock and Pump return whatever SetClock and SetPump installed, else
 * these.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <chrono>

#include "platform/DateValue.h"

namespace rt {
namespace {

class SystemClock : public IClock {
public:
    double Timer() override
    {
        const QTime t = QTime::currentTime();
        // Whole milliseconds since midnight, so 13:00:00.250 gives 46800.25.
        return t.msecsSinceStartOfDay() / 1000.0;
    }
    double Now() override
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        // Only whole seconds go into the date value.
        return MakeDate({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
    }
    void Sleep(int ms) override
    {
        // Zero or negative waits return at once.
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }
    double Steady() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

class QtPump : public IPump {
public:
    void ProcessEvents() override
    {
        // Without an application object there is no queue to run.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    bool InputWaiting() override
    {
        // Qt offers no peek at the queue; processing is cheap when it is empty.
        return QCoreApplication::instance() != nullptr;
    }
};

SystemClock g_systemClock;
QtPump g_qtPump;
IClock* g_clock = &g_systemClock;
IPump* g_pump = &g_qtPump;

} // namespace

IClock& Clock() { return *g_clock; }
IPump& Pump() { return *g_pump; }
void SetClock(IClock* clock) { g_clock = clock ? clock : &g_systemClock; }
void SetPump(IPump* pump) { g_pump = pump ? pump : &g_qtPump; }

} // namespace rt
