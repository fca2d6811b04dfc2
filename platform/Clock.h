#pragma once
// Time and the message pump, behind seams so tests can drive pacing and delays.

namespace rt {

class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since local midnight, as the runtime's Timer.
    virtual double Timer() = 0;
    // The current local date and time as a date value.
    virtual double Now() = 0;
    // Blocks the thread for ms milliseconds.
    virtual void Sleep(int ms) = 0;
    // Seconds on a clock that never goes back (only differences count): for
    // pacing work by elapsed time.
    virtual double Steady() = 0;
};

class IPump {
public:
    virtual ~IPump() = default;
    // Processes all pending window messages.
    virtual void ProcessEvents() = 0;
    // True when keyboard or mouse-button input waits in the queue.
    virtual bool InputWaiting() = 0;
};

IClock& Clock();
IPump& Pump();
// Installs a replacement (tests); nullptr puts the real one back. Not owned.
void SetClock(IClock* clock);
void SetPump(IPump* pump);

} // namespace rt
