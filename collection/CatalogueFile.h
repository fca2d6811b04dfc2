#pragma once
// Index files fetched from a mirror are taken as UTF-8 when they are valid
// UTF-8 and as Windows-1252 otherwise. Catalogue files are replaced whole
// (ReplaceCatalogueFile).
#include <string>
#include <string_view>
#include <vector>

#include "core/cSHAREDSettings.h"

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
// is not changed, nor one whose folder (through a link, the link's file's)
// is not there: the refusal is also kept, with its reason, for the run that
// tells the user (TakeRefusals).
void ReplaceCatalogueFile(const std::string& name, const std::string& text);

// The catalogue files refused since the last call, each with its reason.
std::vector<cSHAREDSettings::Refusal> TakeRefusals();

} // namespace gutcat
