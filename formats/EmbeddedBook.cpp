#include "formats/EmbeddedBook.h"

#include <fstream>
#include <iterator>

#include "platform/AppPaths.h"
#include "platform/HeldFiles.h"

namespace EmbeddedBook {
namespace {

// Read through a volatile pointer so that the compiler cannot fold the
// conversion into an 8-bit copy of the text.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (const volatile char16_t* p = text; *p; ++p)
        out.push_back(static_cast<char>(*p));
    return out;
}

// The program folder when a file can be created in it, else "".
std::string ProgramFolderIfWritable()
{
    const std::string folder = rt::ProgramFolder();
    // Held while it is there (platform/HeldFiles.h): one left by a process
    // that died here goes as the other dead temporary files do.
    const rt::HeldFile probe(rt::TemporaryPatternIn(rt::NativePath(folder)),
                             rt::HeldFile::Naming::Pattern, std::nothrow);
    return probe.fd() >= 0 ? folder : std::string();
}

} // namespace

std::string HeaderMarker() { return Narrow(u"[START][HEADER]"); }

std::string BookMarker() { return Narrow(u"[START][BOOK]"); }

bool Find(const std::string& program, std::string& header, std::string& compiled)
{
    const std::string headerMarker = HeaderMarker();
    const size_t at = program.find(headerMarker);
    if (at == std::string::npos)
        return false;
    const size_t headerStart = at + headerMarker.size();
    const std::string bookMarker = BookMarker();
    const size_t bookAt = program.find(bookMarker, headerStart);
    if (bookAt == std::string::npos)
        return false;
    header = program.substr(headerStart, bookAt - headerStart);
    compiled = program.substr(bookAt + bookMarker.size());
    return true;
}

bool ReadFromProgram(const std::string& programPath, std::string& header, std::string& compiled)
{
    std::ifstream in(rt::NativePath(programPath), std::ios::binary);
    if (!in)
        return false;
    const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Find(program, header, compiled);
}

std::string NewBookFile()
{
    const std::string program = ProgramFolderIfWritable();
    return (program.empty() ? rt::DataFolder() : program) + "/NewBook";
}

} // namespace EmbeddedBook
