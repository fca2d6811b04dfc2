#pragma once
// A step run where some system calls fail as another file system's would (a
// disk without room): in a forked process (OtherProcess) with those calls
// refused (SystemCallFilter), its text told back through pwrite, which stays
// allowed whatever the step's calls are refused.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/SystemCallFilter.h"

// What step answered in the other process; none when the filter could not be
// installed or the process failed otherwise.
std::optional<std::string> TextWithCallsRefused(const std::vector<RefusedCall>& calls,
                                                const std::function<std::string()>& step);
