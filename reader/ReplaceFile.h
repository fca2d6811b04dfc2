#pragma once
// Writes a whole file through a temporary file beside it that is renamed over
// the old one, so a failed write leaves the old content in place.
#include <string>

namespace reader {

// Raises the runtime's failure (75 path/file access, 61 disk full) when the
// file cannot be written; the old file is then unchanged.
void ReplaceFileContent(const std::string& path, const std::string& bytes);

} // namespace reader
