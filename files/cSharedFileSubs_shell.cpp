// Opening a file or folder with the program the desktop associates with it.
// The answer keeps the shell's coding: above 32 when the opening started,
// otherwise one of its error codes. Nothing waits for the opened program.
#include "files/cSharedFileSubs.h"

#include <exception>

#include "files/FileSubsInternal.h"
#include "platform/RtError.h"
#include "platform/Shell.h"

namespace {

// The shell's codes for the outcomes of a hand-over.
constexpr std::int32_t kStarted = 42;
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kNoAssociation = 31;

std::int32_t ShellAnswer(rt::ShellResult result)
{
    switch (result) {
    case rt::ShellResult::Opened: return kStarted;
    case rt::ShellResult::NotFound: return kFileNotFound;
    case rt::ShellResult::Refused: return kAccessDenied;
    case rt::ShellResult::Failed: return kNoAssociation;
    }
    return kNoAssociation;
}

// The name goes to the desktop whole, as one argument: no quoting is needed
// and none is added. The working folder is only a hint desktop openers ignore.
std::int32_t Open(const std::string& Filename, const std::string& Path, const char* procedure)
{
    try {
        return ShellAnswer(rt::ShellOpen(Filename, Path));
    } catch (...) {
        filesubs::LogFailure(rt::ToRtError(std::current_exception()), procedure);
        return 0;
    }
}

} // namespace

std::int32_t cSharedFileSubs::RunFile(const std::string& Filename, const std::string& Path)
{
    return Open(Filename, Path, "RunFile");
}

// Arguments only matter for programs, and the suite starts no programs: a
// program is refused like in RunFile, and a document opens without them.
// Every desktop window opens shown; Hidden cannot be honoured.
std::int32_t cSharedFileSubs::RunFileWithParam(const std::string& Filename, const std::string& /*Param*/,
                                               const std::string& Path, bool /*Hidden*/)
{
    return Open(Filename, Path, "RunFileWithParam");
}

void cSharedFileSubs::RunFileHidden(const std::string& Filename, const std::string& Path)
{
    Open(Filename, Path, "RunFileHidden");
}
