#pragma once
// What the transfer tests share: a record of a transfer window's events, a
// clock whose every reading lies a second after the last (so no progress
// report is held back by the four-a-second limit), and waits on the event loop.
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "online/fSHAREDInternet.h"
#include "platform/HeldFiles.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

// Every event of a window, in order: "Status: <text>", "Progress: <percent> <text>",
// "Finished", "Cancelled", "Error: <message>", "Receiving", "NoInternet".
struct EventLog {
    std::vector<std::string> events;

    void Attach(fSHAREDInternet& w)
    {
        w.Status = [this](const std::string& t) { events.push_back("Status: " + t); };
        w.Progress = [this](float p, const std::string& t) {
            events.push_back("Progress: " + std::to_string(static_cast<long>(p)) + " " + t);
        };
        w.DownloadFinished = [this] { events.push_back("Finished"); };
        w.DownloadCancelled = [this] { events.push_back("Cancelled"); };
        w.DownloadError = [this](const std::string& m) { events.push_back("Error: " + m); };
        w.Receiving = [this] { events.push_back("Receiving"); };
        w.NoInternet = [this] { events.push_back("NoInternet"); };
    }
    // The events that start with prefix, in order.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    size_t Count(const std::string& prefix) const { return Only(prefix).size(); }
    bool Ended() const { return Count("Finished") + Count("Error") + Count("Cancelled") > 0; }
};

class SteppingClock : public FakeClock {
public:
    double Timer() override { return timer += 1; }
};

inline bool WaitFor(const std::function<bool()>& condition, int ms = 10000)
{
    return QTest::qWaitFor(condition, ms);
}

// The names in folder that carry our temporary marker: what a transfer is
// writing, or left behind.
inline std::vector<std::string> MarkedIn(const std::string& folder)
{
    std::vector<std::string> marked;
    for (const QString& name : FilesIn(folder))
        if (rt::CarriesTemporaryMarker(name.toStdString()))
            marked.push_back(name.toStdString());
    return marked;
}

// Sets the watchdog's tick for as long as it lives.
struct FastWatchdog {
    explicit FastWatchdog(int ms) { fSHAREDInternet::SetWatchdogTickForTests(ms); }
    ~FastWatchdog() { fSHAREDInternet::SetWatchdogTickForTests(0); }
};

// Sets the seconds of the stall rule for as long as it lives.
struct ShortStall {
    explicit ShortStall(int seconds) { fSHAREDInternet::SetStallTimeForTests(seconds); }
    ~ShortStall() { fSHAREDInternet::SetStallTimeForTests(0); }
};

// A body that comes one byte a second, after its headers: it would take
// `bytes` seconds in all.
inline HttpReply Trickle(size_t bytes)
{
    HttpReply r = Body(Pattern(bytes));
    r.slices = std::vector<size_t>(bytes, 1);
    r.sliceGapMs = 1000;
    return r;
}
