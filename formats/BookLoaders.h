#pragma once
// The loader table: which loader a book file goes to, by its extension (any
// case), and one function of one shape per book format. A load takes a path
// and gives the book text with the format the book turned out to have (a
// plain text that holds HTML is read as HTML). Status lines go to the report
// its caller hands in (formats/LoadReport.h). Each loader handles the failures its converter class handles;
// a file it cannot read is refused (BookRefused). What it raises (RtError)
// reaches the caller, which ends the load. A refusal or a stop (LoadEnded) is
// no failure: it passes the guards on its way to the caller (rt::Ending).
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/LoadReport.h"
#include "platform/Ending.h"
#include "platform/FileReadAhead.h"
#include "platform/RtError.h"

namespace bookloaders {

// The six formats a loaded book can have; None before the first load.
enum class BookFormat { None, BRN, BFL, HTML, RTF, PalmDOC, Text };

struct LoadedBook {
    std::string Text;
    BookFormat Format = BookFormat::None;
    // The folder (ending in the separator) of a Palm database book whose head
    // the load read, which the reader makes the default folder for the next
    // book; empty for any other book.
    std::string BookFolder{};
};

// The whole text as read, as a first part tells it.
class WholeText {
public:
    WholeText(std::string_view text) : text_(text) {}
    WholeText(const std::string& text) : text_(text) {}

    std::string_view Text() const { return text_; }
    // Whether the text holds "project gutenberg", or "gutenberg" at all, in any letter case.
    bool NamesProjectGutenberg() const;
    bool NamesGutenberg() const;

private:
    std::string_view text_;
};

// Told, by a loader that knows it before the whole book is made, the book
// text's beginning as the whole text will begin (at least its first pages'
// worth), and the whole text as read, before it is converted or reformatted.
// Called at most once, during the load.
using FirstPart = std::function<void(const std::string& beginning, const WholeText& whole)>;

// A loader takes the read ahead of the file's bytes where it reads the whole
// file (rt::FileReadAhead::Take), or reads the file itself, and tells the
// load's report its status lines; a loader whose steps take long on a long
// book asks the report's stop request between their pieces (LoadStopped).
using LoadFunction = LoadedBook (*)(const std::string& path, const FirstPart& firstPart, rt::FileReadAhead readAhead,
                                    const LoadReport& report);

// One row of the table: the format, the log line of the choice, and the
// loader. The extensions that choose a row are in the book extension table
// (formats/BookExtensions.h). A row with
// a signature takes only files that begin with it (ContentFits). Its Kind
// names what a file of the row is meant to be, for the message about one
// that is not or that its loader cannot read (nullptr in the rows whose
// files are never refused: plain text, compiled books). HeadRefused, where
// the row's loader refuses some files from their head alone (reading no more
// of them), answers that for a file; nullptr in the other rows.
struct BookLoader {
    BookFormat Format;
    const char* LogLine;
    LoadFunction Load;
    std::string_view Signature;
    const char* Kind;
    bool (*HeadRefused)(const std::string& path);
};

// The rows in the order they are tried; the last one, Text, takes every file
// that no other row takes.
std::span<const BookLoader> Loaders();
// The row an extension chooses (any case); Text for any other or none.
const BookLoader& LoaderForExtension(const std::string& path);
// The row of a format; Text for None.
const BookLoader& LoaderFor(BookFormat format);
BookFormat FormatForExtension(const std::string& path);

// The capacity behind a file's bytes its format's loader reads it with: a
// compiled book is undone over its own bytes and the capacity behind them.
size_t ReadCapacity(BookFormat format, size_t fileSize);

// True when the file can hold the row's format: it begins with the row's
// signature, blanks and line ends before it allowed, or the row has none.
// A file that cannot be read does not fit a row with a signature. The file
// is read a piece (kContentPiece) at a time, only as far as its first byte
// that is no blank and the signature behind it.
bool ContentFits(const BookLoader& row, const std::string& path);
inline constexpr size_t kContentPiece = 64 * 1024;
// Test seam: told the path of every piece ContentFits reads; empty for none.
void WatchContentPieces(std::function<void(const std::string& path)> watch);

// True when the row's loader refuses the file from its head alone
// (BookLoader::HeadRefused): no more of it need be read, nor read ahead.
bool RefusedAtItsHead(const BookLoader& row, const std::string& path);

// The reader's chapter page breaks (modChapterSetup) in a loaded book's text:
// in every book but a compiled one (whose text holds its breaks already) and
// one that names Project Gutenberg.
void InsertChapterBreaks(BookFormat format, std::string& text);

// What the caller of LoadBookFile does at its fixed points, in this order;
// each may be empty.
struct LoadSteps {
    // The row the extension chose, before the file is checked against it.
    std::function<void(const BookLoader& row)> RowChosen;
    // The file is of the row's format: before the loader reads it.
    std::function<void(const BookLoader& row)> FileFits;
    // The book as the loader made it, before the chapter breaks go in.
    std::function<void(const LoadedBook& book)> BookMade;
    // What the load tells while it runs; its stop request is asked while the
    // file is read and between the pieces of the long steps, and true ends
    // the load with LoadStopped.
    LoadReport Report;
};

// A load that ended without a book: an ending, not a failure, which no guard
// on its way to the caller records or swallows. BookFolder: as the loaded
// book's, what the load had found of the file before it ended.
class LoadEnded : public rt::Ending {
public:
    using rt::Ending::Ending;
    std::string BookFolder;
};

// A load that its stop request ended: no book was made, and its read ahead
// was cancelled. Error 18, as the user's interrupt.
class LoadStopped : public LoadEnded {
public:
    LoadStopped();
};

// A book file its load refuses: nothing of it opens. The description tells
// the user why, in the reader's words.
class BookRefused : public LoadEnded {
public:
    BookRefused(int number, const std::string& message) : LoadEnded(number, message) {}
};

// "<name> could not be read as <kind>.": the reader's words for a file that
// is not what its name says, or that its loader could not read.
std::string CouldNotBeReadAs(const std::string& path, std::string_view kind);
// "<name> has no text to show.": for a file of which its loader made a book
// that shows nothing.
std::string HasNoTextToShow(const std::string& path);

// A file whose bytes are not of the format its extension names: error 13
// with "<name> could not be read as <kind>.".
class NotOfItsFormat : public BookRefused {
public:
    NotOfItsFormat(const std::string& path, const BookLoader& row);
    // What the file was meant to be (its row's Kind).
    const char* Kind;
};

// A book file's text, the one load of every code path that turns a file into
// book text (the reader's load, the book compiler), so that a compiled book
// reads as the reader shows its source: the row the extension chooses, the
// check that the file's bytes are of its format (ContentFits), the row's
// loader (handed the read ahead of the file's bytes and the first part's
// callback), then the chapter breaks. A file that fails the check raises
// NotOfItsFormat, its read ahead cancelled first: nothing more of it is read.
// fits: the check's answer when the caller has made it already for this
// path's row; the file is then not read to check it again. A file the
// loader gives up on raises BookRefused (see the loaders below).
// The report goes to the loader. With a stop request, the load waits for its
// read ahead asking it (unless the loader refuses the file from its head,
// RefusedAtItsHead: the read ahead is then cancelled unwaited and the loader
// reads the head alone), and asks it again after the loader and after
// BookMade. A load that ends once the loader has read the file tells what it
// found (LoadEnded::BookFolder).
LoadedBook LoadBookFile(const std::string& path, const FirstPart& firstPart = {}, rt::FileReadAhead readAhead = {},
                        const LoadSteps& steps = {}, std::optional<bool> fits = {});

// The loaders of HTML, RTF and Palm database books raise BookRefused with
// "<name> could not be read as <kind>." (a Palm database of a type this
// reader does not know: "Sorry, I don't recognise PDB format <type>") where
// they give up on the file, or where a Palm database's text records all lie
// past its end. LoadBookFile refuses with "<name> has no text to show." a
// file with something in it whose book shows nothing (no character but
// blanks, line ends and style codes: a file of formatting tags alone, a page
// whose only picture is missing). A file that holds nothing gives an empty
// book.
//
// A compiled book tells its first part for a long book (CompiledBeginning),
// with the file as what was read.
LoadedBook LoadBRN(const std::string& path, const FirstPart& firstPart = {}, rt::FileReadAhead readAhead = {},
                   const LoadReport& report = {});
LoadedBook LoadBFL(const std::string& path, const FirstPart& firstPart = {}, rt::FileReadAhead readAhead = {},
                   const LoadReport& report = {});
// HTML tells its first part for a long book: the first part of its body
// converted alone (HtmlBeginning), with the body as what was read.
LoadedBook LoadHTML(const std::string& path, const FirstPart& firstPart = {}, rt::FileReadAhead readAhead = {},
                    const LoadReport& report = {});
// RTF tells its first part for a long document (RtfBeginning), with the
// document's source as what was read.
LoadedBook LoadRTF(const std::string& path, const FirstPart& firstPart = {}, rt::FileReadAhead readAhead = {},
                   const LoadReport& report = {});
// A Palm database book tells its first part for a long text
// (PalmDocBeginning), with its first half megabyte unpacked as what was read.
LoadedBook LoadPalmDOC(const std::string& path, const FirstPart& firstPart = {}, rt::FileReadAhead readAhead = {},
                       const LoadReport& report = {});
// Plain text; a text that holds HTML comes back as an HTML book (its loader
// reads the file again). Its first part is the reformatter's first piece,
// once the whole text is read and its formatting pass made. The report's stop
// request is asked after the read, before the reformatting and between its
// pieces; the other loaders do not ask it.
LoadedBook LoadText(const std::string& path, const FirstPart& firstPart = {}, rt::FileReadAhead readAhead = {},
                    const LoadReport& report = {});

// The beginning of an HTML book's text as its whole conversion will begin it
// (all but the last few hundred bytes of it, which the first pages never
// reach), made from the first half megabyte of its body (the source as read,
// after its head) converted alone; none for a body that converts quickly
// whole, and where that part cannot tell: no tag in it that ends a line, a
// picture in it, or too little text made of it.
std::optional<std::string> HtmlBeginning(std::string_view body);

// The beginning of an RTF document's book text as its whole conversion will
// begin it, made from the source up to a paragraph end in its first half
// megabyte (or, behind a long head, its first four megabytes) and before its
// first footnote (notes follow the whole text), read alone; none for a
// document that converts quickly whole, and where that part cannot tell: no
// paragraph end in it, a part the RTF reader refuses, or too little text
// made of it.
std::optional<std::string> RtfBeginning(std::string_view source);

// The beginning of a Palm database book's text as its whole conversion will
// begin it, made from the start of its unpacked text (less than all of it)
// and whether the whole unpacked text holds a "<" (which sends it the HTML
// way). None where the start cannot tell: a text in UTF-16, a start that
// would read differently as UTF-8 and in the code page (unless it begins
// with the UTF-8 mark), one that holds bytes 128 to 136, too little text
// made of it; on the HTML way also the end of the head not in the start, no
// tag in it that ends a line, a picture in it, or a chapter break the reader
// would put into the beginning unless both the start and the beginning name
// Project Gutenberg.
std::optional<std::string> PalmDocBeginning(std::string_view start, bool holdsTag);

// The beginning of a compiled book's text (.brn, .bfl) as its whole
// conversion will begin it, made from the file's first half megabyte; none
// for a book that converts quickly whole, and where that part cannot tell: a
// picture or an "&" in the beginning, too little text made of it, or a
// chapter break the reader would put into the beginning of another book.
std::optional<std::string> CompiledBeginning(std::string_view file);

// What a plain text's bytes say about the way it is loaded.
struct PlainTextSigns {
    bool html = false;           // LooksLikeHtml
    bool formattingPass = false; // NeedsFormattingPass
};
// Both answers, from one pass over the text.
PlainTextSigns ReadPlainTextSigns(std::string_view text);

// True when a plain text holds HTML: "<htm", "<b>", "<a href" (any case) or "&#".
bool LooksLikeHtml(const std::string& text);
// True when a plain text holds the book text's own codes (128 with 129, or
// 130 with 131) or "[pb]" in any case.
bool NeedsFormattingPass(const std::string& text);

} // namespace bookloaders
