#pragma once
// What a save that was cut short (the program killed, the machine off) leaves
// beside the data, cleared away at the next start: the settings stores'
// "<name>.ini.saving", the recent list's "recent.txt." plus six letters and
// digits, and in the temporary folder the ".quirelle-" plus six of them that
// an archive member being extracted is written to. Only files untouched for
// a minute go, so a save that another running reader is making is left be.
#include <string>

namespace reader {

// Removes the stale files in the data folder and the temporary folder (each
// may be empty for none); answers how many went. Never raises.
int RemoveStaleSaveFiles(const std::string& dataFolder, const std::string& tempFolder);

// Removes the staging files that moves cut short by the end of their process
// left in the My Books folder (a code-page path; empty for none) and in the
// folders directly below it, where its moves put the books; answers how many
// went. A move that a running reader is making keeps its file. Never raises.
int RemoveStaleMoveFiles(const std::string& bookFolder);

// True when a file of that name in the data folder (inData) or the temporary
// folder is left over from one of the suite's saves.
bool IsSaveLeftover(const std::string& name, bool inData);

} // namespace reader
