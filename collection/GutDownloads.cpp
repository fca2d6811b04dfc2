#include "collection/GutDownloads.h"

#include <algorithm>

#include "files/cSharedFileSubs.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Trail.h"

namespace gutcat {
namespace {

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

UnpackedBook UnpackZippedBook(const std::string& archive, const std::string& folder, const std::string& finalName)
{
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
    rt::archive::ExtractOptions others;
    others.keepFolders = true;
    others.overwrite = false;
    others.wanted = [chosen](const rt::archive::Member&, size_t index) { return static_cast<long>(index) != chosen; };
    const rt::archive::ExtractResult extracted = rt::archive::Extract(archive, folder, others);
    if (chosen < 0) {
        out.unpacked = listing.status == rt::archive::Status::Ok && extracted.status == rt::archive::Status::Ok;
        return out;
    }
    // The book's text is taken by content; its stored name never becomes a path.
    std::string bytes;
    const rt::archive::Member& book = listing.members[static_cast<size_t>(chosen)];
    if (!rt::archive::ReadMember(archive, book.name, rt::archive::CurrentLimits().memberBytes, bytes)) {
        rt::RecordInTrail("Cannot read archive member " + book.name, "UnpackBook", "frmGUT");
        return out;
    }
    out.bookFile = rt::WriteNewFile(folder, finalName, bytes);
    out.unpacked = !out.bookFile.empty();
    return out;
}

} // namespace gutcat
