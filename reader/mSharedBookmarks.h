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
// which names the member's copy in a folder of ours in the temporary folder.
// The load that opens it tells the store which book of an archive the path
// it opened stands for (openingarchivebook, with the book the load learnt
// where the member was picked or from the record of the copy's folder); the
// store takes the book from there and never works it out again from a path.
// The place is kept under the archive's file name, "/" and the member's whole
// name as the archive lists it (NOVELS.ZIP/A/BOOK.TXT), which no book file's
// own name can be, whatever the archive's count of books: a/book.txt and
// b/book.txt, and two archives that each hold a book.txt, keep their places
// apart, and a book keeps its place when the archive gains or loses a book.
// A folder an earlier build made names the member as that build's record
// did (by its file name where no other book of the archive has it), and its
// book keeps the place that build kept under that name. Two members whose
// names differ only in letter case or commas share one key (SharePlace): the
// load refuses the later of them.
//
// Lines stored before are still read while the book's own key has none,
// each only where it can be no other book's place (the archive's books as
// the load listed them; an archive that could not be read counts as holding
// this book alone, as earlier builds took it):
// - the archive's name and "/" and the member's file name, where the member
//   lies in a folder of the archive and no other book of it has that file
//   name (the key of a book of an archive of several before);
// - the archive's own name, where the archive holds this one book, or the
//   record of an earlier build told that it did then (the key of a book of
//   an archive of one before; builds before that kept there the place of
//   whichever of the archive's books was read last);
// - the member's file name, where no other book of the archive has it (under
//   it earlier builds kept the place of a copy opened from History; any book
//   file of that name shares it).
// The book's own key wins over all of them; the earlier lines are never
// changed or removed here, as they may be another book's.
#include <cstdint>
#include <optional>
#include <string>

#include "core/cSHAREDSettings.h"
#include "reader/ArchiveBooks.h"

namespace mSharedBookmarks {

void initialiseifnecessary();
void loadbookmarks();
void savebookmarks();
// The save of the reader's quit, which tells a read-only file, a missing
// folder, another program's save that does not end or a full disk with the
// settings' save (cSHAREDSettings::SaveSettingsTellingCaller).
cSHAREDSettings::SaveOutcome savebookmarkstellingcaller();
// An empty path, or one that ends in a separator, changes nothing.
void storebookmark(const std::string& BookPath, int32_t Position);
// 0 when the book has no bookmark or its value is no number.
int32_t retrievebookmark(const std::string& BookPath);
// A book of an archive as a load opens it: the path that stands for it while
// it is open (the archive as the load was given it, which CurrentFile names,
// or the member's copy History or the last book opened) and the book.
struct BookOpened {
    std::string Path;
    reader::ArchiveBook Book;
};
// Until another book of an archive is opened, Opened's path stands for its
// book. Answers the one opened before, for a load that stops to hand back.
std::optional<BookOpened> openingarchivebook(std::optional<BookOpened> Opened);
// The key the place of a book of an archive is kept under.
std::string PlaceKey(const reader::ArchiveBook& book);
// True when the store holds a place under the book's own key.
bool haskeptplace(const reader::ArchiveBook& book);
// True when the store keeps the places of the two names under one key: they
// differ in letter case or commas alone.
bool SharePlace(const std::string& name, const std::string& other);
// Deletes every bookmark, also those other readers saved, and writes the
// empty file; a file that cannot be written is told as the bookmarks file
// with its reason (cSHAREDSettings::ShowRefusals) and stays as it is.
void eraseallbookmarks();

// The file the store reads and writes.
std::string BookmarksFile();
// Test seam: closes the store, as a fresh process would find it.
void ResetForTests();

} // namespace mSharedBookmarks
