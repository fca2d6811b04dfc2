#pragma once
// The mirror's recursive directory listing (ls-R) turned into the list of its
// book files (GutFiles.txt), and the ordered string array that the title
// index parser looks paths up in.
//
// ls-R is a run of blocks: a header line "./<folder>:" names a folder below
// the listing's root, one entry name per line follows, and a blank line ends
// the block. The root block (".:") is never listed. GutFiles.txt holds one
// "<folder>/<entry>" per line, CR LF ended, in listing order, for every entry
// whose extension is a contiguous piece of "htmtxtzip".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gutcat {

// True when the text after the name's last "." is not empty and, in lower
// case, occurs in "htmtxtzip" ("txt", "zip", "htm", but also "t" or "tz").
bool ListedExtension(std::string_view name);

// The GutFiles.txt text of a listing. Lines end at CR LF or a lone CR (a lone
// LF inside a CR LF file stays part of its line); blanks around lines are ignored.
std::string FilesFromListing(std::string_view listing);

// Reads ls-R from folder and writes GutFiles.txt there. A missing ls-R leaves
// GutFiles.txt as it was; a listing with LF line ends only is first rewritten
// with CR LF. Failures are recorded in the trail ("ParseLSLR", "frmGUT").
void ParseLSLR(const std::string& folder);

// Ascending order by code unit, as the paths read in UTF-16: each byte counts
// as its Windows-1252 character, a shorter text before a longer one that
// begins with it. Stable, so equal texts keep their order.
bool CodeUnitLess(std::string_view a, std::string_view b);
void SortArray(std::vector<std::string>& ArrayToSort);

// Index of an element equal to text (exact, letter case included) in an array
// sorted by SortArray, searching elements 0 to upper; -1 when there is none.
std::int32_t FindInSortedArray(const std::vector<std::string>& array, std::int32_t upper, std::string_view text);

} // namespace gutcat
