#pragma once
// The desktop's trash (the freedesktop.org trash that file managers show).
#include <string>

namespace rt {

// Moves the file into the desktop's trash: the one in the user's data folder,
// or, for a file on another volume, the one the desktop keeps on that volume.
// False, with the file left where it was, when there is no trash to take it.
bool MoveToTrash(const std::string& path);

} // namespace rt
