#pragma once
// Temporary files that their writer holds: the process that writes one keeps
// an exclusive flock on it for as long as the name exists. A file of such a
// name that nobody holds a lock on is therefore left by a process that died
// in the middle of its write (the kernel drops the lock with the process),
// whatever its age and whatever process came after it, and RemoveUnheld
// clears such files away.
//
// The lock and the name are made to agree both ways: a cleaner removes a file
// only while it holds the lock and the name still leads to the file it
// locked, and a writer uses a new file only once it holds the lock and the
// name still leads to its own file, so neither can remove or use what the
// other has just made. On a file system without locks nothing is removed.
#include <functional>
#include <string>

namespace rt {

class HeldFile {
public:
    // A new empty file made from pattern, a path in the file system's
    // spelling whose name ends in six "X" (mkstemp's), and locked. Raises the
    // file system's failure when no file can be made.
    explicit HeldFile(const std::string& pattern);
    // Removes the name (unless it was let go) while the lock is still held,
    // then closes the file.
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    int fd() const { return fd_; }
    // The file system's spelling of the file's path.
    const std::string& path() const { return path_; }
    // The name no longer leads to this file (it was renamed): the destructor
    // leaves it alone. The lock is kept until the file is closed.
    void LetNameGo() { path_.clear(); }

private:
    int fd_ = -1;
    std::string path_;
};

// Removes the regular files directly in folder (a code-page path) whose name
// (as the file system spells it) ours takes and that no running writer holds;
// answers how many went. Links and folders are never touched. Never raises.
int RemoveUnheld(const std::string& folder, const std::function<bool(const std::string& name)>& ours);

// True when name ends in six letters and digits from position from on, as
// the names mkstemp makes from its six "X" do.
bool EndsInRandomPart(const std::string& name, size_t from);

} // namespace rt
