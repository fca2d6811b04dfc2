#pragma once
// The orderly end of the reader and its answer to a close request from outside.
#include "reader/ReaderState.h"

class cSHAREDSettings;

namespace reader {

class IReaderWindow;

// A close request: 0 when the user closed the window (close box, system
// menu); any other reason is a close by program code, the desktop session or
// the system.
enum CloseReason : int { CloseByUser = 0, CloseByCode = 1, CloseBySession = 2, CloseBySystem = 3 };

enum class CloseVerdict {
    Refuse,             // the window could not be asked: it stays open
    CloseWithoutSaving, // a dialog is open, or the close came from outside
    Quit,               // the orderly exit
};

CloseVerdict QueryUnload(IReaderWindow& window, int reason);

// Stores the settings and bookmarks unless a dialog is open; true when the
// shutdown may follow.
bool Quit(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store);

} // namespace reader
