// Whole-file text: one read or one write per call, bytes unchanged.
#include "files/cSharedFileSubs.h"

#include <optional>
#include <utility>

#include "files/FileSubsInternal.h"
#include "platform/FileReadAhead.h"
#include "platform/FileTable.h"

using namespace filesubs;

namespace {

// Used only on failure paths: an exception from this second close is swallowed, so the failure
// already logged is the one recorded.
void CloseQuietly(int number)
{
    try {
        rt::Close(number);
    } catch (...) {
    }
}

} // namespace

// A missing file gives false and an empty text without logging anything; otherwise the whole file
// is read in binary mode, so line ends and bytes pass through unchanged.
bool cSharedFileSubs::LoadTextFile(const std::string& Filename, std::string& TextString)
{
    if (!FileExists(Filename)) {
        TextString.clear();
        return false;
    }
    int n = 0;
    try {
        n = rt::FreeFile();
        rt::Open(n, Filename, rt::OpenMode::Binary);
        std::string content = rt::ReadAll(n);
        rt::Close(n);
        // The caller's string is replaced only after Close has succeeded, so a failure at any
        // earlier step leaves nothing partly filled.
        TextString = std::move(content);
        return true;
    } catch (...) {
        LogFailure(rt::ToRtError(std::current_exception()), "LoadTextFile");
        // n is still 0 when FreeFile itself threw, so in that case no close is attempted.
        if (n > 0 && rt::IsOpen(n))
            CloseQuietly(n);
        // Nothing half-read is handed on.
        TextString.clear();
        return false;
    }
}

bool cSharedFileSubs::LoadTextFile(const std::string& Filename, std::string& TextString, rt::FileReadAhead readAhead)
{
    // Bytes the read-ahead already holds for this name are used without touching the disk;
    // otherwise the plain load runs.
    if (std::optional<std::string> bytes = readAhead.Take(Filename, 0)) {
        TextString = std::move(*bytes);
        return true;
    }
    return LoadTextFile(Filename, TextString);
}

bool cSharedFileSubs::ReadTextFile(const std::string& Filename, std::string& TextString)
{
    return LoadTextFile(Filename, TextString);
}

bool cSharedFileSubs::WriteTextFile(const std::string& Filename, const std::string& TextString)
{
    const int n = CreateOutputFile(Filename);
    // A number of 0 or below means no file was created; nothing is written and false comes back.
    if (n <= 0)
        return false;
    // The file's name joins a failure's record only when there is one.
    const auto suffix = [&] { return Older() ? std::string() : " writing " + Filename; };
    bool ok = true;
    try {
        rt::Print(n, TextString);
    } catch (...) {
        LogFailure(rt::ToRtError(std::current_exception()), "WriteTextFile", suffix());
        ok = false;
    }
    // Close is attempted even after Print failed, so the file number is not left open; either
    // failure makes the result false.
    try {
        rt::Close(n);
    } catch (...) {
        LogFailure(rt::ToRtError(std::current_exception()), "WriteTextFile", suffix());
        ok = false;
    }
    return ok;
}

bool cSharedFileSubs::SaveTextFile(const std::string& Filename, const std::string& TextString)
{
    return WriteTextFile(Filename, TextString);
}

void cSharedFileSubs::AppendToTextFile(const std::string& Filename, const std::string& TextString)
{
    const int n = OpenAppendFile(Filename);
    if (n <= 0)
        return;
    try {
        rt::PrintLine(n, TextString);
    } catch (...) {
        LogFailure(rt::ToRtError(std::current_exception()), "AppendToTextFile");
    }
    try {
        rt::Close(n);
    } catch (...) {
        LogFailure(rt::ToRtError(std::current_exception()), "AppendToTextFile");
    }
}

// Counts one LineInput call per line until Eof, so an empty file gives 0; a missing file or any
// failure also gives 0, and unlike the load, nothing is logged.
std::int32_t cSharedFileSubs::LinesInFile(const std::string& Filename)
{
    if (!FileExists(Filename))
        return 0;
    int n = 0;
    try {
        n = rt::FreeFile();
        rt::Open(n, Filename, rt::OpenMode::Input);
        std::int32_t count = 0;
        while (!rt::Eof(n)) {
            rt::LineInput(n);
            ++count;
        }
        rt::Close(n);
        return count;
    } catch (...) {
        if (n > 0 && rt::IsOpen(n))
            CloseQuietly(n);
        return 0;
    }
}
