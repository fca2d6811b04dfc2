#pragma once
// The staging file of a move to another file system: the book is copied into
// a hidden ".<name>.moving." plus six letters and digits beside the target,
// and the process that writes it holds an exclusive flock on it for as long as
// the name exists. A staging file that nobody holds a lock on is therefore left
// from a process that died in the middle of a move (the kernel drops the lock
// with the process), whatever its age and whatever process id came after it;
// RemoveDead clears such files away.
//
// The lock and the name are made to agree both ways: a cleaner removes a
// file only while it holds the lock and the name still leads to the file it
// locked, and a writer uses a new file only once it holds the lock and the
// name still leads to its own file, so neither can remove or use what the
// other has just made. On a file system without locks nothing is removed.
#include <string>

namespace movestaging {

// True for a file name (no folder) of exactly the form the staging files have:
// ".", the target's own name, ".moving." and six letters and digits. Takes the
// name as the file system spells it.
bool IsStagingName(const std::string& name);

// A new staging file beside target (a code-page path), created empty and
// locked. The destructor removes the name while the lock is still held, then
// closes the file; Release keeps the name from being removed.
class Staging {
public:
    // Raises the runtime failure of the file system when no file can be made.
    explicit Staging(const std::string& target);
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    int fd() const { return fd_; }
    // The file system's spelling of the staging file's path.
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Removes the staging files directly in folder (a code-page path) that no
// running move holds; answers how many went. Never raises.
int RemoveDead(const std::string& folder);

} // namespace movestaging
