/*
 * Hands addresses to the desktop through rt::ShellOpen and builds the store's search address.
 * SeekOnAmazon asks SearchAddress, which asks SearchKeywords to clean and escape the words, and
 * opens the result with WebSiteVisit. Each step runs under rt::Guard, so failures go to the trail
 * and the caller gets nothing back.
 */
#include "online/cSharedWWW.h"

#include <cctype>
#include <vector>

#include "core/cSHAREDSubs.h"
#include "platform/AppPaths.h"
#include "platform/Blanks.h"
#include "platform/Cp1252.h"
#include "platform/Guard.h"
#include "platform/Interaction.h"
#include "platform/LibraryForm.h"
#include "platform/Shell.h"
#include "formats/cSharedHTML_Replace.h"

namespace {

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    cHtml::ReplaceAll(text, what, with, true);
}

void CollapseBlanks(std::string& text)
{
    // Loops because a single pass can leave doubles behind: four blanks become two, then one.
    while (text.find("  ") != std::string::npos)
        ReplaceAll(text, "  ", " ");
}

// Letters, digits and "-._~" stand for themselves in a query; a blank is
// "%20"; every other character goes as the percent escapes of its UTF-8 bytes.
std::string EscapeQueryText(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Text is converted from Windows-1252 to UTF-8 first, so the escapes are those of UTF-8 bytes;
    // a blank goes out as "%20" and "&" as "%26".
    for (unsigned char c : cp1252::ToUtf8(text)) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

bool IsStubProgram() { return rt::ProgramName() == "Quirelle_Stub"; }

} // namespace

cSharedWWW& cSharedWWW::Instance()
{
    static cSharedWWW instance;
    return instance;
}

void cSharedWWW::WebSiteVisit(QWidget* /*hWnd*/, const std::string& Url)
{
    const bool older = rt::CurrentLibraryForm() == LibraryForm::Older;
    // Only the stub in the older library form skips the busy pointer and the trail, and shows its
    // own box on failure.
    if (older && IsStubProgram()) {
        // The stub's form leaves the pointer alone and answers a failure with a warning box.
        try {
            rt::ShellOpen(Url);
        } catch (...) {
            rt::Interaction().MsgBox("There was an ERROR?", rt::vbOKOnly | rt::vbExclamation | rt::vbSystemModal,
                                     "Open URL Error");
        }
        return;
    }
    const char* procedure = older ? "websitevisit" : "WebSiteVisit";
    const char* module = older ? "mSHAREDWWW" : "cWWW";
    // Three separate guards, so the normal pointer comes back even when opening the address fails;
    // the trail names differ by library form.
    rt::Guard(procedure, module, [] { cSHAREDSubs::Instance().BusyBGmouse(); });
    rt::Guard(procedure, module, [&] { rt::ShellOpen(Url); });
    rt::Guard(procedure, module, [] { cSHAREDSubs::Instance().NormalMouse(); });
}

std::string cSharedWWW::SearchKeywords(const std::string& SearchString, bool IsNotISBN)
{
    std::string text = SearchString;
    for (const char* mark : {"[", "]", "-", ",", "\""})
        ReplaceAll(text, mark, " ");
    ReplaceAll(text, "by", " ");
    CollapseBlanks(text);
    text = rt::TrimBlanks(text);

    if (IsNotISBN) {
        std::vector<std::string> words;
        size_t from = 0;
        // Splitting on single blanks is sound because the text is collapsed and trimmed; an empty
        // text yields one empty word, which is dropped.
        while (true) {
            const size_t blank = text.find(' ', from);
            words.push_back(text.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
            if (blank == std::string::npos)
                break;
            from = blank + 1;
        }
        text.clear();
        for (size_t i = 0; i < words.size(); ++i) {
            std::string& w = words[i];
            // Words of three characters or fewer, or with a digit, are dropped but keep their
            // separator: "The Hobbit 1937" becomes " Hobbit ", sent as "%20Hobbit%20".
            bool drop = w.size() <= 3;
            for (char c : w)
                drop = drop || (c >= '0' && c <= '9');
            if (i > 0)
                text += ' ';
            if (!drop)
                text += w;
        }
    }
    // Emptied words leave their blanks behind; a leading or trailing one stays.
    CollapseBlanks(text);
    return EscapeQueryText(text);
}

std::string cSharedWWW::SearchAddress(const std::string& SearchString, bool IsNotISBN,
                                      const std::string& AssociatesID)
{
    // The associate tag is escaped like the keywords; the other query parameters are fixed.
    return std::string(kStoreRoot) + "/gp/search?ie=UTF8&keywords=" + SearchKeywords(SearchString, IsNotISBN) +
           "&tag=" + EscapeQueryText(AssociatesID) + "&index=books&linkCode=ur2&camp=1789&creative=9325";
}

void cSharedWWW::SeekOnAmazon(const std::string& SearchString, bool IsNotISBN, const std::string& AssociatesID)
{
    std::string address;
    rt::Guard("SeekOnAmazon", "cWWW", [&] { address = SearchAddress(SearchString, IsNotISBN, AssociatesID); });
    rt::Guard("SeekOnAmazon", "cWWW", [&] { WebSiteVisit(nullptr, address); });
}
