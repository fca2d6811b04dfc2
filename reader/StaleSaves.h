#pragma once
// The reader's share of the one tidy rule (platform/HeldFiles.h): what no
// living process holds goes, whatever its age. Both folders are ours alone,
// so the unmarked forms of earlier builds go there too. In the data folder:
// the settings stores' "<name>.ini.saving", the recent list's
// "recent.txt.quirelle-" plus six letters and digits (earlier builds:
// "recent.txt." plus six, unheld), and ".quirelle-" plus six, each left by a
// save or a probe whose process died. In the temporary folder: the
// ".quirelle-" plus six of an extraction whose process died, and the books
// the reader put there (the archive members it opened, the clipboard's
// text), once no running reader holds them. A save, an extraction or a book
// that a running reader holds stays.
#include <string>

namespace reader {

// Removes those files from the data folder and the temporary folder (each
// may be empty for none); answers how many went. Never raises.
int RemoveStaleSaveFiles(const std::string& dataFolder, const std::string& tempFolder);

// Removes the staging files that moves cut short by the end of their process
// left in the My Books folder (a code-page path; empty for none) and in the
// folders directly below it, where its moves put the books; answers how many
// went. A move that a running reader is making keeps its file. Never raises.
int RemoveStaleMoveFiles(const std::string& bookFolder);

// True when a file of that name (the file system's spelling) in the data
// folder (inData) or the temporary folder is one of those the tidy takes.
bool IsSaveLeftover(const std::string& name, bool inData);

} // namespace reader
