#include "platform/Processors.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace rt {

namespace {

// The processors a CPU quota of the program's control group (cgroup v2
// cpu.max: "quota period", or "max" for none) amounts to, rounded up; 0 when
// there is no quota or it cannot be read.
unsigned QuotaProcessors()
{
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(groups, line))
        if (line.rfind("0::", 0) == 0)
            group = line.substr(3);
    if (group.empty())
        return 0;
    std::ifstream max("/sys/fs/cgroup" + (group == "/" ? std::string() : group) + "/cpu.max");
    std::string quota;
    double period = 0;
    if (!(max >> quota >> period) || quota == "max" || period <= 0)
        return 0;
    const double processors = std::ceil(std::strtod(quota.c_str(), nullptr) / period);
    return processors >= 1 ? static_cast<unsigned>(processors) : 1;
}

std::atomic<unsigned> g_workerCap{~0u};

} // namespace

unsigned UsableProcessors()
{
    static const unsigned usable = [] {
        // Qt counts the processors of the program's CPU affinity.
        unsigned count = static_cast<unsigned>(std::max(1, QThread::idealThreadCount()));
        if (const unsigned quota = QuotaProcessors(); quota > 0)
            count = std::min(count, quota);
        return count;
    }();
    return usable;
}

unsigned SpareProcessors()
{
    const unsigned usable = UsableProcessors();
    const unsigned spare = usable >= 3 ? std::min(usable - 1, 7u) : 0u;
    return std::min(spare, g_workerCap.load(std::memory_order_relaxed));
}

void LimitWorkers(unsigned most) { g_workerCap.store(most, std::memory_order_relaxed); }

} // namespace rt
