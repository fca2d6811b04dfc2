#pragma once
// The folder converter's rules, apart from its window: which files it takes,
// how each kind becomes plain text, the clean-up of line breaks, the texts
// built from its extension list, how much of a source's text its text file
// must hold, and the run's closing summary.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace recaster {

enum class Kind { None, Html, Rtf, PalmDoc };

// The converter takes the books of three loader rows (HTML, RTF and PalmDOC);
// the extensions of those rows in the book extension table, each lower case
// behind its ".", as one text: the listing's filter
// (".htm.html.rtf.qrhtm.qrhtml.qrrtf.pdb.prc").
const std::string& ExtensionList();

// The kind of a file by its whole extension (the text after the last "." of
// its name, letter case ignored): the kind of the loader row the extension
// chooses. Only the listed extensions count: "notes.t", "main.c" or "x.h" are
// no kind at all.
Kind KindOf(const std::string& name);

// Every run of line breaks becomes a single one: CR LF CR LF becomes CR LF,
// CR CR becomes CR, LF LF becomes LF, each repeated until none is left.
void CollapseLineBreaks(std::string& text);

// The plain text of an HTML text (or a PalmDOC book's), in place: the HTML
// service's plain-text conversion for a text file, through which the
// characters on the book text's style-code bytes (the euro sign, the low
// quotes, the daggers ...), written as bytes or as references, come out as
// themselves and not as book text's look-alikes.
void HtmlToFileText(std::string& text);

// "Converts htm html rtf qrhtm qrhtml qrrtf pdb prc files into .txt"
std::string DescriptionLine();
// "Remember to delete the source files ( htm html rtf qrhtm qrhtml qrrtf pdb prc)"
std::string ReminderText();

// The text file of a source: its name without the extension, and ".txt";
// "_FAILED.txt" for a PalmDOC file that could not be read.
std::string TextFileFor(const std::string& source);
std::string FailedFileFor(const std::string& source);

// The characters a reader sees in an HTML text (or a plain one): those
// outside its head, tags, comments and style blocks, an entity or character
// reference counting as one character (a no-break space as none). Blanks,
// line ends, control characters and the no-break space are not counted.
size_t ReadableCharacters(std::string_view html);
// The characters of a plain text, counted the same way (no markup).
size_t VisibleCharacters(std::string_view text);
// True when a text file holding `written` characters is far shorter than a
// source holding `readable`: less than half of it.
bool FarShorter(size_t written, size_t readable);

// A source the run kept for a reason, by its entry (the path below the folder).
struct KeptSource {
    std::string entry;
    std::string reason;
};
// The message that closes a run that kept sources for a reason: those not
// converted and those converted but not deleted, each list with its heading
// and at most kSummaryLines entries. "" when there are none.
inline constexpr size_t kSummaryLines = 20;
std::string RunSummary(const std::vector<KeptSource>& notConverted, const std::vector<KeptSource>& notDeleted);

} // namespace recaster
