#include "formats/cSharedHTML_Replace.h"

#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/LibraryForm.h"

namespace cHtml {
namespace {

bool Older() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

std::string ModuleName() { return Older() ? "mSHAREDHtmlDLL" : "cHtml"; }

// True when no byte of the pattern has another letter case, so an exact
// search finds the same occurrences as a case-blind one.
bool Caseless(std::string_view s)
{
    for (char c : s)
        if (cp1252::ToUpper(c) != c || cp1252::ToLower(c) != c)
            return false;
    return true;
}

} // namespace

size_t ReplaceAll(std::string& text, std::string_view lookFor, std::string_view replacement, bool matchCase)
{
    if (lookFor.empty() || lookFor.size() > text.size())
        return 0;
    const bool exact = matchCase || Caseless(lookFor);
    std::string folded;
    std::string foldedLook;
    std::string_view hay = text;
    std::string_view needle = lookFor;
    if (!exact) {
        folded = cp1252::ToLower(text);
        foldedLook = cp1252::ToLower(lookFor);
        hay = folded;
        needle = foldedLook;
    }
    size_t at = hay.find(needle);
    if (at == std::string_view::npos)
        return 0;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    size_t count = 0;
    while (at != std::string_view::npos) {
        out.append(text, from, at - from);
        out.append(replacement);
        from = at + lookFor.size();
        ++count;
        at = hay.find(needle, from);
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
    return count;
}

void ReplaceWith(std::string& WorkingString, std::string_view LookFor, std::string_view Replacement)
{
    rt::Guard("ReplaceWith", ModuleName(), [&] { ReplaceAll(WorkingString, LookFor, Replacement, false); });
}

void ReplaceWith_NC(std::string& WorkingString, std::string_view LookFor, std::string_view Replacement)
{
    rt::Guard("ReplaceWith_NC", ModuleName(), [&] { ReplaceAll(WorkingString, LookFor, Replacement, true); });
}

void MyReplace(std::string& StringToAlter, std::string_view LookFor, std::string_view ReplaceWith,
               bool MatchCase)
{
    rt::Guard(Older() ? "myreplace" : "MyReplace", ModuleName(),
              [&] { ReplaceAll(StringToAlter, LookFor, ReplaceWith, MatchCase); });
}

void MyReplaceNoCaps(std::string& StringToAlter, std::string_view LookFor, std::string_view ReplaceWith)
{
    if (Older()) {
        rt::Guard("myreplacenocaps", ModuleName(),
                  [&] { ReplaceAll(StringToAlter, LookFor, ReplaceWith, true); });
        return;
    }
    MyReplace(StringToAlter, LookFor, ReplaceWith, true);
}

void CutOffNull(std::string& StringToCut)
{
    rt::Guard(Older() ? "cutoffnull" : "CutOffNull", ModuleName(), [&] {
        const size_t at = StringToCut.find('\0');
        if (at != std::string::npos)
            StringToCut.resize(at);
    });
}

} // namespace cHtml
