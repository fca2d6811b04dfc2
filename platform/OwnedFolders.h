#pragma once
// Folders of ours that say whose they are. A file of ours that must keep a
// name of its own (an archive member's copy, the clipboard's text) lives
// alone in a folder of ours in the temporary folder (".quirelle-tmp-XXXXXX",
// platform/HeldFiles.h), and that folder holds a record of ours,
// ".quirelle-folder", naming the data folder whose reader made it and, for a
// member's copy, the archive, the member and how many books the archive held
// (records of earlier builds do not tell the count). The temporary folder may be
// shared by the readers of several data folders (without QUIRELLE_HOME it is
// the user's cache folder), so a tidy asks the History and the last book of
// the data folder the record names, not only its own, before the folder
// goes (reader/StaleSaves.cpp).
//
// A member's copy has one home: its folder's name is made from the data
// folder, the archive and the member, so opening the same member of the same
// archive again finds the same folder (the same path, one History entry) and
// replaces only our own copy there, while a member of the same name from
// another archive, or from the same archive for another data folder, gets a
// folder of its own. The name is a hash, so the record decides: a folder of
// that name whose record names something else (another count of books
// included, or none, as an earlier build wrote it) is passed over for the
// next name of the series.
//
// Paths are the file system's spelling.
#include <optional>
#include <string>

namespace rt {

class ReadingHold;

// What a folder of ours says of itself.
struct FolderOwner {
    std::string dataFolder; // the data folder whose reader made it (code-page text)
    std::string archive;    // the archive a member's copy came from, "" for none
    std::string member;     // the member as the archive lists it, "" for none
    int books = 0;          // the archive's members of a book's kind, 0 when not told

    bool operator==(const FolderOwner&) const = default;
};

// The name of the record in a folder of ours.
constexpr const char* kFolderRecordName = ".quirelle-folder";

// A new folder of ours in parent under a fresh marked name, held by hold from
// the moment it is made, with its record written. Answers its path, or ""
// with errno telling why none could be made.
std::string MakeOwnedFolder(const std::string& parent, const FolderOwner& owner, ReadingHold& hold);

// The folder of ours in parent for owner's member copy, held by hold: the
// one made for it before when it is there (what it holds stays for the
// caller to replace), else a new one given the name of that owner. Answers
// its path, or "" with errno telling why none could be made. Where the new
// folder cannot take that name (the file system has no rename that refuses
// to replace, or the rename fails otherwise), it keeps its fresh name.
std::string HeldFolderFor(const std::string& parent, const FolderOwner& owner, ReadingHold& hold);

// The record of the folder of ours at path; none when it has none (a folder
// of an earlier build, or one whose maker died before writing it) or the
// record is not ours.
std::optional<FolderOwner> ReadFolderOwner(const std::string& path);
// The same for the folder open at folderFd, read through that descriptor.
std::optional<FolderOwner> ReadFolderOwnerAt(int folderFd);

} // namespace rt
