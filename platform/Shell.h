#pragma once
// Opening a file, folder or address with the program the desktop associates
// with it. Only web and mail addresses and local files and folders are handed
// on; any other scheme, a desktop entry and an executable file are refused and
// recorded in the action trail, so that no text from outside can start a program.
#include <functional>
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
//
// The desktop may say that nothing opened the target at once (Failed) or only
// later, once its opener has tried (the hand-over then answered Opened). Either
// way nothingOpened is called, the later one on the user-interface thread; for
// an address without one the user is given the address to copy elsewhere
// (TellNoBrowser, or the mail address of a "mailto:" link) and the action
// trail records it. For a local name without one nothing is said.
ShellResult ShellOpen(const std::string& target, const std::string& workingFolder = "",
                      std::function<void()> nothingOpened = nullptr);

// Tells the user that no web browser could be started, with the address (or
// the page's path) to copy into one.
void TellNoBrowser(const std::string& address);

// The desktop's own hand-over, as the programs' interaction makes it. The
// desktop's opener, "xdg-open" from the PATH, is started on the address (or
// the local file or folder, a code-page path) and watched, never waited for:
// it may keep running as long as the program it starts. True when it started.
// When it ends within a short while with a failure (any exit status but 0:
// "xdg-open" answers 3 when it lacks a tool and 4 when nothing could open the
// target), failedLater, when given, is called on the user-interface thread.
// Without "xdg-open" on the PATH, Qt's desktop services are asked instead,
// which answer at once. Only for the interaction and the tests that check it:
// everything else goes through ShellOpen.
bool DesktopOpenUrl(const std::string& address, std::function<void()> failedLater);
bool DesktopOpenLocal(const std::string& path, std::function<void()> failedLater);

} // namespace rt
