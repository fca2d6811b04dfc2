#pragma once
// Which file holds a book's print settings: a file named after the book (its
// name without folder and extension, then ".ini") in the data folder, else
// the shared PageSet.ini there. A book whose own file would be one of the
// reader's own files (Quirelle.ini, BookMarks.ini, PageSet.ini, updater.ini,
// recent.ini) has none, so printing it can never overwrite them.
#include <string>

namespace printing {

constexpr const char* kSharedSettingsName = "PageSet.ini";

// True when root + ".ini" names one of the reader's own files (any case).
bool IsReservedSettingsRoot(const std::string& root);
// The book's own settings file in folder; "" when the book may have none.
std::string BookSettingsFile(const std::string& folder, const std::string& bookFileName);
// The shared file in folder.
std::string SharedSettingsFile(const std::string& folder);

} // namespace printing
