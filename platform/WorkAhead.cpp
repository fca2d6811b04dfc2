#include "platform/WorkAhead.h"

#include <algorithm>

namespace rt {

unsigned SpareProcessors()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 3 ? std::min(cores - 1, 7u) : 0u;
}

} // namespace rt
