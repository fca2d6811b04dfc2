#include "core/mSHAREDStatus.h"

namespace mSHAREDStatus {
namespace {

StatusSink& Sink()
{
    static StatusSink sink;
    return sink;
}

} // namespace

void ShowOnStatus(const std::string& text)
{
    if (Sink())
        Sink()(text);
}

void SetStatusSink(StatusSink sink) { Sink() = std::move(sink); }

} // namespace mSHAREDStatus
