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
// A book read from an archive keeps its own place whichever way it is
// reached: the archive named on the command line, in the chooser or as the
// last book (the member picked, or the only one), or its History entry,
// which names the member's copy in a folder of ours in the temporary folder
// whose record names the archive, the member and the archive's count of
// books (platform/OwnedFolders.h). The book of an archive that holds one
// book keeps its place under the archive's name; a book of an archive of
// several keeps it under the archive's name, "/" and the member's file name
// (NOVELS.ZIP/FIRST.TXT), which no book file's own name can be, so two
// archives that each hold a book.txt keep their places apart. A record of an
// earlier build tells no count: the archive is listed for it, and one that
// cannot be read counts as one book, as that build kept it.
//
// Lines stored before are still read where the book's own key has none:
// the member's name, under which earlier builds kept the place of a copy
// opened from History (any book of that name shares it, as the file name is
// a book's key), for either kind of archive. A place kept under the name of
// an archive of several books is never read for one of them: those builds
// kept there the place of whichever of its books was read last, a position
// in another text for all the others. Where the book's own key and the
// member's name are both stored, the own key wins; the member's line is never
// changed or removed here, as it may be another book's.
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
// A member of an archive as a load opens it: the archive as the load was
// given it (CurrentFile names it while the book is open) and the path of the
// member's copy, whose folder's record tells the archive's count of books.
struct MemberOpened {
    std::string ArchivePath;
    std::string MemberPath;
};
// The archive is being opened at its member: until another archive is, the
// archive's path stands for that book of it. Answers the one opened before,
// for a load that stops to hand back.
MemberOpened openingarchivemember(MemberOpened Opened);
// Deletes every bookmark, also those other readers saved, and writes the
// empty file.
void eraseallbookmarks();

// The file the store reads and writes.
std::string BookmarksFile();
// Test seam: closes the store, as a fresh process would find it.
void ResetForTests();

} // namespace mSharedBookmarks
