#pragma once
// The reader window's keys in Quirelle.ini: read once at start-up into the
// window and the reader options, written at an orderly exit together with the
// open book's bookmark. Every key is read and written on its own; a failure
// is recorded and the next key follows.
#include "reader/ReaderState.h"

class cSHAREDSettings;

namespace reader {

class IReaderWindow;

// The reader's one settings store (Quirelle.ini), made on first use.
cSHAREDSettings& Settings();

void ReadSettings(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store);
// Stores the bookmark and the window's 20 keys, then writes Quirelle.ini and BookMarks.ini.
void StoreSettings(ReaderState& state, IReaderWindow& window, cSHAREDSettings& store);

} // namespace reader
