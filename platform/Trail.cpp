#include "platform/Trail.h"

#include <atomic>

namespace rt {

namespace {
std::atomic<TrailSink> g_sink{nullptr};
} // namespace

void SetTrailSink(TrailSink sink) { g_sink.store(sink); }

void RecordInTrail(std::string_view text, std::string_view procedure, std::string_view module)
{
    const TrailSink sink = g_sink.load();
    if (!sink)
        return;
    try {
        sink(text, procedure, module);
    } catch (...) {
        // The trail could not take it; there is nowhere left to record it.
    }
}

} // namespace rt
