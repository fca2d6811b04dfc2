#pragma once
// The reader's share of the one tidy rule (platform/HeldFiles.h): what no
// living process holds goes, whatever its age, and only what is provably
// ours. In the data folder, its folders of kept records (reading pages, page
// tables), its download folder and the temporary folder: the files whose names carry our marker
// (".<name>.quirelle-tmp-" or ".quirelle-tmp-" plus six letters and digits),
// each left by a save, an extraction or a probe whose process died. In the
// temporary folder also the folders of ours (".quirelle-tmp-" plus six) in
// which the reader put a book under its own name (an archive member, the
// clipboard's text), once no running reader holds them and the reader of the
// data folder their record names (platform/OwnedFolders.h; the temporary
// folder may serve several data folders) will not open what is in them
// again: neither its recent list names a file in them (History opens it from
// there) nor its LastUsedFile (its next start does). A data folder that
// cannot be reached (a portable copy on a disk not mounted now) cannot be
// asked: its folders stay until kUnreachableDataFolderKeepDays have passed
// since the folder last changed or its reader last opened the book in it,
// so the copies of a data folder gone for good go in the end. A folder without a
// record stays unless it is empty. Nothing else goes, whatever its name: a
// data folder or a temporary folder may be the user's own, and books that
// earlier builds put directly into the temporary folder stay.
#include <string>
#include <vector>

namespace reader {

// How long, in days, the folders of ours whose data folder cannot be reached
// are kept.
constexpr double kUnreachableDataFolderKeepDays = 90;

// Removes those files from the folders of records (the data folder, its
// folders of kept records and its download folder; none when empty) and from the temporary folder
// (empty for none); answers how many went. Never raises.
int RemoveStaleSaveFiles(const std::vector<std::string>& recordFolders, const std::string& tempFolder);

// Removes the staging files that moves cut short by the end of their process
// left in the My Books folder (a code-page path; empty for none) and in the
// folders directly below it, where its moves put the books; answers how many
// went. A move that a running reader is making keeps its file. Never raises.
int RemoveStaleMoveFiles(const std::string& bookFolder);

} // namespace reader
