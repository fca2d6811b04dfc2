#include "collection/GutDownloads.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>

#include "files/cSharedFileSubs.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Trail.h"

namespace gutcat {
namespace {

const char* const kTooLargeForABook = "The zip file unpacks to more than a book needs";

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(rt::NativePath(path).c_str(), &st) == 0;
}

std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : cp1252::ToLower(name.substr(dot + 1));
}

bool IsTextMember(const rt::archive::Member& m)
{
    if (m.folder || m.link || m.encrypted)
        return false;
    const std::string ext = LowerExtension(rt::archive::FilePart(m.name));
    return ext == "txt" || ext == "htm" || ext == "html";
}

// Renames without replacing anything named target.
bool RenameNative(const std::string& source, const std::string& target)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a second name, then the first one goes.
    if (link(source.c_str(), target.c_str()) == 0) {
        unlink(source.c_str());
        return true;
    }
    struct stat st {};
    if (errno == EEXIST || lstat(target.c_str(), &st) == 0)
        return false;
    return rename(source.c_str(), target.c_str()) == 0;
}

bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

struct NewFile {
    rt::archive::Status status = rt::archive::Status::Ok;
    std::string path; // "" unless Ok
    long long bytes = 0;
};

// Streams the archive member at index into a new file in folder and gives it
// the first free form of name. A failure leaves nothing of it in the folder.
NewFile WriteNewFile(const std::string& folder, const std::string& name, const std::string& archive, size_t index,
                     const rt::archive::Limits& limits)
{
    using rt::archive::Status;
    NewFile out;
    std::string temp = rt::NativePath(rt::AddSlashIfMissing(folder)) + ".quirelle-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        out.status = Status::WriteFailed;
        return out;
    }
    out.status = rt::archive::StreamMember(archive, index, limits, [&](const char* bytes, size_t size) {
        out.bytes += static_cast<long long>(size);
        return WriteAll(fd, bytes, size);
    });
    if ((fchmod(fd, 0644) != 0 || ::close(fd) != 0) && out.status == Status::Ok)
        out.status = Status::WriteFailed;
    if (out.status == Status::Ok) {
        // Another file may take the free name first: try the next one.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string target = FreePathInFolder(folder, name);
            if (RenameNative(temp, rt::NativePath(target))) {
                out.path = target;
                return out;
            }
            if (!Exists(target))
                break;
        }
        out.status = Status::WriteFailed;
    }
    unlink(temp.c_str());
    return out;
}

} // namespace

std::string SafeFileName(std::string_view name)
{
    const size_t cut = name.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == "..")
        return {};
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

std::string FreePathInFolder(const std::string& folder, const std::string& name)
{
    const std::string base = rt::AddSlashIfMissing(folder);
    if (!Exists(base + name))
        return base + name;
    const size_t dot = name.rfind('.');
    const std::string root = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (int n = 2;; ++n) {
        const std::string candidate = base + root + " (" + std::to_string(n) + ")" + ext;
        if (!Exists(candidate))
            return candidate;
    }
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    return RenameNative(rt::NativePath(from), rt::NativePath(to));
}

bool LooksLikeErrorPage(const std::string& path)
{
    const long long length = rt::FileLength(path);
    if (length < 0 || length >= 5000)
        return false;
    std::string text;
    try {
        text = rt::ReadFileHead(path, 5000);
    } catch (...) {
        return false;
    }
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
    if (fileName.find('?') == std::string::npos || fileName.size() < 2)
        return;
    const std::string_view rest = std::string_view(fileName).substr(1);
    const size_t at = fileList.rfind(rest);
    if (at == std::string_view::npos || at == 0)
        return;
    const char supplied = fileList[at - 1];
    std::string resolved = fileName;
    for (char& c : resolved)
        if (c == '?')
            c = supplied;
    std::string changed;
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

rt::archive::Limits BookLimits()
{
    rt::archive::Limits limits;
    limits.memberBytes = 64LL * 1024 * 1024;
    limits.totalBytes = 256LL * 1024 * 1024;
    limits.ratio = 200;
    limits.ratioFrom = 1024 * 1024;
    return limits;
}

UnpackedBook UnpackZippedBook(const std::string& archive, const std::string& folder, const std::string& finalName,
                              const rt::archive::Limits& limits)
{
    using rt::archive::Status;
    UnpackedBook out;
    const rt::archive::Listing listing = rt::archive::List(archive);
    if (listing.status == rt::archive::Status::OpenFailed)
        return out;
    long chosen = -1;
    long long largest = -1;
    for (size_t i = 0; i < listing.members.size(); ++i) {
        const rt::archive::Member& m = listing.members[i];
        if (!IsTextMember(m))
            continue;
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
            out.refusal = kTooLargeForABook;
            return out; // nothing else of such an archive is unpacked
        }
        if (written.status != Status::Ok)
            rt::RecordInTrail("Cannot read archive member " + book.name, "UnpackBook", "frmGUT");
        out.bookFile = written.path;
        if (written.status == Status::Ok)
            others.limits->totalBytes -= written.bytes;
    }
    others.keepFolders = true;
    others.overwrite = false;
    others.wanted = [chosen](const rt::archive::Member&, size_t index) { return static_cast<long>(index) != chosen; };
    const rt::archive::ExtractResult extracted = rt::archive::Extract(archive, folder, others);
    if (extracted.status == Status::TooLarge)
        out.refusal = kTooLargeForABook;
    else if (chosen < 0)
        out.unpacked = listing.status == Status::Ok && extracted.status == Status::Ok;
    else
        out.unpacked = !out.bookFile.empty();
    return out;
}

} // namespace gutcat
