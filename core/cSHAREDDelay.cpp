/*
 * The clock and message pump come from platform/Clock.h. Timer readings count seconds since
 * midnight, so each elapsed-time check handles the midnight wrap. The instance's two fields carry
 * the pump schedule from one RegularDoEvents call to the next.
 */
#include "core/cSHAREDDelay.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"

namespace {
constexpr double kPumpSpacing = 0.25;
constexpr double kSecondsPerDay = 86400.0;

// Rounds to the nearest millisecond: 0.3 s becomes 300.
int ToMs(double seconds) { return static_cast<int>(std::nearbyint(seconds * 1000.0)); }
} // namespace

cSHAREDDelay& cSHAREDDelay::Instance()
{
    static cSHAREDDelay instance;
    return instance;
}

void cSHAREDDelay::SleepMs(int ms) { rt::Clock().Sleep(ms); }

void cSHAREDDelay::newDoEvents()
{
    if (rt::Pump().InputWaiting())
        rt::Pump().ProcessEvents();
}

void cSHAREDDelay::RegularDoEvents()
{
    const double now = rt::Clock().Timer();
    // A reading below the last pump means the clock passed midnight.
    const bool wrapped = lastPump_ >= 0 && now < lastPump_;
    // nextPump_ starts at 0, so a first call pumps at once unless the clock reads exactly
    // midnight.
    if (now > nextPump_ || wrapped) {
        rt::Pump().ProcessEvents();
        // Read again after pumping, so the time spent processing messages does not use up the next
        // 0.25 s.
        lastPump_ = rt::Clock().Timer();
        nextPump_ = lastPump_ + kPumpSpacing;
    }
}

void cSHAREDDelay::Delay(float DelaySeconds)
{
    if (DelaySeconds > 1.0f) {
        const float whole = std::trunc(DelaySeconds);
        // For 2.3 s, trunc gives 2, so four half-second sleeps with a pump after each, then one
        // 300 ms sleep.
        const int steps = 2 * static_cast<int>(whole);
        for (int i = 0; i < steps; ++i) {
            SleepMs(500);
            newDoEvents();
        }
        const float rest = DelaySeconds - whole;
        if (rest <= 0.0f)
            return;
        SleepMs(ToMs(rest));
        return;
    }
    // A negative duration waits not at all (the clock's sleep ignores it).
    SleepMs(ToMs(DelaySeconds));
}

void cSHAREDDelay::DoEventss() { rt::Pump().ProcessEvents(); }

void cSHAREDDelay::Sleep(int MS)
{
    if (MS <= 1000)
        SleepMs(MS);
    else
        Delay(static_cast<float>(MS) / 1000.0f);
}

void cSHAREDDelay::MsgWait(int MS)
{
    // Waits in short slices so that arriving input is handled promptly.
    constexpr int kSliceMs = 10;
    double start = rt::Clock().Timer();
    double remaining = MS;
    while (remaining > 0) {
        SleepMs(static_cast<int>(std::min<double>(remaining, kSliceMs)));
        double now = rt::Clock().Timer();
        // A reading below start means midnight passed; adding a day keeps the elapsed time
        // positive.
        if (now < start)
            now += kSecondsPerDay;
        remaining -= (now - start) * 1000.0;
        // start is read before newDoEvents, so the time spent handling input counts against the
        // remaining wait.
        start = rt::Clock().Timer();
        newDoEvents();
    }
}
