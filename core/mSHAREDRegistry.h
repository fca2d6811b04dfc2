#pragma once
// Ties the suite's book extensions to the reader. On this desktop an
// association is a shared-mime-info package (one glob per extension) and a
// .desktop entry that runs the reader with the opened file, both under
// XDG_DATA_HOME. Entries that are already right are left untouched.
#include <string>

// Registers Extension (with its leading dot) for the program ExeName in the
// program folder under the class ProductName. Nothing is written while the
// program file is missing; a failure never stops the caller.
void RegisterExt(std::string Extension, std::string ExeName, std::string ProductName);

namespace registry {
// Whether RegisterExt asks the desktop to refresh its mime and application
// caches after a change (on by default; tests switch it off). The refreshes
// run once the caller's current work is done (at the next turn of the event
// loop, at once without one), each cache once however many changes asked.
void SetRefreshDatabases(bool on);
} // namespace registry
