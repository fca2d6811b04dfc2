#pragma once
// Helpers shared by the source files of cSharedFileSubs: log names of the two
// library forms, failure records, and system calls on code-page names.
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/RtError.h"

namespace filesubs {

// True in programs that carry the older library form.
bool Older();
// The module name failures are recorded under.
const char* Module();
// The procedure name: the older form writes several in lower case.
const char* Proc(const char* current, const char* older);

// Records "<description> (<number>)<suffix>" in the action trail.
void LogFailure(const rt::RtError& e, std::string_view procedure, const std::string& suffix = "");
// The runtime failure for a failed system call's errno.
[[noreturn]] void RaiseErrno(int err);

// stat of a code-page name; false when it cannot be read.
bool Stat(const std::string& name, struct stat& st);

// The log line a read-only file gets when it cannot be made writable.
std::string ReadOnlyLine(const std::string& name);

} // namespace filesubs
