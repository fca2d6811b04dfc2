#pragma once
// The reader's command line: at most one argument, the path of a book; the
// whole command line is that path. Quotes are dropped, and the extension
// (upper-cased) must occur somewhere in the book pattern.
#include <QString>

#include <string>

namespace reader {

struct CommandLineCheck {
    enum class Verdict { NoBook, Accepted, Rejected };
    Verdict verdict = Verdict::NoBook;
    // Accepted: "Contents of Command$: '<PATH UPPER-CASED, NO QUOTES>'".
    // Rejected: the translated "Invalid filename supplied as parameter".
    std::string logLine;
    // Rejected: the message box text.
    std::string message;
    // Accepted: the path to open, quotes removed, case and blanks kept.
    std::string book;
};

CommandLineCheck CheckCommandLine(const std::string& commandLine);

// The command line as the program received it: its arguments joined by blanks.
std::string JoinArguments(int argc, char** argv);
// The same as the system spells it, when the code page cannot hold one of its
// characters (platform/UnusableName.h); else empty.
QString UnusableArguments(int argc, char** argv);

// "" before the program records its command line (tests, other programs).
const std::string& ProgramCommandLine();
// unusable: the command line as the system spells it when the code page
// cannot hold it (UnusableArguments); its book cannot be opened.
void SetProgramCommandLine(const std::string& commandLine, const QString& unusable = QString());
// Empty unless the recorded command line could not be held by the code page.
const QString& UnusableCommandLine();

} // namespace reader
