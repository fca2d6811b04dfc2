#pragma once
// The book extensions: one table, in the order every list of them shows
// them, naming the loader row (the format) each extension chooses. The
// loader table's extension lookup, the book pattern the reader, the archive
// listings and the collection test names against, and the converter's
// extension list and kinds are all views of this one table.
#include <span>
#include <string>
#include <string_view>

#include "formats/BookLoaders.h"

namespace bookloaders {

struct BookExtension {
    // Upper case, without the dot.
    std::string_view Name;
    // The loader row the extension chooses; Text for the plain-text names,
    // None for an archive of books (no loader row reads one).
    BookFormat Format;
    // Whether the book pattern lists it. The pattern is a stored, shown text
    // that leaves out QRHTML (a substring test against it does not accept
    // "QRHTML"), so the table says so rather than the pattern's builder.
    bool InPattern;
};

// The whole table, in list order.
std::span<const BookExtension> BookExtensions();

// The book pattern: "*.NAME" for every extension it lists, joined by ";"
// ("*.TXT;*.BRN;...;*.RAR"). Tests against it are substring tests.
const std::string& BookPattern();

// The extensions whose loader row is one of `formats`, in table order, each
// lower case behind its "." (".htm.html.rtf"), as one text.
std::string DottedExtensionList(std::span<const BookFormat> formats);

// The format an extension (without the dot, any case) chooses: the loader row
// of a book extension, Text for a plain-text one, None for an archive or an
// extension the table does not hold.
BookFormat FormatOfExtension(std::string_view extension);

} // namespace bookloaders
