// Replace-all and cutting at NUL. A replace-all scans once from the left; text
// it puts in is never searched again, and occurrences do not overlap.
#include "formats/cSharedHTML.h"

#include "platform/Cp1252.h"
#include "platform/Guard.h"

namespace {

void ReplaceAll(std::string& text, const std::string& lookFor, const std::string& replacement, bool exact)
{
    if (lookFor.empty() || text.size() < lookFor.size())
        return;
    // Case folding keeps every byte in its place, so positions found in the
    // folded copy hold for the original.
    const std::string haystack = exact ? std::string() : cp1252::ToLower(text);
    const std::string needle = exact ? lookFor : cp1252::ToLower(lookFor);
    const std::string& in = exact ? text : haystack;
    std::string out;
    size_t from = 0;
    size_t at = in.find(needle, 0);
    if (at == std::string::npos)
        return;
    out.reserve(text.size());
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + needle.size();
        at = in.find(needle, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

} // namespace

void cSharedHTML::ReplaceWith(std::string& WorkingString, const std::string& LookFor, const std::string& Replacement)
{
    rt::Guard("ReplaceWith", "cHtml", [&] { ReplaceAll(WorkingString, LookFor, Replacement, false); });
}

void cSharedHTML::ReplaceWith_NC(std::string& WorkingString, const std::string& LookFor,
                                 const std::string& Replacement)
{
    rt::Guard("ReplaceWith_NC", "cHtml", [&] { ReplaceAll(WorkingString, LookFor, Replacement, true); });
}

void cSharedHTML::MyReplace(std::string& StringToAlter, const std::string& LookFor, const std::string& ReplaceWith,
                            bool MatchCase)
{
    rt::Guard("MyReplace", "cHtml", [&] { ReplaceAll(StringToAlter, LookFor, ReplaceWith, MatchCase); });
}

void cSharedHTML::MyReplaceNoCaps(std::string& StringToAlter, const std::string& LookFor,
                                  const std::string& ReplaceWith)
{
    MyReplace(StringToAlter, LookFor, ReplaceWith, true);
}

void cSharedHTML::CutOffNull(std::string& StringToCut)
{
    rt::Guard("CutOffNull", "cHtml", [&] {
        size_t nul = StringToCut.find('\0');
        if (nul != std::string::npos)
            StringToCut.resize(nul);
    });
}
