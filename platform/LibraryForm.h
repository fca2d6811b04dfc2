#pragma once
// The stub reader and the folder converter carry an older form of several
// shared services (log layout, failure texts, settings order). Each program
// sets its form once at start; the services ask here.

enum class LibraryForm { Current, Older };

namespace rt {
LibraryForm CurrentLibraryForm();
void SetLibraryForm(LibraryForm form);
} // namespace rt
