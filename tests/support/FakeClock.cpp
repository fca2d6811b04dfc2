/*
 * Becomes the process clock while it lives; sleeps are recorded and move only the timer.
 */
#include "FakeClock.h"

#include <numeric>

FakeClock::FakeClock() { rt::SetClock(this); }

FakeClock::~FakeClock() { rt::SetClock(nullptr); }

void FakeClock::Advance(double seconds)
{
    // The date counts days, so 43200 seconds add 0.5.
    now += seconds / 86400.0;
    timer += seconds;
}

int FakeClock::Slept() const { return std::accumulate(sleeps.begin(), sleeps.end(), 0); }

void FakeClock::Sleep(int ms)
{
    sleeps.push_back(ms);
    timer += ms / 1000.0;
}
