/*
 * Runs the shared replace-all and the NUL cut inside rt::Guard, which takes a procedure name, a
 * module name and the work. Both names depend on the library form in use: the older form gets
 * lower-case procedure names and its own module name. The last argument of ReplaceAll is true for
 * exact character codes and false for ignoring letter case.
 */
#include "formats/cSharedHTML_Replace.h"

#include "platform/Guard.h"
#include "platform/LibraryForm.h"
#include "platform/LongTextSearch.h"

namespace cHtml {
namespace {

bool Older() { return rt::CurrentLibraryForm() == LibraryForm::Older; }

const char* ModuleName() { return Older() ? "mSHAREDHtmlDLL" : "cHtml"; }

} // namespace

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
    // In the current form a failure is logged under MyReplace's name, since MyReplace sets up the
    // guard here.
    MyReplace(StringToAlter, LookFor, ReplaceWith, true);
}

void CutOffNull(std::string& StringToCut)
{
    rt::Guard(Older() ? "cutoffnull" : "CutOffNull", ModuleName(), [&] {
        // A long text is looked through by worker threads beside this one.
        const size_t at = rt::FindInLongText(StringToCut, std::string_view("\0", 1));
        // The search needs a view of length 1, because a bare NUL literal would make an empty
        // view. npos means there is no NUL and the text stays whole; otherwise the NUL and
        // everything behind it go, so "ab", NUL, "cd" (NUL at 2) becomes "ab".
        if (at != std::string::npos)
            StringToCut.resize(at);
    });
}

} // namespace cHtml
