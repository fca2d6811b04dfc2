#pragma once
// The reading positions of every book the reader has shown, keyed by the
// book's file name alone (so books of the same name share one), held in
// memory from the first use and kept in BookMarks.ini in the data folder.
// A position is the character position in the book text at which the
// bookmarked page starts. The file is written only by savebookmarks (at an
// orderly exit) and eraseallbookmarks; a save changes in it only the
// bookmarks this reader changed, so readers on one data folder keep each
// other's (cSHAREDSettings::SaveSettings).
#include <cstdint>
#include <string>

#include "core/cSHAREDSettings.h"

namespace mSharedBookmarks {

void initialiseifnecessary();
void loadbookmarks();
void savebookmarks();
// The save of the reader's quit, which tells a read-only file, another
// program's save that does not end or a full disk together with the
// settings' save (cSHAREDSettings::SaveSettingsTellingCaller).
cSHAREDSettings::SaveOutcome savebookmarkstellingcaller();
// An empty path, or one that ends in a separator, changes nothing.
void storebookmark(const std::string& BookPath, int32_t Position);
// 0 when the book has no bookmark or its value is no number.
int32_t retrievebookmark(const std::string& BookPath);
// Deletes every bookmark, also those other readers saved, and writes the
// empty file.
void eraseallbookmarks();

// The file the store reads and writes.
std::string BookmarksFile();
// Test seam: closes the store, as a fresh process would find it.
void ResetForTests();

} // namespace mSharedBookmarks
