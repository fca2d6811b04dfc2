/*
 * Compiles a book record's raw text and either writes it to the record's output file or leaves it
 * in CompiledText. MakeBookFile sets up the word tables, replaces each character 169 by "(c)",
 * filters the text, and then reads WriteToFile through TextToBoolean to choose where the result
 * goes. WriteBook replaces a file only when the user named it; otherwise it writes a temporary
 * beside the target and moves it to the name only if that name is free. Any failure restores the
 * normal pointer and leaves as MakeBookError.
 */
#include "formats/clsMakeBook.h"

#include <QString>

#include <cerrno>
#include <cstdlib>
#include <new>

#include <sys/stat.h>

#include "core/cSHAREDSubs.h"
#include "core/cSharedLang.h"
#include "formats/BookText.h"
#include "formats/modBookMakingSubs.h"
#include "platform/FileSystem.h"
#include "platform/HeldFiles.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/ReplaceAll.h"

namespace {

// Only blanks and tabs are trimmed: "  True\t" gives "True", and a text of only blanks gives "".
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
        // errno is cleared first so that an overflow such as "1e999" (ERANGE) is refused rather
        // than taken as true.
        const double value = std::strtod(t.c_str(), &end);
        // The whole text must be the number: "1.5" is true, "0" false, "1x" stops at 'x' and falls
        // through to error 13.
        if (end && *end == '\0' && errno == 0)
            return value != 0;
    }
    rt::Raise(rt::errTypeMismatch);
}

namespace {

// Writes the compiled book to its output file: over a file there only when
// the user named that file, else only while the name is free (58 when it is
// taken). Raises 70 or 75 as ReplaceWholeFile does, 61 for a full disk.
void WriteBook(const clsBookDetails& details, const std::string& work)
{
    const std::string& output = details.BookOutputFile;
    // Both paths are compared in native form; only an exact match may overwrite an existing file.
    if (details.NamedOutput && rt::NativePath(details.NamedOutput->path()) == rt::NativePath(output)) {
        rt::ReplaceWholeFile(output, work, rt::ReplaceReason::UserNamedTarget(*details.NamedOutput));
        return;
    }
    const std::string native = rt::NativePath(output);
    rt::HeldFile temp(rt::TemporaryPatternOf(native), rt::HeldFile::Naming::Pattern, std::nothrow);
    if (temp.fd() < 0)
        rt::Raise(temp.error() == EACCES || temp.error() == EPERM || temp.error() == EROFS ? rt::errPermissionDenied
                                                                                          : rt::errPathFileAccess);
    if (const int failure = rt::WriteWhole(temp.fd(), work); failure != 0)
        rt::RaiseWriteFailure(failure);
    if (::fchmod(temp.fd(), static_cast<mode_t>(rt::NewFileMode())) != 0)
        rt::Raise(rt::errPathFileAccess);
    // The disk may find out only as the book is flushed that it has no room.
    if (const int failure = temp.TakeFreeName(native, true); failure != 0) {
        if (failure == EEXIST)
            rt::Raise(rt::errFileExists);
        rt::RaiseWriteFailure(failure);
    }
}

} // namespace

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
        // Each character 169 becomes "(c)": "A©B" gives "A(c)B". The reserve leaves room for a few
        // such signs.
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
        // An empty or odd WriteToFile raises 13 here; it reaches the caller as MakeBookError, and
        // nothing is written or stored.
        if (TextToBoolean(BookDetails.WriteToFile)) {
            // What writes of this book left beside it when their process died.
            rt::RemoveDeadTemporariesOf(BookDetails.BookOutputFile);
            WriteBook(BookDetails, work);
        } else {
            // CompiledText is set only on this path; a written book leaves it as it was.
            BookDetails.CompiledText = work;
        }
        RaiseProgress(100, "Done!");
        cSHAREDSubs::Instance().NormalMouse();
        // Lets the pointer and the last progress repaint before returning.
        rt::Pump().ProcessEvents();
    } catch (...) {
        cSHAREDSubs::Instance().NormalMouse();
        // Any exception, not only RtError, is converted and given the source "MakeBookFile".
        throw MakeBookError(rt::ToRtError(std::current_exception()), "MakeBookFile");
    }
}
