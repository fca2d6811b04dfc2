#pragma once
// The staging file of a move to another file system: the book is copied into
// a held temporary file beside the target (platform/HeldFiles.h: ".<name>"
// followed by ".quirelle-tmp-" and six letters and digits), which its writer
// holds for as long as the name exists. A staging file that nobody holds is
// therefore left from a process that died in the middle of a move; RemoveDead
// clears such files away.
#include <string>

#include "platform/HeldFiles.h"

namespace movestaging {

// True for a file name (no folder) of exactly the form the staging files have
// (rt::TemporaryPatternOf). Takes the name as the file system spells it.
bool IsStagingName(const std::string& name);

// A new staging file beside target (a code-page path), created empty and
// held. The destructor removes the name while the lock is still held, then
// closes the file.
class Staging {
public:
    // Raises the runtime failure of the file system when no file can be made.
    explicit Staging(const std::string& target);

    int fd() const { return file_.fd(); }
    // The file system's spelling of the staging file's path.
    const std::string& path() const { return file_.path(); }

private:
    rt::HeldFile file_;
};

// Removes the staging files directly in folder (a code-page path) that no
// running move holds; answers how many went. Never raises.
int RemoveDead(const std::string& folder);

} // namespace movestaging
