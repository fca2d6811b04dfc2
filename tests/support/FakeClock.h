#pragma once
// A clock for tests. While one lives it is the process's clock (the real one
// comes back when it goes). Time moves only when the test moves it or the code
// sleeps: a sleep is recorded and moves the timer on by its length.
#include <vector>

#include "platform/Clock.h"

class FakeClock : public rt::IClock {
public:
    FakeClock();
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    double timer = 0;        // seconds since midnight, as Timer() gives them
    double now = 0;          // the date value Now() gives
    std::vector<int> sleeps; // every sleep asked for, in milliseconds

    // Moves the date and the timer on.
    void Advance(double seconds);
    // All the sleeps together, in milliseconds.
    int Slept() const;

    double Timer() override { return timer; }
    double Now() override { return now; }
    void Sleep(int ms) override;
    // The timer: a test's time moves only as the test moves it.
    double Steady() override { return timer; }
};
