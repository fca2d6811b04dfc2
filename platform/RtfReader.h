#pragma once
// Reads an RTF document into its plain text, in place of the rich-text box:
// groups, control words and symbols, \'hh in the document's code page, \uN
// with its fallback characters skipped, \par \line \tab and the special
// characters; skipped destinations (\*, font, colour and style tables, info,
// headers and footers, fields' instructions, pictures and objects) leave
// nothing. Paragraphs end with CR LF. Footnotes follow the text, each a
// paragraph beginning with its number in brackets, the number also standing
// at the note's place in the text. The reader is iterative and bounded:
// nesting deeper than kMaxDepth, a \bin longer than what is left, or input
// larger than kMaxInput makes it refuse the document.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace rtf {

inline constexpr int kMaxDepth = 1000;
inline constexpr std::size_t kMaxInput = 512u * 1024u * 1024u;

struct Result {
    bool ok = false;
    std::string error;  // why the document was refused (English)
    QString text;       // the plain text, Unicode
};

// The plain text of an RTF document given as its file's bytes.
Result Read(std::string_view rtfBytes);

// The same plain text as Windows-1252; characters the code page lacks become "?".
// Empty when the document is refused.
std::string ToPlainText(std::string_view rtfBytes);

} // namespace rtf
