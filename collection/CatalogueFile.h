#pragma once
// Index files fetched from a mirror are taken as UTF-8 when they are valid
// UTF-8 and as Windows-1252 otherwise. Catalogue files are replaced whole
// (ReplaceCatalogueFile).
#include <string>
#include <string_view>

namespace gutcat {

// The fetched bytes as code-page text: valid UTF-8 with characters above 127
// is converted (characters the code page lacks become '?', a leading byte-order
// mark is dropped); anything else is taken as Windows-1252, unchanged.
std::string DecodeFetchedText(std::string_view bytes);

// name inside folder ("" folder: name itself).
std::string InFolder(const std::string& folder, const std::string& name);

// Replaces the catalogue file name (one of the program's own fixed files, a
// link written through) with text, rt::ReplaceWholeFile's failures raised. A
// file that is read-only, plain or behind a link, or in a read-only folder,
// is not changed: the refusal (error 70) is also counted for the run that
// tells the user (TakeReadOnlyRefusals).
void ReplaceCatalogueFile(const std::string& name, const std::string& text);

// How many catalogue files were refused as read-only since the last call.
int TakeReadOnlyRefusals();

} // namespace gutcat
