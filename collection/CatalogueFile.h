#pragma once
// Index files fetched from a mirror are taken as UTF-8 when they are valid
// UTF-8 and as Windows-1252 otherwise. (Catalogue files are replaced whole with
// rt::ReplaceWholeFile.)
#include <string>
#include <string_view>

namespace gutcat {

// The fetched bytes as code-page text: valid UTF-8 with characters above 127
// is converted (characters the code page lacks become '?', a leading byte-order
// mark is dropped); anything else is taken as Windows-1252, unchanged.
std::string DecodeFetchedText(std::string_view bytes);

// name inside folder ("" folder: name itself).
std::string InFolder(const std::string& folder, const std::string& name);

} // namespace gutcat
