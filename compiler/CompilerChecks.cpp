/*
 * Path and entry rules for the compiler window, kept apart from any widget. CheckEntries runs its
 * tests in a fixed order and stops at the first failure. The extension helpers compare only the
 * end of a name, ignoring letter case through cp1252. The pick helpers turn what the file dialogs
 * return into what the entry boxes should hold.
 */
#include "compiler/CompilerChecks.h"

#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"

namespace pressling {

namespace {

// The extension of a file name: the text after the last "." of its last part.
std::string ExtensionOf(const std::string& path)
{
    // A dot before the last separator belongs to a folder. For "old.brn/story" the dot is at 3 and
    // the slash at 7, so the result is empty, while "story.brn" gives "brn".
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

} // namespace

bool EndsWithExtension(const std::string& name, const std::string& extension)
{
    // The size test comes first so substr never starts before the name. Checking "a.BRN" against
    // ".brn" compares ".BRN", which matches.
    return name.size() >= extension.size() &&
           cp1252::EqualsNoCase(std::string_view(name).substr(name.size() - extension.size()), extension);
}

Verdict CheckEntries(const Entries& e, short bookMode)
{
    if (rt::TrimBlanks(e.title).empty())
        return {false, "Please give your book a title"};
    if (e.author.empty())
        return {false, "Please specify the author's name"};
    if (rt::TrimBlanks(e.input).empty())
        return {false, "No input file selected"};
    if (rt::TrimBlanks(e.output).empty())
        return {false, "No output file specified"};
    // With a mode other than these two, neither extension test applies.
    if (bookMode == kModeBRN && !EndsWithExtension(e.output, ".brn"))
        return {false, "Output file must end in BRN"};
    if (bookMode == kModeBFL && !EndsWithExtension(e.output, ".bfl"))
        return {false, "Output file must end in BFL"};
    // The name exactly as typed; a folder of that name is no book file.
    if (!rt::FileExists(e.input))
        return {false, rt::FolderExists(e.input) ? kInputIsFolderMessage + e.input : "Cannot find " + e.input};
    // This test runs last, once the input is known to exist. An output not yet on disk fails stat
    // and so passes.
    if (OutputIsInput(e.input, e.output))
        return {false, kOutputIsInputMessage};
    return {true, "Everything looks OK!  You can now compile your book."};
}

bool OutputIsInput(const std::string& input, const std::string& output)
{
    struct stat in {};
    struct stat out {};
    // stat follows links, so a link to the input leads to the input's inode.
    if (!rt::StatPath(input, in) || !rt::StatPath(output, out))
        return false;
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

std::string OutputForMode(const std::string& output, short mode)
{
    const std::string wanted = mode == kModeBRN ? ".brn" : ".bfl";
    const std::string other = mode == kModeBRN ? ".bfl" : ".brn";
    // Only the other mode's ending is swapped, and any mode but kModeBRN counts as BFL here.
    // Switched to BRN, "Story.BFL" is all upper and becomes "Story.BRN", while "Story.Bfl" is not
    // and becomes "Story.brn".
    if (!EndsWithExtension(output, other))
        return output;
    const std::string old = output.substr(output.size() - other.size());
    const bool upper = old == cp1252::ToUpper(old);
    return output.substr(0, output.size() - other.size()) + (upper ? cp1252::ToUpper(wanted) : wanted);
}

short ModeForOutput(const std::string& output)
{
    // Any other ending, or none at all, gives BFL.
    return EndsWithExtension(output, ".brn") ? kModeBRN : kModeBFL;
}

bool AcceptInputPick(const std::string& picked)
{
    // A name still holding '*' is a pattern rather than a file.
    if (picked.empty() || picked.find('*') != std::string::npos || !rt::FileExists(picked))
        return false;
    // Comparing in upper case accepts any letter case, so "Tale.QrHtm" gives "QRHTM".
    const std::string ext = cp1252::ToUpper(ExtensionOf(picked));
    for (const char* kind : {"HTML", "QRHTM", "QRHTML", "HTM", "QRTXT", "TXT"})
        if (ext == kind)
            return true;
    return false;
}

std::string OutputFromPick(const std::string& picked, short bookMode)
{
    if (picked.empty() || picked == "*.bfl" || picked == "*.brn")
        return {};
    const std::string upper = cp1252::ToUpper(picked);
    // Names shorter than four characters are compared whole, so they always get the extension
    // appended.
    const std::string last4 = upper.size() >= 4 ? upper.substr(upper.size() - 4) : upper;
    // With kModeNone neither test applies and the name is kept as picked. In BRN mode "story"
    // becomes "story.BRN", and "story.brn" stays as it is.
    if (bookMode == kModeBRN && last4 != ".BRN")
        return picked + ".BRN";
    if (bookMode == kModeBFL && last4 != ".BFL")
        return picked + ".BFL";
    return picked;
}

} // namespace pressling
