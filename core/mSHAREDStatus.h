#pragma once
// The status window's one line. While no status window is open a status line
// goes nowhere. The window itself installs the sink that shows the lines (tests
// install a recorder the same way).
#include <functional>
#include <string>

namespace mSHAREDStatus {

using StatusSink = std::function<void(const std::string& line)>;

// Shows the text in the status window when one is open; otherwise does nothing.
void ShowOnStatus(const std::string& text);

// The open status window's line; an empty sink means no window is open.
void SetStatusSink(StatusSink sink);

} // namespace mSHAREDStatus
