#pragma once
// The file steps of a download from the catalogue browser. Every name that
// comes from outside (an address, the catalogue, an archive) is cut to a
// plain file name and kept inside the folder it is meant for; a file that is
// already there is never replaced: a new one takes the next free name
// (rt::FreePathInFolder, rt::WriteNewFile).
#include <string>
#include <string_view>

#include "platform/Archive.h"

namespace gutcat {

// The text after the last "/" or "\" of a name from outside, when it is usable
// as a file name inside a folder; "" when it is empty, "." or "..", or holds a
// control character.
std::string SafeFileName(std::string_view name);

// An address with "/" at its end (an empty address stays empty).
std::string WithFinalSlash(std::string address);

// A server's error page in place of a file: under 5000 bytes and holding
// "</HTML>" in any letter case. A missing file is none.
bool LooksLikeErrorPage(const std::string& path);

// "Title - <file root>.txt": the title made safe for a file name, " - ", the
// server's file name without its last extension, ".txt".
std::string BookFinalName(const std::string& title, const std::string& serverName);

// A book name holding "?" (one character the mirror's file list supplies):
// the last occurrence in the file list of the name without its first
// character gives the character before it, which replaces every "?" of the
// name; the old name is replaced by the new one in the address. Nothing
// changes when the rest does not occur.
void ResolveUnknownCharacter(std::string_view fileList, std::string& fileName, std::string& address);

// The outcome of unpacking a zipped book.
struct UnpackedBook {
    bool unpacked = false;   // the book's text, or (without one) every member, came out
    std::string bookFile;    // the text member under its final name; "" when there is none
    std::string refusal;     // for the user when something went over the limits or the disk had no room, else ""
};

// Unpacks a zipped book into folder: its only or largest text member (".txt",
// ".htm" or ".html") is written first, as finalName (the next free name when
// that is taken), whatever its stored name; every other member goes below the
// folder under its stored folders, leaving files that exist as they are.
// Members that would leave the folder, links and special files are refused and
// logged. Every file is streamed to a temporary file beside its target and
// named only when it is whole. A member that goes over the limits is refused,
// with a refusal for the user: when it is the book's text nothing else is
// unpacked; members written whole before it stay. A disk without room for a
// member is named in the refusal too. The limits are a book's
// (rt::archive::BookLimits), as on the reader's own archive code path.
UnpackedBook UnpackZippedBook(const std::string& archive, const std::string& folder,
                              const std::string& finalName,
                              const rt::archive::Limits& limits = rt::archive::BookLimits());

} // namespace gutcat
