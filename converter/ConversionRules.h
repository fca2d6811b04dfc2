#pragma once
// The folder converter's rules, apart from its window: which files it takes,
// how each kind becomes plain text, the clean-up of line breaks, and the
// texts built from its extension list.
#include <string>

namespace recaster {

// The kinds the converter takes, as one text; the listing's filter.
inline constexpr const char* kExtensionList = ".htm.html.rtf.qrhtm.qrhtml.qrrtf.pdb.prc";

enum class Kind { None, Html, Rtf, PalmDoc };

// The kind of a file by its whole extension (the text after the last "." of
// its name, letter case ignored). Only the listed extensions count: "notes.t",
// "main.c" or "x.h" are no kind at all.
Kind KindOf(const std::string& name);

// Every run of line breaks becomes a single one: CR LF CR LF becomes CR LF,
// CR CR becomes CR, LF LF becomes LF, each repeated until none is left.
void CollapseLineBreaks(std::string& text);

// "Converts htm html rtf qrhtm qrhtml qrrtf pdb prc files into .txt"
std::string DescriptionLine();
// "Remember to delete the source files ( htm html rtf qrhtm qrhtml qrrtf pdb prc)"
std::string ReminderText();

// The text file of a source: its name without the extension, and ".txt";
// "_FAILED.txt" for a PalmDOC file that could not be read.
std::string TextFileFor(const std::string& source);
std::string FailedFileFor(const std::string& source);

} // namespace recaster
