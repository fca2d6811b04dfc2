// The HTML service object, its two pipelines and the wrappers of the text library.
#include "formats/cSharedHTML.h"

#include <cmath>
#include <cstring>

#include "core/cSharedLogging.h"
#include "formats/MarkstripLibrary.h"
#include "formats/cSharedHTML_detail.h"
#include "platform/ByteScan.h"
#include "platform/Cp1252.h"
#include "platform/AppPaths.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/LibraryForm.h"

namespace {

// Set by ResetForTests and cleared by the next Instance call, which then runs Initialise again.
bool g_resetRequested = false;

// The stub reader and the folder converter log these wrappers under their older
// module, with lower-case procedure names.
bool Older() { return rt::CurrentLibraryForm() == LibraryForm::Older; }
const char* Module() { return Older() ? "mSHAREDHtmlDLL" : "cHtml"; }
const char* Proc(const char* current, const char* older) { return Older() ? older : current; }

} // namespace

namespace htmldetail {

// Reads a leading number as the text shows it. Blanks before it and between its characters are
// skipped, one sign and one decimal point are taken, and the digits stop at the first other
// character. An exponent marked e, E, d or D is added only when digits follow it. " 1 2.5d3x"
// gives "12.5e3", so 12500, and text without a digit gives 0.
double ValOf(std::string_view text)
{
    std::string digits;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        digits += text[i++];
    bool any = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
        } else if (c == '.' && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            exponent += text[j++];
        size_t start = exponent.size();
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            exponent += text[j++];
        // An exponent mark without digits, as in "3e+", leaves the number as it was.
        if (exponent.size() > start)
            digits += exponent;
    }
    try {
        return std::stod(digits);
    } catch (...) {
        return 0; // out of range
    }
}

bool IsBlank(std::string_view text)
{
    // True for an empty text too; only the space character counts as blank, not tabs or line ends.
    return text.find_first_not_of(' ') == std::string_view::npos;
}

void PageBreaksOnNewLines(std::string& text, size_t pieceBytes)
{
    // As a replace-all of "[pb]" in any case by "\r\n[pb]", written over the
    // text as it is read.
    size_t at = cp1252::FindNoCase(text, "[pb]"); // 1-based; 0 when absent
    // A text without a page-break mark is left untouched, and no writer is set up.
    if (at == 0)
        return;
    InPlaceWriter out(text, pieceBytes);
    size_t from = 0;
    while (at != 0) {
        // at is 1-based, so at - 1 is the 0-based start of the mark, and from steps past its four
        // bytes. "a[PB]b" finds the mark at 2, keeps "a", writes "\r\n[pb]" and resumes at index
        // 5, giving "a\r\n[pb]b". The mark is written back in lower case whatever case it had.
        out.Keep(from, at - 1);
        out.Append("\r\n[pb]");
        from = at - 1 + 4;
        out.Read(from);
        // FindNoCase takes a 1-based start, so from + 1 searches from the first unread byte.
        at = cp1252::FindNoCase(text, "[pb]", from + 1);
    }
    out.Keep(from, text.size());
    out.Finish();
}

} // namespace htmldetail

using htmldetail::IsBlank;

cSharedHTML& cSharedHTML::Instance()
{
    // One instance serves the process; a pending reset only clears initialised_, so Initialise
    // runs again on this same object.
    static cSharedHTML instance;
    if (g_resetRequested) {
        g_resetRequested = false;
        instance.initialised_ = false;
    }
    if (!instance.initialised_)
        instance.Initialise();
    return instance;
}

cSharedHTML::cSharedHTML() = default;

void cSharedHTML::ResetForTests() { g_resetRequested = true; }

void cSharedHTML::Initialise()
{
    // Set before the trial call, so a library that fails to load is reported once rather than on
    // every Instance call.
    initialised_ = true;
    if (Older())
        return; // the older module makes no trial call
    try {
        // A failure to load the text library shows the reinstall message; any other failure is
        // recorded under Initialise.
        markstrip::WordCount("Quirelle");
    } catch (...) {
        rt::RtError e = rt::ToRtError(std::current_exception());
        if (e.number() == rt::errLibraryLoad) {
            rt::Interaction().MsgBox(std::string("This program requires '") + markstrip::LibraryFileName() +
                                         "' to operate correctly. Please reinstall from " + kMakerWebAddress +
                                         " to fix this problem",
                                     rt::vbOKOnly, "");
        } else {
            rt::RecordFailure(e, "Initialise", "cHtml");
        }
    }
}

void cSharedHTML::StripHtml(std::string& StringToAlter) { StripHtmlFor(StringToAlter, TextTarget::BookText); }

void cSharedHTML::StripHtmlFor(std::string& StringToAlter, TextTarget target)
{
    // Blank text returns as it is. Text lacking either '<' or '>' cannot hold a tag, so only its
    // NUL bytes go.
    if (IsBlank(StringToAlter))
        return;
    if (StringToAlter.find('<') == std::string::npos || StringToAlter.find('>') == std::string::npos) {
        rt::EraseNul(StringToAlter);
        return;
    }
    rt::Guard(Proc("StripHtml", "striphtml"), Module(), [&] {
        // Every "<style>" .. "</style>" block goes, in one pass: each kept
        // piece moves down once, over what is already read, instead of the
        // text closing up behind each block.
        size_t kept = 0; // the kept text's length so far
        size_t from = 0; // 0-based: where the next kept piece starts
        auto keep = [&](size_t to) {
            // Until the first block is cut, kept equals from and nothing needs to move.
            if (kept != from)
                std::memmove(StringToAlter.data() + kept, StringToAlter.data() + from, to - from);
            kept += to - from;
        };
        // A block runs from a "<style>" to the first "</style>" after it, in any case. A "<style>"
        // with no closing tag ends the pass, and the rest stays. In "a<style>x</style>b" the block
        // opens at 2 and closes at 10. "a" is kept, from becomes 17, and the final keep moves "b"
        // to index 1, leaving "ab".
        size_t start = cp1252::FindNoCase(StringToAlter, "<style>");
        while (start != 0) {
            size_t end = cp1252::FindNoCase(StringToAlter, "</style>", start + 1);
            if (end == 0)
                break;
            keep(start - 1);
            from = end - 1 + 8;
            start = cp1252::FindNoCase(StringToAlter, "<style>", from + 1);
        }
        // from stays 0 when no block was cut, and the text is then left as it was.
        if (from > 0) {
            keep(StringToAlter.size());
            StringToAlter.resize(kept);
        }
    });
    // The library strip runs under its own guard, after the style blocks are gone.
    rt::Guard(Proc("StripHtml", "striphtml"), Module(), [&] { markstrip::StripHTML(StringToAlter, 0, target); });
    // NUL bytes go last, so the result holds none whatever the library wrote.
    rt::EraseNul(StringToAlter);
}

void cSharedHTML::HtmlToChar(std::string& StringToStrip) { HtmlToCharFor(StringToStrip, TextTarget::BookText); }

void cSharedHTML::HtmlToCharFor(std::string& StringToStrip, TextTarget target)
{
    if (IsBlank(StringToStrip))
        return;
    rt::Guard(Proc("HtmlToChar", "htmltochar"), Module(),
              [&] { markstrip::HtmlToCharInPlace(StringToStrip, 0, target); });
}

void cSharedHTML::ConvertToQUIRELLEFormatting(std::string& LoadedString)
{
    if (IsBlank(LoadedString))
        return;
    rt::Guard(Proc("ConvertToQUIRELLEFormatting", "convertknownformatting"), Module(), [&] {
        // The stub reader's older module has no page-break step.
        if (!(Older() && cp1252::EqualsNoCase(rt::ProgramName(), "Quirelle_Stub")))
            rt::Guard("ReplaceWith", Module(), [&] { htmldetail::PageBreaksOnNewLines(LoadedString); });
        markstrip::ConvertKnownFormattingUnlessBlank(LoadedString);
    });
}

void cSharedHTML::RemoveExtraSpaces(std::string& StringToClean)
{
    rt::Guard(Proc("RemoveExtraSpaces", "sub removeextraspaces"), Module(), [&] { markstrip::RemoveExtraSpacesInPlace(StringToClean); });
}

void cSharedHTML::RemoveChar(std::string& Sentence, const std::string& CharToRemove)
{
    // Only the first byte of CharToRemove is removed; an empty one changes nothing.
    if (CharToRemove.empty())
        return;
    rt::Guard("RemoveChar", Module(), [&] {
        markstrip::RemoveChar(Sentence, static_cast<unsigned char>(CharToRemove[0]));
    });
    CutOffNull(Sentence);
}

size_t cSharedHTML::HeadEnd(std::string_view text)
{
    const size_t at = cp1252::FindNoCase(text, "</head>");
    // at - 1 + 7 is the 0-based index just past the tag: in "<head></head>x" at is 7, so the
    // result is 13, where "x" starts.
    return at != 0 ? at - 1 + 7 : 0;
}

void cSharedHTML::TrimHeadTags(std::string& LoadedString) { LoadedString.erase(0, HeadEnd(LoadedString)); }

void cSharedHTML::ConvertBR(std::string& LoadedString) { ReplaceWith(LoadedString, "<BR>", "\r\n"); }

// keepFormatting turns the known formatting tags into the book's style codes
// before the tags go.
void cSharedHTML::HtmlToText(std::string& text, bool keepFormatting, TextTarget target)
{
    if (IsBlank(text))
        return;
    // The source lines are collapsed before ConvertBR, so the line ends that ConvertBR writes are
    // not themselves turned into blanks.
    TrimHeadAndCollapseSourceLines(text);
    ConvertBR(text);
    HtmlToCharFor(text, target);
    HTMLConstToCharFor(text, target);
    if (keepFormatting)
        ConvertToQUIRELLEFormatting(text);
    StripHtmlFor(text, target);
    // Each "\r\r" and then each "\n\n" becomes one "\r\n" in a single left-to-right pass, so
    // "\n\n\n" gives "\r\n\n".
    ReplaceWith_NC(text, "\r\r", "\r\n");
    ReplaceWith_NC(text, "\n\n", "\r\n");
}

void cSharedHTML::HtmlToQUIRELLEText(std::string& StringToConvert)
{
    HtmlToText(StringToConvert, true, TextTarget::BookText);
}

void cSharedHTML::HtmlToPlainText(std::string& StringToConvert)
{
    HtmlToText(StringToConvert, false, TextTarget::BookText);
}

void cSharedHTML::HtmlToPlainTextFor(std::string& StringToConvert, TextTarget target)
{
    HtmlToText(StringToConvert, false, target);
}

int32_t cSharedHTML::CalcWordCount(const std::string& TextString)
{
    // Empty text gives 0 without a call into the library.
    if (TextString.empty())
        return 0;
    return markstrip::WordCount(TextString);
}

std::string cSharedHTML::ReplaceUsingC(std::string MainString, const std::string& LookFor,
                                       const std::string& ReplaceWith)
{
    if (MainString.empty())
        return MainString;
    if (LookFor.size() == 1 && ReplaceWith.size() == 1) {
        // The library swaps one code for another. Longer texts of equal length
        // go to the replace-all below: one code cannot stand for them.
        markstrip::Replace(MainString, static_cast<unsigned char>(LookFor[0]),
                           static_cast<unsigned char>(ReplaceWith[0]));
    } else {
        // Every other pair goes to MyReplace with MatchCase false.
        MyReplace(MainString, LookFor, ReplaceWith, false);
    }
    CutOffNull(MainString);
    // Trailing spaces are cut, and a text of spaces alone comes back empty.
    size_t last = MainString.find_last_not_of(' ');
    MainString.resize(last == std::string::npos ? 0 : last + 1);
    return MainString;
}
