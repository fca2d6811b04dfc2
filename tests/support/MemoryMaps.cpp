#include "support/MemoryMaps.h"

#include <cctype>
#include <fstream>
#include <sstream>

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
