#pragma once
// The stub reader's one book loader: finds the compiled book appended to a
// program file (formats/EmbeddedBook.h gives the layout), decodes it into the
// open book's text and paginates it from its first page. The loaded file
// never becomes the window's current file, so no bookmark is kept for it.
#include <string>

namespace reader {
class IReaderWindow;
}

namespace stub {

enum class LoadOutcome {
    Shown,    // the book is decoded and paginated
    NoBook,   // the file holds no header marker; the message was shown
    BareStub, // the program's own file is the bare stub; the program must end
};

// Loads the book appended to Filename. programStart: the start-up's own file,
// where a bare stub is refused with its message. A file whose header marker
// has no book marker behind it raises error 5; every failure after the
// marker search is recorded under "LoadFile" of "frmMain" and raised again.
LoadOutcome LoadEmbeddedBook(reader::IReaderWindow& window, const std::string& Filename, bool programStart);

// The running program's own file: its full path, as the system started it.
std::string OwnProgramFile();
// Test seam: the file OwnProgramFile names ("" puts the running program back).
void SetOwnProgramFileForTests(const std::string& path);

// True for the bare stub's own names, "Quirelle_Stub" with or without ".exe",
// in any letter case, blanks around ignored.
bool IsBareStubName(const std::string& fileName);

} // namespace stub
