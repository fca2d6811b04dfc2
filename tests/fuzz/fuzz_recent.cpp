// The recent-files list: loading whatever recent.txt holds, saving and
// loading again gives the same entries, less the blank ones and all but the
// newest 200.
#include <vector>

#include "FuzzCommon.h"
#include "reader/clsRecentFiles.h"

namespace {

std::vector<std::string> Entries(const clsRecentFiles& list)
{
    std::vector<std::string> out;
    for (const std::string& entry : list.RecentFiles())
        out.push_back(entry);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = fuzz::FreshFolder("recent");
    clsRecentFiles list(folder);
    fuzz::WriteFile(list.RecentListFile(), fuzz::AsString(data, size));
    list.LoadRecentFilelist();
    std::vector<std::string> expected = Entries(list);
    if (expected.size() > static_cast<size_t>(clsRecentFiles::kMaxEntries))
        expected.erase(expected.begin(), expected.end() - clsRecentFiles::kMaxEntries);
    list.SaveRecentFilelist();
    clsRecentFiles again(folder);
    again.LoadRecentFilelist();
    fuzz::Check(Entries(again) == expected, "save and load of the recent list lost or changed an entry");
    return 0;
}
