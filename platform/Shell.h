#pragma once
// Opening a file, folder or address with the program the desktop associates
// with it. Only web and mail addresses and local files and folders are handed
// on; any other scheme, a desktop entry and an executable file are refused and
// recorded in the action trail, so that no text from outside can start a program.
#include <string>

namespace rt {

enum class ShellResult {
    Opened,   // handed to the desktop, which accepted it
    NotFound, // a local name that does not exist
    Refused,  // not a kind of target the suite opens
    Failed,   // the desktop had nothing to open it with
};

enum class ShellTarget { Url, Local, Refused };

// How a target would be handled. Addresses are "http:", "https:" and "mailto:"
// (any case); "file:" names and names without a scheme (a one-letter scheme
// is a drive letter) are local; everything else is refused.
ShellTarget ClassifyShellTarget(const std::string& target);

// Opens target through the interaction's desktop hand-over. workingFolder is
// accepted for the callers' sake; desktop openers take none.
ShellResult ShellOpen(const std::string& target, const std::string& workingFolder = "");

// Tells the user that no web browser could be started, with the address (or
// the page's path) to copy into one.
void TellNoBrowser(const std::string& address);

} // namespace rt
