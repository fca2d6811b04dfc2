#pragma once
// The reader's share of the one tidy rule (platform/HeldFiles.h): what no
// living process holds goes, whatever its age, and only what is provably
// ours. In the data folder, its folders of kept records (reading pages, page
// tables) and the temporary folder: the files whose names carry our marker
// (a save's "<name>.quirelle-" plus six letters and digits, an extraction's
// or a probe's ".quirelle-" plus six), each left by a save, an extraction or
// a probe whose process died. In the temporary folder also the books the
// reader put there under their own names (the archive members it opened, the
// clipboard's text), which it recorded as its own when it made them
// (platform/MadeFiles.h), once no running reader holds them and the reader
// of the data folder that made them will not open them again: neither its
// recent list names them (History opens them from there) nor its
// LastUsedFile (its next start does). Nothing else goes, whatever its name:
// a data folder or a temporary folder may be the user's own.
#include <string>
#include <vector>

namespace reader {

// Removes those files from the folders of records (the data folder and its
// folders of kept records; none when empty) and from the temporary folder
// (empty for none); answers how many went. Never raises.
int RemoveStaleSaveFiles(const std::vector<std::string>& recordFolders, const std::string& tempFolder);

// Removes the staging files that moves cut short by the end of their process
// left in the My Books folder (a code-page path; empty for none) and in the
// folders directly below it, where its moves put the books; answers how many
// went. A move that a running reader is making keeps its file. Never raises.
int RemoveStaleMoveFiles(const std::string& bookFolder);

// Records the book the reader has just put at path (a code-page path) in the
// temporary folder as its own, made for this data folder's recent list.
void RecordBookInTemp(const std::string& path);

} // namespace reader
