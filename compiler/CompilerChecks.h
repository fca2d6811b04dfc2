#pragma once
// The compiler window's rules, apart from the window: the checks of the four
// entries, the output extension of each book mode, and what the two file
// pickers accept. Extensions are always the end of the name ("story.brn"),
// never a piece found somewhere in the path ("old.brn/story").
#include <string>

namespace pressling {

// The book modes; 0 only until start-up sets the first mode.
constexpr short kModeNone = 0;
constexpr short kModeBFL = 1;
constexpr short kModeBRN = 2;

// The first version of this suite whose reader reads the books the compiler
// writes. It names the format's first reader, so it stays when the suite's
// own version moves on.
inline constexpr const char* kFirstReadingVersion = "1.0.0";

// What the checks say of an input that names a folder, followed by the input.
inline constexpr const char* kInputIsFolderMessage = "Please choose a book file, not a folder: ";
// What the checks say of an output that is the input file itself.
inline constexpr const char* kOutputIsInputMessage = "Output file must not be the input file";

struct Entries {
    std::string title;
    std::string author;
    std::string input;
    std::string output;
};

struct Verdict {
    bool ok = false;
    std::string message; // the status line
};

// The checks in their fixed order; the first that fails gives the message.
// The last refuses an output that is the input file itself.
Verdict CheckEntries(const Entries& entries, short bookMode);

// True when output names the file that input names (one device and inode),
// however the path is spelt: through a symbolic link, with "." or "..", or
// as a hard link. False when either name does not lead to a file.
bool OutputIsInput(const std::string& input, const std::string& output);

// True when name ends in extension (".brn"), letter case ignored.
bool EndsWithExtension(const std::string& name, const std::string& extension);

// The output path after a switch to mode: an ending of the other mode's
// extension becomes this mode's (in the same letter case); the rest of the
// path, and a path without either ending, stay exactly as they are.
std::string OutputForMode(const std::string& output, short mode);

// The mode a loaded output path asks for: BRN when it ends in ".brn", else BFL.
short ModeForOutput(const std::string& output);

// The input picker takes an existing file whose extension is one of the book
// kinds the compiler reads (.txt, .htm, .html, .qrtxt, .qrhtm, .qrhtml).
bool AcceptInputPick(const std::string& picked);

// What the output box takes from the save dialog: "" for a cancel or a bare
// pattern; the name with ".BRN" or ".BFL" appended when it lacks the mode's.
std::string OutputFromPick(const std::string& picked, short bookMode);

} // namespace pressling
