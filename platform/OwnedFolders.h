#pragma once
// Folders of ours that say whose they are. A file of ours that must keep a
// name of its own (an archive member's copy, the clipboard's text) lives
// alone in a folder of ours in the temporary folder (".quirelle-tmp-XXXXXX",
// platform/HeldFiles.h), and that folder holds a record of ours,
// ".quirelle-folder", naming the data folder whose reader made it and, for a
// member's copy, the archive and the member's whole name as the archive
// lists it (an earlier build also wrote how many books the archive held, and
// one before it the member's file name alone). The temporary folder may be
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
// that name whose record names something else is passed over for the next
// name of the series. The archive's count of books is no part of a member's
// folder: it stays the same folder when the archive gains or loses a book.
// A folder an earlier build made for the same member (its record told the
// count, or named the member otherwise) is found by its record and used.
//
// Paths are the file system's spelling.
#include <functional>
#include <optional>
#include <string>

namespace rt {

class ReadingHold;

// What a folder of ours says of itself.
struct FolderOwner {
    std::string dataFolder; // the data folder whose reader made it (code-page text)
    std::string archive;    // the archive a member's copy came from, "" for none
    std::string member;     // the member as the archive lists it, "" for none
    // The archive's members of a book's kind, as an earlier build's record
    // told it; 0 when not told. Written only where it is not 0.
    int books = 0;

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
// earlier, when given, tells a record an earlier build wrote for the same
// member: before a folder is made, a folder of ours in parent whose record
// it accepts is used as it is.
using EarlierOwner = std::function<bool(const FolderOwner& record)>;
std::string HeldFolderFor(const std::string& parent, const FolderOwner& owner, ReadingHold& hold,
                          const EarlierOwner& earlier = {});

// The file name (code-page text) of the copy of member (its whole name as
// the archive lists it) in its folder of ours at folder: the member's own
// file name where the file system takes it there (its bytes within NAME_MAX,
// the path within PATH_MAX), else the short name of ours
// (ShortMemberCopyName). The copy is ours: what the user sees and the place's
// key come from the member, not from this name.
std::string MemberCopyName(const std::string& member, const std::string& folder);
// "book" and the member's extension ("book" when it has none).
std::string ShortMemberCopyName(const std::string& member);

// The record of the folder of ours at path; none when it has none (a folder
// of an earlier build, or one whose maker died before writing it) or the
// record is not ours.
std::optional<FolderOwner> ReadFolderOwner(const std::string& path);
// The same for the folder open at folderFd, read through that descriptor.
std::optional<FolderOwner> ReadFolderOwnerAt(int folderFd);

} // namespace rt
