#pragma once
// Files of ours under names that are not ours alone: a book the reader puts
// into its temporary folder keeps the name it has (an archive member's), so
// no marker in the name can tell it from a user's file of the same name.
// Such a file is recorded as ours when it is made, in a list in its folder
// (".quirelle-made"), by the file it is (device and inode), its size and its
// time of change: a file of that name that is not the one recorded (the user
// put another there, or changed ours) is not ours any more. A tidy removes
// only files that are still the ones recorded, that no living process holds
// (platform/HeldFiles.h) and that its caller does not keep; the list forgets
// what is gone. The list is read and written under the folder's lock
// (platform/FolderLock.h), so readers on one folder record and tidy in turn.
#include <functional>
#include <string>

namespace rt {

// The list of a folder's made files: its name in the folder.
inline constexpr const char* kMadeFilesList = ".quirelle-made";

// Records the regular file at path (the file system's spelling) as made by
// us, for maker (what made it, handed back to the tidy: the reader names its
// data folder). A file that cannot be recorded stays unrecorded, so no tidy
// takes it. Never raises.
void RecordMadeFile(const std::string& path, const std::string& maker);

// True when the file at path (the file system's spelling) is one recorded
// as made by us and is still the file recorded.
bool IsRecordedMadeFile(const std::string& path);

// Removes from folder (a code-page path) the recorded files that are still
// the ones recorded, that no living process holds and that keep does not
// keep (called with the file's path in the file system's spelling and its
// maker); answers how many went. Never raises.
int RemoveUnheldMadeFiles(const std::string& folder,
                          const std::function<bool(const std::string& path, const std::string& maker)>& keep);

} // namespace rt
