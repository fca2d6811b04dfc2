/*
 * Recognises staging names by whether rt::FinalNameOfTemporary finds a final name in them, and
 * hands that test to rt::RemoveUnheld to sweep the folder.
 */
#include "files/MoveStaging.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/Removal.h"

namespace movestaging {

bool IsStagingName(const std::string& name) { return !rt::FinalNameOfTemporary(name).empty(); }

Staging::Staging(const std::string& target) : file_(rt::TemporaryPatternOf(rt::NativePath(target))) {}

int RemoveDead(const std::string& folder) { return rt::RemoveUnheld(folder, IsStagingName); }

} // namespace movestaging
