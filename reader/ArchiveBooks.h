#pragma once
// The books an archive holds: its members whose extension the book pattern
// holds (reader/BookPattern.h), as the archive step tells a member the user
// may open from one that only shows grey in the pick window.
#include <cstdint>
#include <string>

#include "platform/Collection.h"

namespace reader {

// The books among an archive's members as its listing names them.
int32_t BooksAmong(const rt::Collection<std::string>& members);
// The books of the zip or rar archive at archivePath, listed afresh; 0 when it
// cannot be read whole.
int32_t BooksInArchive(const std::string& archivePath);

} // namespace reader
