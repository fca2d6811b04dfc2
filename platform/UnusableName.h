#pragma once
// Names of files that the code page cannot spell (Cyrillic, Greek, CJK and
// the like) are not supported: the suite's texts are Windows-1252 inside, so
// such a name would reach the file system with '?' in place of its letters.
// Where a name comes in from outside (a file dialog, the command line, a
// drop), it is tested here and the user is told plainly, with the name as the
// system spells it.
class QString;

namespace rt {

// True when the code page holds every character of path.
bool NameUsable(const QString& path);
// "The name of <path> uses characters this program cannot handle. Rename the
// file and open it again."
QString UnusableNameMessage(const QString& path);
// Shows that message (OK only).
void TellUnusableName(const QString& path);

} // namespace rt
