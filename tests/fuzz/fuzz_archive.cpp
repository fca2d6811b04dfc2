// Zip and rar archives: listing, then extraction of every member with their
// folders kept. Whatever the archive holds, everything extracted lands inside
// the target folder as plain files and folders: no link is ever made, and
// nothing appears beside the target.
#include <filesystem>
#include <set>

#include "FuzzCommon.h"
#include "platform/Archive.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limited = [] {
        // Small limits keep one input cheap; the limits' own checks still run.
        rt::archive::SetLimits({1 << 20, 4 << 20});
        return true;
    }();
    (void)limited;
    const fs::path box = fuzz::FreshFolder("box");
    const fs::path target = box / "target";
    const std::string bytes = fuzz::AsString(data, size);
    for (const char* name : {"in.zip", "in.rar"}) {
        fs::remove_all(target);
        fuzz::WriteFile((box / name).string(), bytes);
        rt::archive::List((box / name).string());
        rt::archive::ExtractOptions options;
        options.keepFolders = true;
        rt::archive::Extract((box / name).string(), target.string(), options);
        options.keepFolders = false;
        rt::archive::Extract((box / name).string(), target.string(), options);
        if (fs::exists(target)) {
            for (const auto& entry : fs::recursive_directory_iterator(target)) {
                fuzz::Check(!entry.is_symlink(), "extraction made a link");
                fuzz::Check(entry.is_regular_file() || entry.is_directory(), "extraction made a special file");
                fuzz::Check(fuzz::Inside(entry.path(), target), "extraction wrote outside its folder");
            }
        }
        fs::remove((box / name));
        const std::set<std::string> left = Names(box);
        fuzz::Check(left.empty() || left == std::set<std::string> {"target"}, "extraction wrote beside its folder");
    }
    return 0;
}
