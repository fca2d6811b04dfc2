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

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A long document read in segments in parallel. Find follows the document's
// structure once, without making its text, and cuts it where the reader's
// whole state is known and a segment's text can be made on its own: between two
// tokens, outside footnotes, where no \uN still waits for its fallback and no
// code page of several bytes a character has been in force. The segments' texts
// one after another, then AfterBody of their notes, are Read's text.
class Segments {
public:
    struct Place; // the reader's state where a segment begins

    // The document cut into at most wanted segments of about equal length: one
    // where it has no place to cut, none where Read refuses it.
    static Segments Find(std::string_view document, std::size_t wanted);

    // The same into this object, each segment's reading free to begin (on
    // another thread) as soon as its bounds are known: whole(k), called on
    // the finding thread, tells that segment k ends where the next begins;
    // the last is whole once this returns. Where Read refuses the document
    // (none found for one that is no RTF document or too large), the places
    // found before stay, and the reason is told.
    struct Found {
        bool refused = false;
        std::string error;
    };
    Found FindWhile(std::string_view document, std::size_t wanted, const std::function<void(std::size_t k)>& whole);
    // The most segments FindWhile finds when asked for wanted.
    static std::size_t Most(std::size_t wanted) { return (wanted > 1 ? wanted : 1) + 1; }

    Segments();
    ~Segments();
    Segments(Segments&&) noexcept;
    Segments& operator=(Segments&&) noexcept;

    std::size_t Count() const;
    std::size_t Begin(std::size_t k) const; // where segment k's bytes begin
    std::size_t End(std::size_t k) const;   // and end

    struct SegmentText {
        bool ok = false; // false only where the segment's reading went astray
        QString notes;   // its footnotes, each whole
    };
    // Segment k's text given to sink a piece at a time as Read gives it, the
    // document's bytes read only from Begin(k) to End(k); its last piece,
    // perhaps empty, comes with consumed == End(k). May run beside the other
    // segments' reading.
    SegmentText ReadSegment(std::size_t k, const TextSink& sink) const;

private:
    std::string_view document_;
    std::vector<Place> places_;
    std::atomic<std::size_t> count_{0}; // the places found so far
};

// What follows a document's text, given its last two characters and whether
// it is empty: its notes, after a line end where the text neither is empty
// nor ends with one.
QString AfterBody(const QString& bodyEnd, bool bodyEmpty, const QString& notes);

} // namespace rtf
