#pragma once
// Project Gutenberg Australia's catalogue (catalogue.txt) appended to the
// catalogue GutIndex.txt, one line per record, each title marked "*PG-OZ* ".
//
// The fetched page holds its records between "<pre>" and "</pre>". A record is
// three comma-separated fields, the folder on the Australian site, the file
// name without extension and the type ("html" or another word), then the rest
// of the line as the title, commas and quotes included. A field that begins
// with a double quote runs to the next one; a line end also ends a field.
#include <string>
#include <string_view>

namespace gutcat {

// The records of a fetched page: the text after the first "<pre>", cut before
// the last "</pre>" when there is one (both in any letter case). A text without
// "<pre>" is already the records and comes back as nothing.
bool CutCatalogueBody(std::string_view page, std::string& body);

// The catalogue lines of the records, CR LF ended, in record order:
// "/<folder>/<name>h.html, *PG-OZ* <title>" for type html (no second "h" when
// the name ends in one), "/<folder>/<name>.txt, *PG-OZ* <title>" otherwise.
// A record with an empty name gives no line; blank lines between records are passed over.
std::string AustralianCatalogueLines(std::string_view records);

// Reads catalogue.txt from folder (rewriting it as its records when it is
// still the fetched page) and appends its lines to GutIndex.txt there. A
// missing catalogue.txt shows "PG Australia file not found. Please download again."
void ParsePGAustralia(const std::string& folder);

} // namespace gutcat
