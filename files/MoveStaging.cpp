#include "files/MoveStaging.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/Removal.h"

namespace movestaging {

namespace {

constexpr char kMarker[] = ".moving.";
constexpr size_t kMarkerLength = sizeof(kMarker) - 1;
constexpr size_t kRandomLength = 6;

} // namespace

bool IsStagingName(const std::string& name)
{
    // "." + at least one character of the target's name + ".moving." + six.
    if (name.size() < 1 + 1 + kMarkerLength + kRandomLength || name[0] != '.')
        return false;
    const size_t marker = name.size() - kRandomLength - kMarkerLength;
    if (name.compare(marker, kMarkerLength, kMarker) != 0)
        return false;
    return rt::EndsInRandomPart(name, name.size() - kRandomLength) && name.find('/') == std::string::npos;
}

Staging::Staging(const std::string& target)
    : file_(rt::NativePath(rt::PathOnly(target) + "." + rt::FileOnly(target) + kMarker +
                           std::string(kRandomLength, 'X')))
{
}

int RemoveDead(const std::string& folder) { return rt::RemoveUnheld(folder, IsStagingName); }

} // namespace movestaging
