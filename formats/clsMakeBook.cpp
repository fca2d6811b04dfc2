#include "formats/clsMakeBook.h"

#include <QString>

#include <cerrno>
#include <cstdlib>

#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "formats/BookText.h"
#include "formats/modBookMakingSubs.h"
#include "platform/FileSystem.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/ReplaceAll.h"

namespace {

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string RawTextOfBookText(std::string bookText)
{
    rt::ReplaceAll(bookText, booktext::kBreakToken, "\xC8 ", true);
    return bookText;
}

bool TextToBoolean(const std::string& text)
{
    const std::string t = Trimmed(text);
    if (cp1252::EqualsNoCase(t, "True"))
        return true;
    if (cp1252::EqualsNoCase(t, "False"))
        return false;
    if (!t.empty()) {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(t.c_str(), &end);
        if (end && *end == '\0' && errno == 0)
            return value != 0;
    }
    rt::Raise(rt::errTypeMismatch);
}

void clsMakeBook::RaiseProgress(short current, const std::string& msg)
{
    if (Progress)
        Progress(current, 100, msg);
}

void clsMakeBook::MakeBookFile(clsBookDetails& BookDetails)
{
    try {
        cSHAREDSubs::Instance().BusyMouse();
        RaiseProgress(0, cSharedLang::Instance().GetTranslation("Setting up..."));
        modBookMakingSubs::SetupWords();
        std::string work = BookDetails.RawText;
        if (work.find(char(169)) != std::string::npos) {
            std::string out;
            out.reserve(work.size() + 16);
            for (char c : work) {
                if (c == char(169))
                    out += "(c)";
                else
                    out.push_back(c);
            }
            work.swap(out);
        }
        RaiseProgress(40, "Encrypting Book");
        modBookMakingSubs::FilterTextString(work);
        RaiseProgress(80, "Saving Book");
        if (TextToBoolean(BookDetails.WriteToFile)) {
            // What writes of this book left beside it when their process died.
            rt::RemoveDeadTemporariesOf(BookDetails.BookOutputFile);
            rt::ReplaceWholeFile(BookDetails.BookOutputFile, work, rt::ReplaceReason::UserNamedTarget);
        } else {
            BookDetails.CompiledText = work;
        }
        RaiseProgress(100, "Done!");
        cSHAREDSubs::Instance().NormalMouse();
        rt::Pump().ProcessEvents();
    } catch (...) {
        cSHAREDSubs::Instance().NormalMouse();
        throw MakeBookError(rt::ToRtError(std::current_exception()), "MakeBookFile");
    }
}
