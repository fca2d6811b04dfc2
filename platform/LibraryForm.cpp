/*
 * Holds the form set at start, Current until SetLibraryForm changes it.
 */
#include "platform/LibraryForm.h"

namespace {
LibraryForm g_form = LibraryForm::Current;
}

namespace rt {
LibraryForm CurrentLibraryForm() { return g_form; }
void SetLibraryForm(LibraryForm form) { g_form = form; }
} // namespace rt
