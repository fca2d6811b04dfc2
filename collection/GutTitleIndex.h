#pragma once
// The mirror's title index (GUTINDEX.ALL) and its file list (GutFiles.txt)
// turned into the catalogue GutIndex.txt: one line per book that can be
// downloaded, "<path on the mirror>, <title>" and CR LF, in index order.
//
// Two index layouts are read:
// - the older one, CR LF ended, whose listing follows a line holding
//   "<==Start GUTINDEX.ALL listings==>" and runs to the end of the file;
// - the one the mirrors serve today: LF ended (UTF-8 or Windows-1252), the
//   listing between a "<===LISTINGS===>" line and "<==End of GUTINDEX.ALL==>",
//   book numbers that may carry a one-letter flag ("101C"), and titles that
//   go on in indented lines below their first line.
// An entry line ends in its book number; older entries name their file in
// square brackets with "x" for the version digits ("[smplexxx.xxx]").
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gutcat {

// The folder layouts a book number is looked up under, each with the plain
// text name "<n>.txt":
// one folder level per digit but the last (1404 -> /1/4/0/1404/1404.txt,
// 5 -> /0/5/5.txt), as the mirrors lay books out today;
std::string BuildPathPlusFile(std::string_view BookID);
// four levels from the first four digits (12345 -> /1/2/3/4/12345/12345.txt),
// the older layout; a number of fewer than four digits is returned unchanged.
std::string BuildPathPlusFileFourLevels(std::string_view BookID);

// Receives the progress texts ("Recreating catalogue", "Line 50 of 120", ...).
using StatusSink = std::function<void(const std::string&)>;

// The GutIndex.txt text for an index (code-page text, any line ends) and a
// file list sorted with SortArray. An entry whose number's plain-text file is
// in the list gets that file's path and, as its title, what stands before the
// number column up to a "["; the number is not looked for inside the title.
// status, when given, gets "Line <i> of <n>" every 50 lines.
std::string CatalogueFromIndex(std::string_view index, const std::vector<std::string>& sortedFiles,
                               const StatusSink& status = {});

// Reads GUTINDEX.ALL (name in any letter case) and GutFiles.txt from folder
// and replaces GutIndex.txt there. A missing index does nothing; a missing or
// blank file list shows "Cannot create catalog. Please download and try
// again." and leaves GutIndex.txt as it was. Failures are recorded in the
// trail ("ParseGutindexAll", "frmGUT").
void ParseGutindexAll(const std::string& folder, const StatusSink& status = {});

} // namespace gutcat
