/*
 * Checks and records the reader's command line: the arguments are joined into one path in the code
 * page, its upper-cased file extension is tested against the book pattern, and the verdict carries
 * the log line, message or book to open. The joined line and, when the code page cannot hold it,
 * the system's spelling are kept in function statics until SetProgramCommandLine replaces them.
 */
#include "reader/CommandLine.h"

#include <QFile>

#include <algorithm>

#include "core/cSharedLang.h"
#include "files/cSharedFileSubs.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/UnusableName.h"
#include "reader/BookPattern.h"

namespace reader {

namespace {

std::string WithoutQuotes(std::string text)
{
    // Every quote goes, wherever it stands: a"b becomes ab.
    std::erase(text, '"');
    return text;
}

std::string& StoredCommandLine()
{
    static std::string commandLine;
    return commandLine;
}

QString& StoredUnusable()
{
    static QString unusable;
    return unusable;
}

} // namespace

bool InBookPattern(const std::string& upperExtension)
{
    // A substring test: an empty extension is found at position 0, so a file name without an
    // extension is accepted.
    return kBookPattern.find(upperExtension) != std::string::npos;
}

CommandLineCheck CheckCommandLine(const std::string& commandLine)
{
    CommandLineCheck check;
    // A blank-only command line keeps the NoBook verdict with all texts empty.
    if (rt::TrimBlanks(commandLine).empty()) return check;

    const std::string upper = cp1252::ToUpper(WithoutQuotes(commandLine));
    // The extension of the file name only: a dot in a folder name ("~/.local/books/Emma")
    // is no extension.
    cSharedFileSubs& files = cSharedFileSubs::Instance();
    const std::string extension = files.ExtOnly(files.FileOnly(upper));
    if (InBookPattern(extension)) {
        check.verdict = CommandLineCheck::Verdict::Accepted;
        check.logLine = "Contents of Command$: '" + upper + "'";
        check.book = WithoutQuotes(commandLine);
    } else {
        cSharedLang& lang = cSharedLang::Instance();
        check.verdict = CommandLineCheck::Verdict::Rejected;
        check.logLine = lang.GetTranslation("Invalid filename supplied as parameter");
        // The message quotes the command line as given, quotes and case kept.
        check.message = lang.GetTranslation("You can only read files with the following extensions:") +
                        "\r\n" + kBookPattern + "\r\n" + commandLine + " " +
                        lang.GetTranslation("doesn't apply");
    }
    return check;
}

std::string JoinArguments(int argc, char** argv)
{
    std::string joined;
    // Starts at 1 to skip the program's own name; with no arguments the result is "".
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        const std::string native = argv[i];
        joined += cp1252::FromUtf8(native);
    }
    return joined;
}

QString UnusableArguments(int argc, char** argv)
{
    QString joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += QLatin1Char(' ');
        joined += QFile::decodeName(argv[i]);
    }
    // Non-empty only when some argument cannot be held by the code page.
    return rt::NameUsable(joined) ? QString() : joined;
}

const std::string& ProgramCommandLine() { return StoredCommandLine(); }

// Both are replaced together: a call without unusable clears one recorded earlier.
void SetProgramCommandLine(const std::string& commandLine, const QString& unusable)
{
    StoredCommandLine() = commandLine;
    StoredUnusable() = unusable;
}

const QString& UnusableCommandLine() { return StoredUnusable(); }

} // namespace reader
