#include "support/MemoryMaps.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

std::set<std::pair<uintptr_t, uintptr_t>> RangesFlagged(const std::string& flag)
{
    std::set<std::pair<uintptr_t, uintptr_t>> ranges;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::pair<uintptr_t, uintptr_t> range{0, 0};
    while (std::getline(smaps, line)) {
        if (line.rfind("VmFlags:", 0) == 0) {
            std::istringstream flags(line.substr(8));
            for (std::string f; flags >> f;)
                if (f == flag)
                    ranges.insert(range);
        } else if (const size_t dash = line.find('-'); dash != std::string::npos && std::isxdigit(line[0])) {
            range = {std::stoull(line.substr(0, dash), nullptr, 16), std::stoull(line.substr(dash + 1), nullptr, 16)};
        }
    }
    return ranges;
}

bool LargePagesAdvisable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    std::string modes;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
#endif
}

PagesPresent PagesPresentIn(const void* data, size_t size)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = (begin + size) & ~(page - 1);
    PagesPresent result;
    if (last <= first)
        return result;
    std::vector<unsigned char> present((last - first) / page);
    result.pages = static_cast<long>(present.size());
    if (mincore(reinterpret_cast<void*>(first), last - first, present.data()) != 0)
        return result;
    result.present = 0;
    for (unsigned char p : present)
        result.present += p & 1;
    return result;
}
