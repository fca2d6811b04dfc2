#pragma once
// The book named on the command line is read, and its text made of its
// bytes, on a thread of its own while the program starts; the load of that
// same file, unchanged since, takes the text instead of reading the file
// again. A read that fails, or a file changed or replaced since, leaves the
// load to read the file itself. A file whose bytes are its own book text
// (bookencoding::BytesAreBookText) is only scanned: what the load needs of
// the whole is found piece by piece, and only its beginning is kept, so the
// start is not slowed by the making of a large text the first page does not
// need.
#include <optional>
#include <string>

#include "formats/BookLoaders.h"
#include "platform/FileSystem.h"

namespace bookloaders {

// The book text of a plain text file, as clsTXT::ReadText makes it, and
// what its bytes say about its load.
struct ReadAheadText {
    std::string Text;
    PlainTextSigns Signs;
    // The file as it stood when it was read.
    rt::FileStamp Stamp;
    // Set, with the names the scan found, for a file that was only scanned:
    // Text holds its first bytes (all the reformatter's first piece reads,
    // clsStripCR::kFirstPieceReach, and one more), and the load reads the
    // whole file itself, once its first page shows, while the file is still
    // the one scanned.
    std::optional<WholeText> Scanned;
};

// Starts reading path (in the code page, as the program names files). At
// most one read ahead is kept: a second start waits for the first and drops
// it. With scanLater, a file found to be its own book text is scanned beyond
// its first piece only once ScanAheadNow is called (or the text is
// taken, or some time has passed): beside the program's busiest start-up
// step the scan would slow it. A file to be read whole is read at once.
void ReadAhead(const std::string& path, bool scanLater = false);
void ScanAheadNow();
// The text read ahead, when path names the very file read and it is
// unchanged since (the same file, size and times); waits for the read to
// end. The text is given once: whatever the answer, nothing is kept.
std::optional<ReadAheadText> TakeReadAhead(const std::string& path);

} // namespace bookloaders
