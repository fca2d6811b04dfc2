#pragma once
// Paces long work: RegularDoEvents lets a loop ask for message processing as
// often as it likes while messages really pass at most every 0.25 seconds
// per instance. Also the waits (Delay, Sleep, MsgWait). Clock and pump are the
// replaceable ones of platform/Clock.h.

class cSHAREDDelay {
public:
    // The process-wide pacer, created on first use.
    static cSHAREDDelay& Instance();

    // Processes pending messages only when input waits in the queue.
    void newDoEvents();
    // Processes pending messages when more than 0.25 s have passed on this
    // instance's clock since its last pump.
    void RegularDoEvents();
    // Above one second: half-second sleeps, each followed by newDoEvents, then
    // the fraction as one sleep. Up to one second: one plain sleep.
    void Delay(float DelaySeconds);
    // Processes pending messages at once.
    void DoEventss();
    // Up to 1000 ms one plain sleep; longer as Delay(MS / 1000).
    void Sleep(int MS);
    // Waits MS milliseconds in total, processing input as it arrives.
    void MsgWait(int MS);

private:
    static void SleepMs(int ms);

    double nextPump_ = 0; // seconds since midnight
    double lastPump_ = -1; // reading after the last pump; detects the midnight wrap
};
