#pragma once
// The reading positions of every book the reader has shown, keyed by the
// book's file name alone (so books of the same name share one), held in
// memory from the first use and kept in BookMarks.ini in the data folder.
// A position is the character position in the book text at which the
// bookmarked page starts. The file is written only by savebookmarks (at an
// orderly exit) and eraseallbookmarks; a save changes in it only the
// bookmarks this reader changed, so readers on one data folder keep each
// other's (cSHAREDSettings::SaveSettings).
//
// A book read from an archive has one place whichever way it is reached: the
// archive named on the command line, in the chooser or as the last book, or
// its History entry, which names the member's copy in a folder of ours in the
// temporary folder. That copy's place is kept under the name of the archive
// its folder's record names (platform/OwnedFolders.h), as the archive's own;
// the members of one archive share its place, as they do through the archive.
// Earlier builds kept the copy's place under the member's name: that place is
// still read, by either way in, while the archive has none of its own. Where
// both are stored the archive's wins: the store keeps no time of a store, and
// the member's name may be shared by any other book of that name, so only
// the archive's is surely this book's. The member's place is never changed or
// removed here, as it may be that other book's.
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
// The archive at ArchivePath is being opened at its member, whose copy is
// MemberPath: until another archive is opened, the archive's place is looked
// for under the member's name too while the archive has none of its own.
void openingarchivemember(const std::string& ArchivePath, const std::string& MemberPath);
// Deletes every bookmark, also those other readers saved, and writes the
// empty file.
void eraseallbookmarks();

// The file the store reads and writes.
std::string BookmarksFile();
// Test seam: closes the store, as a fresh process would find it.
void ResetForTests();

} // namespace mSharedBookmarks
