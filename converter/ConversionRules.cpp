#include "converter/ConversionRules.h"

#include "platform/Cp1252.h"

namespace recaster {

namespace {

void ReplaceUntilGone(std::string& text, const std::string& what, const std::string& with)
{
    // One pass over the text joins any run; a run left over (none can be, as
    // the replacement is shorter and never recreates the pattern across its
    // own end) would be caught by the loop.
    while (text.find(what) != std::string::npos) {
        std::string out;
        out.reserve(text.size());
        size_t at = 0;
        while (true) {
            const size_t hit = text.find(what, at);
            if (hit == std::string::npos) {
                out.append(text, at, std::string::npos);
                break;
            }
            out.append(text, at, hit - at);
            out += with;
            at = hit + what.size();
        }
        text.swap(out);
    }
}

// The file name part of a path (either separator).
size_t NameStart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string WithoutExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < NameStart(path) ? path : path.substr(0, dot);
}

std::string SpacedList()
{
    std::string list = kExtensionList;
    for (char& c : list)
        if (c == '.')
            c = ' ';
    return list;
}

} // namespace

Kind KindOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < NameStart(name))
        return Kind::None;
    const std::string ext = cp1252::ToLower(name.substr(dot + 1));
    if (ext == "htm" || ext == "html" || ext == "qrhtm" || ext == "qrhtml")
        return Kind::Html;
    if (ext == "rtf" || ext == "qrrtf")
        return Kind::Rtf;
    if (ext == "pdb" || ext == "prc")
        return Kind::PalmDoc;
    return Kind::None;
}

void CollapseLineBreaks(std::string& text)
{
    ReplaceUntilGone(text, "\r\n\r\n", "\r\n");
    ReplaceUntilGone(text, "\r\r", "\r");
    ReplaceUntilGone(text, "\n\n", "\n");
}

std::string DescriptionLine()
{
    std::string list = SpacedList();
    const size_t first = list.find_first_not_of(' ');
    list = list.substr(first, list.find_last_not_of(' ') - first + 1);
    return "Converts " + list + " files into .txt";
}

std::string ReminderText() { return "Remember to delete the source files (" + SpacedList() + ")"; }

std::string TextFileFor(const std::string& source) { return WithoutExtension(source) + ".txt"; }

std::string FailedFileFor(const std::string& source) { return WithoutExtension(source) + "_FAILED.txt"; }

} // namespace recaster
