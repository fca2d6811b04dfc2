#pragma once
// The reader window's keys in Quirelle.ini: read once at start-up into the
// window, the reader options and the reader's state, written at an orderly
// exit from those values (the menus only show them) together with the open
// book's bookmark. The reader passes the program's store,
// cSHAREDSettings::Instance(); the stub reader, in the older library form,
// neither reads nor writes the recent-book, language and sentence-spacing
// keys. Every key is read and written on its own; a failure is recorded and
// the next key follows.
#include "reader/ReaderState.h"

class cSHAREDSettings;

namespace reader {

class IReaderWindow;

void ReadSettings(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store);
// Stores the bookmark and the window's 20 keys (16 in the stub reader's older
// form), then writes Quirelle.ini, BookMarks.ini and the History entries that
// another program's lock kept back, as one step: they wait for another
// program's lock once together, and a refusal they share (a full disk, a
// read-only file or data folder, another program saving) is told once, naming what
// could not be saved; History that its own message has just told about
// (HistoryJustTold) is not named again.
void StoreSettings(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store);

} // namespace reader
