#pragma once
// File steps shared by the catalogue parsers: catalogue files are replaced
// whole through a temporary file beside them, so a failed write leaves the
// previous catalogue as it was; index files fetched from a mirror are taken
// as UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise.
#include <string>
#include <string_view>

namespace gutcat {

// Writes text as the whole of name: a temporary file in the same folder is
// written and then renamed over name. Raises the runtime error of the failed step.
void ReplaceFileContents(const std::string& name, const std::string& text);

// The fetched bytes as code-page text: valid UTF-8 with characters above 127
// is converted (characters the code page lacks become '?', a leading byte-order
// mark is dropped); anything else is taken as Windows-1252, unchanged.
std::string DecodeFetchedText(std::string_view bytes);

// name inside folder ("" folder: name itself).
std::string InFolder(const std::string& folder, const std::string& name);

} // namespace gutcat
