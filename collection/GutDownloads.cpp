/*
 * Carries out the file steps of a catalogue download: cutting outside names to plain file names,
 * spotting a server's error page, building a book's final name, filling in a character the mirror
 * left as "?", and unpacking a zipped book. UnpackZippedBook picks the largest text member,
 * streams it through WriteNewFile under the final name, lowers the remaining total limit by the
 * bytes written, then extracts every other member with rt::archive::Extract. The TooLarge and
 * NoSpaceLeft helpers build the refusals shown to the user.
 */
#include "collection/GutDownloads.h"

#include <algorithm>
#include <cerrno>

#include "files/cSharedFileSubs.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Trail.h"

namespace gutcat {
namespace {

// The refusal for the user, naming the bound that was crossed as Open URL names
// its own: the book's text is held to one bound (its member's, or the total
// when that is less); another member to its member's and to what is left of
// the total, so both are named.
std::string TooLargeForABook(const std::string& bound)
{
    return "The zip file unpacks to more than a book may hold (" + bound + ")";
}

std::string BookTextTooLarge(const rt::archive::Limits& limits)
{
    // With a member bound of 50 MB and a total of 40 MB, the 40 MB total is named.
    return TooLargeForABook(rt::archive::SizeText(std::min(limits.memberBytes, limits.totalBytes)));
}

std::string MemberTooLarge(const rt::archive::Limits& limits)
{
    // When the member bound is not below the total, the total is the tighter bound for any member,
    // so one figure is named.
    if (limits.memberBytes >= limits.totalBytes)
        return BookTextTooLarge(limits);
    return TooLargeForABook(rt::archive::SizeText(limits.memberBytes) + " a file, " +
                            rt::archive::SizeText(limits.totalBytes) + " in all");
}

// The refusal for the user when the disk of folder took no more.
std::string NoSpaceLeft(std::string folder)
{
    // A trailing slash is dropped for the message, but a lone "/" is kept.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return "The zip file could not be unpacked to " + folder + ": there is no space left on the disk";
}

std::string LowerExtension(const std::string& name)
{
    // Example: "Book.TXT" gives "txt", "a.tar.gz" gives "gz", and a name without a dot gives "".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : cp1252::ToLower(name.substr(dot + 1));
}

bool IsTextMember(const rt::archive::Member& m)
{
    // Folders, links and encrypted members are never taken as the book's text.
    if (m.folder || m.link || m.encrypted)
        return false;
    const std::string ext = LowerExtension(rt::archive::FilePart(m.name));
    return ext == "txt" || ext == "htm" || ext == "html";
}

struct NewFile {
    rt::archive::Status status = rt::archive::Status::Ok;
    std::string path; // "" unless Ok
    long long bytes = 0;
};

// Streams the archive member at index into a new file in folder under the
// first free form of name. A failure leaves nothing of it in the folder.
NewFile WriteNewFile(const std::string& folder, const std::string& name, const std::string& archive, size_t index,
                     const rt::archive::Limits& limits)
{
    using rt::archive::Status;
    NewFile out;
    out.status = Status::WriteFailed; // until the member streamed whole
    int writeError = 0;
    out.path = rt::WriteNewFile(folder, name, [&](int fd) {
        // Each chunk is counted before it is written; a nonzero result of rt::WriteWhole is kept
        // in writeError and stops the stream by returning false.
        out.status = rt::archive::StreamMember(archive, index, limits, [&](const char* bytes, size_t size) {
            out.bytes += static_cast<long long>(size);
            return (writeError = rt::WriteWhole(fd, {bytes, size})) == 0;
        });
        // WriteFailed from the stream means the sink refused a chunk, so the saved write error
        // picks the status.
        if (out.status == Status::WriteFailed)
            out.status = rt::archive::WriteFailure(writeError);
        return out.status == Status::Ok;
    });
    // Streamed whole, but not flushed or named.
    if (out.path.empty() && out.status == Status::Ok)
        out.status = rt::archive::WriteFailure(errno);
    return out;
}

} // namespace

std::string SafeFileName(std::string_view name)
{
    // Example: "docs\a.txt" gives "a.txt"; "a/.." and "a/" give "".
    const size_t cut = name.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == "..")
        return {};
    // Bytes below 32 and the byte 127 reject the name; bytes above 127 are kept.
    for (const char c : last)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return {};
    return std::string(last);
}

std::string WithFinalSlash(std::string address)
{
    if (!address.empty() && address.back() != '/')
        address += '/';
    return address;
}

bool LooksLikeErrorPage(const std::string& path)
{
    const long long length = rt::FileLength(path);
    // A missing file (negative length) or one of 5000 bytes or more answers false without being
    // read.
    if (length < 0 || length >= 5000)
        return false;
    std::string text;
    try {
        text = rt::ReadFileHead(path, 5000);
    } catch (...) {
        return false;
    }
    // Only ASCII letters are raised, which is enough to match "</html>" in any letter case.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text.find("</HTML>") != std::string::npos;
}

std::string BookFinalName(const std::string& title, const std::string& serverName)
{
    std::string clean = title;
    cSharedFileSubs::Instance().CleanString(clean);
    return clean + " - " + cSharedFileSubs::Instance().Fileroot(serverName) + ".txt";
}

void ResolveUnknownCharacter(std::string_view fileList, std::string& fileName, std::string& address)
{
    // Example: name "?bc.txt" with a list holding "xbc.txt" gives "xbc.txt", and "?bc.txt" in the
    // address becomes "xbc.txt" too.
    if (fileName.find('?') == std::string::npos || fileName.size() < 2)
        return;
    const std::string_view rest = std::string_view(fileName).substr(1);
    const size_t at = fileList.rfind(rest);
    // A match at the list's start has no character before it, so nothing changes.
    if (at == std::string_view::npos || at == 0)
        return;
    const char supplied = fileList[at - 1];
    std::string resolved = fileName;
    for (char& c : resolved)
        if (c == '?')
            c = supplied;
    std::string changed;
    // Every occurrence of the old name is replaced, the scan going on past each replacement.
    for (size_t pos = 0;;) {
        const size_t hit = address.find(fileName, pos);
        if (hit == std::string::npos) {
            changed += address.substr(pos);
            break;
        }
        changed += address.substr(pos, hit - pos) + resolved;
        pos = hit + fileName.size();
    }
    address = changed;
    fileName = resolved;
}

UnpackedBook UnpackZippedBook(const std::string& archive, const std::string& folder, const std::string& finalName,
                              const rt::archive::Limits& limits)
{
    using rt::archive::Status;
    UnpackedBook out;
    const rt::archive::Listing listing = rt::archive::List(archive);
    if (listing.status == rt::archive::Status::OpenFailed)
        return out;
    // chosen stays -1 when no member is a text member.
    long chosen = -1;
    long long largest = -1;
    for (size_t i = 0; i < listing.members.size(); ++i) {
        const rt::archive::Member& m = listing.members[i];
        if (!IsTextMember(m))
            continue;
        // Members are ranked by the larger of their unpacked and packed sizes; on a tie the
        // earlier member is kept.
        const long long size = std::max(m.size, m.packedSize);
        if (size > largest) {
            largest = size;
            chosen = static_cast<long>(i);
        }
    }
    // The book's text first, taken by content: its stored name never becomes
    // a path. It streams to disk, so memory stays small whatever its size.
    rt::archive::ExtractOptions others;
    others.limits = limits;
    if (chosen >= 0) {
        const rt::archive::Member& book = listing.members[static_cast<size_t>(chosen)];
        const NewFile written = WriteNewFile(folder, finalName, archive, static_cast<size_t>(chosen), limits);
        if (written.status == Status::TooLarge) {
            rt::RecordInTrail("Refused archive member " + book.name + " (too large)", "UnpackBook", "frmGUT");
            out.refusal = BookTextTooLarge(limits);
            return out; // nothing else of such an archive is unpacked
        }
        if (written.status == Status::DiskFull) {
            rt::RecordInTrail("Cannot write archive member " + book.name + " (no space left on the disk)", "UnpackBook",
                              "frmGUT");
            out.refusal = NoSpaceLeft(folder);
        } else if (written.status != Status::Ok) {
            rt::RecordInTrail("Cannot read archive member " + book.name, "UnpackBook", "frmGUT");
        }
        out.bookFile = written.path;
        // Only a book written whole shrinks the total left for the others: with a total of 100 and
        // a 30-byte book, the rest share 70.
        if (written.status == Status::Ok)
            others.limits->totalBytes -= written.bytes;
    }
    others.keepFolders = true;
    others.overwrite = false;
    // The book's member is left out; with chosen at -1 every member is wanted.
    others.wanted = [chosen](const rt::archive::Member&, size_t index) { return static_cast<long>(index) != chosen; };
    const rt::archive::ExtractResult extracted = rt::archive::Extract(archive, folder, others);
    // A refusal from this extraction replaces one from the book's write, and unpacked stays false
    // after either refusal, even when the book file was written.
    if (extracted.status == Status::TooLarge)
        out.refusal = MemberTooLarge(limits);
    else if (extracted.status == Status::DiskFull)
        out.refusal = NoSpaceLeft(folder);
    else if (chosen < 0)
        out.unpacked = listing.status == Status::Ok && extracted.status == Status::Ok;
    else
        out.unpacked = !out.bookFile.empty();
    return out;
}

} // namespace gutcat
