/*
 * Implements the shared text helpers on Windows-1252 byte strings, many of them thin wrappers over
 * a few private helpers in the anonymous namespace. Every forward search funnels into Instr, which
 * keeps the runtime's 1-based positions and its rules for empty texts, while SubstringLocationRev
 * scans backwards on its own. Joining, copying, comparing and NUL-trimming first cut their inputs
 * at the first NUL through UpToNul. The cleaning functions edit their argument in place, and
 * several run inside rt::Guard under this module's name.
 */
#include "core/cSharedText.h"

#include <algorithm>

#include "platform/ReplaceAll.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/RtError.h"
#include "platform/Variant.h"

namespace {

// Module name passed to rt::Guard with each procedure name.
const char* const kModule = "cText";

// What an 8-bit system call sees of a text: everything before the first NUL.
std::string UpToNul(const std::string& text)
{
    // With no NUL, find returns npos and substr keeps the whole text; "ab\0cd" gives "ab".
    return text.substr(0, text.find('\0'));
}

// The runtime's case-insensitive position search from `start` (1-based): an
// empty sought text is found at the start unless the searched text is empty
// or the start lies past its end.
long Instr(long start, const std::string& haystack, const std::string& needle)
{
    // A start below 1 raises an error instead of returning 0, so callers that mean "from the
    // beginning" must pass 1.
    if (start < 1) rt::Raise(rt::errInvalidCall);
    if (haystack.empty() || static_cast<size_t>(start) > haystack.size()) return 0;
    // Checked after the empty-haystack test, so Instr(1, "", "") is 0 but Instr(2, "ab", "") is 2.
    if (needle.empty()) return start;
    return static_cast<long>(cp1252::FindNoCase(haystack, needle, static_cast<size_t>(start)));
}

void RemoveAll(std::string& text, char c)
{
    std::erase(text, c);
}

bool IsCrap(char c)
{
    // The characters the EatCrap functions strip: hyphen, blank, CR and LF; tabs are kept.
    return c == '-' || c == ' ' || c == '\r' || c == '\n';
}

// Upper-cases the character after every `mark`, except a mark at the very end.
void CapitaliseAfter(std::string& text, char mark)
{
    // The p + 1 < size test stops at a trailing mark, so "a b " upper-cases only the b.
    for (size_t p = text.find(mark); p != std::string::npos && p + 1 < text.size();
         p = text.find(mark, p + 1))
        text[p + 1] = cp1252::ToUpper(text[p + 1]);
}

} // namespace

cSharedText& cSharedText::Instance()
{
    static cSharedText instance;
    return instance;
}

std::string cSharedText::JoinStrings(const std::string& str1, const std::string& str2) const
{
    return UpToNul(str1) + UpToNul(str2);
}

std::string cSharedText::ToUpper(std::string& strSrc, long NChar) const
{
    // NChar 0 with no NUL gives npos, which the next line caps at the length; a negative NChar
    // becomes 0 and changes nothing.
    const size_t n = NChar == 0 ? strSrc.find('\0')
                                : std::min(static_cast<size_t>(std::max(NChar, 0L)), strSrc.size());
    const size_t end = std::min(n, strSrc.size());
    for (size_t i = 0; i < end; ++i) strSrc[i] = cp1252::ToUpper(strSrc[i]);
    return strSrc;
}

std::string cSharedText::ToLower(std::string& strSrc, long NChar) const
{
    const size_t n = NChar == 0 ? strSrc.find('\0')
                                : std::min(static_cast<size_t>(std::max(NChar, 0L)), strSrc.size());
    const size_t end = std::min(n, strSrc.size());
    for (size_t i = 0; i < end; ++i) strSrc[i] = cp1252::ToLower(strSrc[i]);
    return strSrc;
}

void cSharedText::CopyString(const std::string& strSrc, std::string& strDest, long NChar) const
{
    const std::string source = UpToNul(strSrc);
    if (NChar <= 0) {
        strDest = source;
        return;
    }
    // NChar 4 with source "abcdef" yields "abc" plus one NUL, so the result always ends in at
    // least one NUL.
    strDest.assign(static_cast<size_t>(NChar), '\0');
    strDest.replace(0, std::min(source.size(), static_cast<size_t>(NChar) - 1), source, 0,
                    std::min(source.size(), static_cast<size_t>(NChar) - 1));
}

bool cSharedText::CompareStrings(const std::string& text1, const std::string& text2,
                                 bool caseSensitive) const
{
    const std::string a = UpToNul(text1), b = UpToNul(text2);
    // Both sides are already cut at NUL, so "ab\0x" equals "AB" when case is ignored.
    return caseSensitive ? a == b : cp1252::EqualsNoCase(a, b);
}

std::string cSharedText::AddQuotes(const std::string& BareString) const
{
    return "\"" + BareString + "\"";
}

std::string cSharedText::AddDblQuotes(const std::string& BareString) const
{
    return AddQuotes(BareString);
}

std::string cSharedText::AddDoubleQuotes(const std::string& BareString) const
{
    return AddQuotes(BareString);
}

std::string cSharedText::AddSingleQuotes(const std::string& BareString) const
{
    return "'" + BareString + "'";
}

std::string cSharedText::RemoveQuotes(const std::string& StringWithQuotes) const
{
    std::string out = StringWithQuotes;
    // Removes every double quote anywhere in the text, unlike StripDblQuotes, which touches only
    // the two ends.
    RemoveAll(out, '"');
    return out;
}

std::string cSharedText::StripDblQuotes(std::string StringToStrip) const
{
    if (!StringToStrip.empty() && StringToStrip.front() == '"') StringToStrip.erase(0, 1);
    if (!StringToStrip.empty() && StringToStrip.back() == '"') StringToStrip.pop_back();
    return StringToStrip;
}

bool cSharedText::StringsEqual(std::string First, std::string Second) const
{
    // TrimcTrim cuts at NUL and trims both ends before the case-blind comparison.
    return CompareStrings(TrimcTrim(First), TrimcTrim(Second), false);
}

bool cSharedText::StringLower(const std::string& First, const std::string& Second) const
{
    // Trims without cutting at NUL, so text after a NUL still takes part in the ordering.
    return rt::CompareText(cp1252::ToLower(rt::TrimBlanks(First)), cp1252::ToLower(rt::TrimBlanks(Second))) < 0;
}

bool cSharedText::StringHigher(const std::string& First, const std::string& Second) const
{
    return rt::CompareText(cp1252::ToLower(rt::TrimBlanks(First)), cp1252::ToLower(rt::TrimBlanks(Second))) > 0;
}

bool cSharedText::StringContains(const std::string& Parent, const std::string& Child) const
{
    return Instr(1, Parent, Child) > 0;
}

bool cSharedText::Contains(std::string StringToSearch, std::string StringToLookFor) const
{
    return StringContains(StringToSearch, StringToLookFor);
}

long cSharedText::MyInstr(const std::string& Parent, const std::string& Child) const
{
    return Instr(1, Parent, Child);
}

long cSharedText::TextInstr(const std::string& MainString, const std::string& LookFor) const
{
    return Instr(1, MainString, LookFor);
}

long cSharedText::SubstringLocation(const std::string& Parent, const std::string& Child,
                                    long StartPos) const
{
    // Only 0 is mapped to 1; a negative StartPos still reaches Instr and raises there.
    return Instr(StartPos == 0 ? 1 : StartPos, Parent, Child);
}

long cSharedText::SubstringLocationRev(const std::string& Parent, const std::string& Child,
                                       long StartPos) const
{
    const size_t len = Parent.size();
    if (len == 0) return 0;
    // Only matches that end at or before limit count, so StartPos 4 on "abcabc" finds "bc" at 2,
    // not at 5.
    const size_t limit = StartPos <= 0 || static_cast<size_t>(StartPos) > len
                             ? len
                             : static_cast<size_t>(StartPos);
    // An empty Child is reported at limit itself, for example 6 for "abcabc" with StartPos 0.
    if (Child.empty()) return static_cast<long>(limit);
    if (Child.size() > limit) return 0;
    // The start index is unsigned, so the loop ends when it steps from 1 down to 0.
    for (size_t start = limit - Child.size() + 1; start >= 1; --start)
        if (cp1252::EqualsNoCase(std::string_view(Parent).substr(start - 1, Child.size()), Child))
            return static_cast<long>(start);
    return 0;
}

long cSharedText::CountStringInString(const std::string& BigString, const std::string& ToFind) const
{
    if (ToFind.empty()) return 0;
    long count = 0;
    // Each search restarts one past the previous hit, so overlaps count: "aaa" holds "aa" twice,
    // at 1 and 2.
    for (long p = Instr(1, BigString, ToFind); p > 0;
         p = static_cast<size_t>(p) < BigString.size() ? Instr(p + 1, BigString, ToFind) : 0)
        ++count;
    return count;
}

std::string cSharedText::FirstLetterUpperCase(std::string TextString) const
{
    if (TextString.size() <= 1) return cp1252::ToUpper(TextString);
    // Lower-cases the rest, so "mARY" becomes "Mary".
    return cp1252::ToUpper(TextString.substr(0, 1)) + cp1252::ToLower(TextString.substr(1));
}

std::string cSharedText::SentenceCase(std::string TextString) const
{
    if (TextString.size() <= 1) return cp1252::ToUpper(TextString);
    // Each step has its own guard, so one step raising does not skip the later ones; "mary-jane
    // smith" becomes "Mary-Jane Smith".
    rt::Guard("SentenceCase", kModule, [&] { TextString = FirstLetterUpperCase(TextString); });
    rt::Guard("SentenceCase", kModule, [&] { CapitaliseAfter(TextString, ' '); });
    rt::Guard("SentenceCase", kModule, [&] { CapitaliseAfter(TextString, '-'); });
    return TextString;
}

std::string cSharedText::TrimNull(const std::string& sStringToTrim) const
{
    // Leading blanks survive; "  ab  \0x" becomes "  ab".
    return rt::TrimBlanksRight(UpToNul(sStringToTrim));
}

std::string cSharedText::cTrim(std::string StringToTrim) const
{
    return TrimNull(StringToTrim);
}

std::string cSharedText::TrimcTrim(std::string StringToTrim) const
{
    return rt::TrimBlanks(TrimNull(StringToTrim));
}

void cSharedText::EatCrapFromEnd(std::string& Content) const
{
    rt::Guard("EatCrapFromEnd", kModule, [&] {
        // Each pass drops one stripped character and then any trailing blanks, so "abc -\r\n" ends
        // as "abc".
        while (!Content.empty() && IsCrap(Content.back()))
            Content = rt::TrimBlanksRight(Content.substr(0, Content.size() - 1));
    });
}

void cSharedText::EatCrapFromStart(std::string& Content) const
{
    rt::Guard("EatCrapFromStart", kModule, [&] {
        size_t n = 0;
        while (n < Content.size() && IsCrap(Content[n])) ++n;
        Content.erase(0, n);
    });
}

void cSharedText::RemoveCRLFFromEnd(std::string& BodyText) const
{
    rt::Guard("RemoveCRLFFromEnd", kModule, [&] {
        // The size check keeps compare inside the text; "ab\r\n\r\n" loses both pairs, while a
        // lone trailing LF stays.
        while (BodyText.size() > 1 && BodyText.compare(BodyText.size() - 2, 2, "\r\n") == 0)
            BodyText.resize(BodyText.size() - 2);
    });
}

void cSharedText::RemoveNonAlphaNumeric(std::string& StringToClean) const
{
    rt::Guard("RemoveNonAlphaNumeric", kModule, [&] {
        std::string kept;
        kept.reserve(StringToClean.size());
        for (const char c : StringToClean) {
            // Only ASCII letters and digits pass, so the code page's accented letters are dropped
            // too.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
                kept += c;
        }
        StringToClean = rt::TrimBlanks(kept);
    });
}

void cSharedText::RemoveDoubleSpaces(std::string& StringToAlter) const
{
    while (StringToAlter.find("  ") != std::string::npos) rt::ReplaceAll(StringToAlter, "  ", " ", true);
}

void cSharedText::CRLFToSpaces(std::string& StringToAlter) const
{
    // A CR LF pair becomes two blanks here; CleanCRLF makes it one.
    std::replace(StringToAlter.begin(), StringToAlter.end(), '\n', ' ');
    std::replace(StringToAlter.begin(), StringToAlter.end(), '\r', ' ');
}

void cSharedText::CleanCRLF(std::string& StringToClean) const
{
    // Pairs first, so each CR LF turns into a single blank before lone CR and LF are replaced.
    rt::ReplaceAll(StringToClean, "\r\n", " ", true);
    std::replace(StringToClean.begin(), StringToClean.end(), '\r', ' ');
    std::replace(StringToClean.begin(), StringToClean.end(), '\n', ' ');
}

void cSharedText::RemovePunctuation(std::string& StringToClean) const
{
    rt::Guard("RemovePunctuation", kModule, [&] {
        // The apostrophe and double quote are removed after this list, each followed by a trim of
        // the blanks left behind.
        for (const char c : {',', '!', ':', '.', '?', '-'}) RemoveAll(StringToClean, c);
        RemoveAll(StringToClean, '\'');
        StringToClean = rt::TrimBlanks(StringToClean);
        RemoveAll(StringToClean, '"');
        StringToClean = rt::TrimBlanks(StringToClean);
    });
}
