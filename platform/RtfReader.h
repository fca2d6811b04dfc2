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
#include <functional>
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

// Takes the text a piece at a time, in order. Each piece but the last ends
// before a character below 128, with which nothing before it composes; the
// document's bytes before consumed have been read and are not read again.
using TextSink = std::function<void(const QString& piece, std::size_t consumed)>;

// The plain text of an RTF document given as its file's bytes. With a sink,
// the text goes to it as it is made (and is not in the result): a long
// document's text is never held whole.
Result Read(std::string_view rtfBytes, const TextSink& sink = {});

// The text Read gives in front of the footnotes, which follow the whole text:
// for the beginning of a document, how the whole document's text begins.
Result ReadWithoutNotes(std::string_view rtfBytes);

// The same plain text as Windows-1252; characters the code page lacks become "?".
// Empty when the document is refused.
std::string ToPlainText(std::string_view rtfBytes);

} // namespace rtf
